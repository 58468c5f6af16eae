// The neighbours' settings, kept in memory until their modules exist.
#include "app/services/neighbour_settings.h"

#include "zov/path.h"

#include <cstdio>
#include <string>

namespace {

long s_remotedebuggingport = 0;
std::string s_project_folders[2];

} // namespace

extern "C" {

__attribute__((weak)) long cweb_getremotedebuggingport(void)
{
    return s_remotedebuggingport;
}

__attribute__((weak)) void cweb_setremotedebuggingport(long port)
{
    s_remotedebuggingport = port;
}

__attribute__((weak)) void cweb_getproxyurlfromfile(char *buffer, long size)
{
    if (buffer && size > 0)
        buffer[0] = 0;
}

__attribute__((weak)) void project_getdefaultpotentialpath(char *path, long device)
{
    if (path)
        std::snprintf(path, MAX_PATH_CHARS, "%s", s_project_folders[device ? 1 : 0].c_str());
}

__attribute__((weak)) void project_setdefaultpotentialpath(const char *path, long device)
{
    s_project_folders[device ? 1 : 0] = std::string(path ? path : "").substr(0, MAX_PATH_CHARS - 1);
}

}
