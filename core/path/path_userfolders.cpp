// The temporary, user's application and preferences folders arrive with
// the search path; until then none can be had, so "Tempfolder:" and
// "Userzov:" names and the plug-in information forms fail to convert.
#include "zov/path.h"

extern "C" {

short path_tempfolder(void)
{
    return 0;
}

short path_userzovfolder(void)
{
    return 0;
}

short preferences_path(const char *, short, short *path)
{
    if (path)
        *path = 0;
    return -1;
}

}
