// The plug-in switch's storage. Written once from a load-time constructor,
// before any other thread exists; read everywhere after.
#include "app/plugin/plugin_build.h"

#include <string>

namespace {

bool s_plugin_build = false;

std::string &bundle_folder()
{
    static std::string folder;
    return folder;
}

} // namespace

extern "C" {

long zov_plugin_build(void)
{
    return s_plugin_build ? 1 : 0;
}

void zov_plugin_build_set(const char *folder)
{
    s_plugin_build = true;
    bundle_folder() = folder ? folder : "";
}

const char *zov_plugin_bundle_folder(void)
{
    return bundle_folder().c_str();
}

}
