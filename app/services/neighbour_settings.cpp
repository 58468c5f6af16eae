// The neighbours' settings, kept in memory until their modules exist.
#include "app/services/neighbour_settings.h"

#include "zov/path.h"

#include <cstdio>
#include <string>

namespace {

long s_remotedebuggingport = 0;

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

}
