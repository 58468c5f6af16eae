// The plug-in library's own unit: turns the plug-in switch on as the host
// loads the library, before any entry point can run, and hands start-up
// the toolkit's start and stop, which bind the engine to the host's run loop.
#include "app/plugin/glib_run_loop.h"
#include "app/plugin/plugin_build.h"
#include "app/shell/zovapplication.h"
#include "app/startup/startup.h"
#include "app/toolkit/toolkit.h"

#include <dlfcn.h>

#include <filesystem>

namespace {

void toolkit_start()
{
    // No application class: the toolkit's message manager belongs to the
    // calling thread, the host's main thread.
    patcherview_initjuce();
    glib_run_loop_attach();
}

void toolkit_stop()
{
    glib_run_loop_detach();
    patcherview_uninitjuce();
}

// ZovPlugLib.bundle/Contents/Linux/ZovPlugLib.so: the bundle is three up.
std::filesystem::path bundle_folder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&toolkit_start), &info) || !info.dli_fname)
        return {};
    std::error_code ec;
    std::filesystem::path so = std::filesystem::canonical(info.dli_fname, ec);
    if (ec)
        return {};
    return so.parent_path().parent_path().parent_path();
}

__attribute__((constructor)) void plugin_library_loaded()
{
    zov_plugin_build_set(bundle_folder().c_str());
    startup_set_hooks({toolkit_start, toolkit_stop, nullptr, ad_load_sonra});
    // Nested runs turn the host's loop; there is no quit of the engine's own.
    zovapplication_setloop({glib_run_loop_pass, nullptr});
}

} // namespace
