// The zov program: starts the engine with every console row on standard
// output, loads the files given, runs the main loop until quit is asked
// (SIGINT, SIGTERM, --quit-after MS or the application's quit), frees the
// patchers in load order and shuts the engine down. With --sms it serves
// another copy of the program.
#include "app/command_line.h"
#include "app/interface/open_files.h"
#include "app/main_loop.h"
#include "app/program_form.h"
#include "app/shell/shell_main.h"
#include "app/shell/zovapplication.h"
#include "app/startup/startup.h"
#include "app/stdout_rows.h"
#include "app/object/zov_object.h"
#include "core/path/paths/pathobject.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/desktop_state.h"
#include "patcher/record/jpatcher_layout.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/kernel.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#ifdef ZOV_MIDILOOP
#include "support/zovloopmidi.h"
#endif

#include <X11/Xlib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The editing program has the whole editor; the development program is the
// editor without the file database and saved preferences; the others run
// patchers as a stand-alone runtime.
#if defined(ZOV_EDITOR_BUILD)
constexpr int kProgramFlags = ZOV_TARGET_EDITOR;
#elif defined(ZOV_DEVELOPMENT_BUILD)
constexpr int kProgramFlags = ZOV_TARGET_EDITOR_NODB;
#else
constexpr int kProgramFlags = ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME;
#endif

std::string joined_line(int argc, char **argv)
{
    std::string text;
    for (int i = 0; i < argc; ++i)
        text += (i ? " " : "") + std::string(argv[i]);
    return text;
}

// A display this process may open; closed again at once.
bool display_present()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XCloseDisplay(d);
    return true;
}

MainLoop *s_loop = nullptr;

void quit_loop()
{
    if (s_loop)
        s_loop->quit();
}

bool loop_pass()
{
    return s_loop && s_loop->pass(10);
}

bool is_project_file(const char *leaf, short path)
{
    t_fileinfo info = {};
    return path_fileinfo(leaf, path, &info) == 0 && info.type == path_fourcc("zPrj");
}

// Loads each file in order; the patchers loaded, and whether every file gave one
// (a project counts as its patchers).
bool load_files(const std::vector<std::string> &files)
{
    bool all = true;
    for (const std::string &file : files) {
        std::string name = file;
        if (!name.empty() && name[0] != '/') {
            char cwd[MAX_PATH_CHARS];
            if (getcwd(cwd, sizeof cwd))
                name = std::string(cwd) + "/" + name;
        }
        short path = 0;
        char leaf[MAX_PATH_CHARS] = "";
        const bool found = path_frompathname(name.c_str(), &path, leaf) == 0 && leaf[0];
        // A project loads its own top-level patchers and keeps them open.
        if (found && is_project_file(leaf, path)) {
            if (!dropload_document(leaf, path, nullptr)) {
                error("zov: can't load %s", file.c_str());
                all = false;
            }
            continue;
        }
        auto *p = found ? static_cast<t_object *>(fileload(leaf, path)) : nullptr;
        if (p && !ispatcher(p)) {
            object_free(p);
            p = nullptr;
        }
        if (p) {
            zovapplication_keeppatcher(p);
        } else {
            error("zov: can't load %s", file.c_str());
            all = false;
        }
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef ZOV_MIDILOOP
    // The loopback driver stands in for the system's MIDI devices.
    startup_set_mididrivers(zov_test::zovloopmidi_register);
#endif
    if (program_form_pick(argc, argv, display_present) == program_form::shell)
        return zov_shell_main(argc, argv, kProgramFlags);

    const command_line line = command_line_parse(argc, argv);
    if (!line.error.empty()) {
        command_line_usage(line.error);
        return 2;
    }

    // One thread takes the quit signals; every thread the kernel starts
    // inherits the blocked mask, so none of them is interrupted.
    sigset_t quitsignals;
    sigemptyset(&quitsignals);
    sigaddset(&quitsignals, SIGINT);
    sigaddset(&quitsignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitsignals, nullptr);

    // The audio devices make the toolkit's message manager here too; the
    // desktop (a display) is never the headless program's.
    jgraphics_headless_set(true);
    // Before the kernel starts, so its first rows take the console's path.
    stdout_rows_install();

    // --sms: the helper server of another copy of the program, which edits nothing.
    zov_early_startup(line.server ? ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME | ZOV_TARGET_SERVER : kProgramFlags);
    // The toolkit's start binds the display service; headless it is bound
    // here and answers that there is no display, which is no fault.
    gensym(JMONITOR_DISPLAYRECT_BINDING)->s_thing = fn_cast<t_object *>(jmonitor_getdisplayrect);
    const std::string words = joined_line(argc, argv);
    g_zovapp_commandline = words.c_str();
    zov_startup();
    bool loaded = true;
    {
        MainLoop loop;
        loop.setQuitAfter(line.quit_after);
        s_loop = &loop;
        zovapplication_setloop({loop_pass, quit_loop});
        zovapplication_init();
        loaded = load_files(line.files);
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            int sig = 0;
            while (sigwait(&quitsignals, &sig) == 0 && !done.load())
                loop.quit();
        });
        loop.run();
        s_loop = nullptr;
        done.store(true);
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
    }
    zovapplication_freepatchers();
    zov_shutdown();
    return loaded ? 0 : 1;
}
