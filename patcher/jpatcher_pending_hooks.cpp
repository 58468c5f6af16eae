// Least forms of functions that neighbouring modules own: each does only
// what the box and dictionary code relies on until its module arrives.
#include "patcher/jpatcher_pending_hooks.h"

#include "zov/symbol.h"

namespace {

long s_loadbang_suspended = 0;

}

extern "C" {

long loadbang_suspend(void)
{
    return ++s_loadbang_suspended;
}

long loadbang_resume(void)
{
    if (s_loadbang_suspended > 0)
        --s_loadbang_suspended;
    return s_loadbang_suspended;
}

// No dialogs exist: no folder is ever chosen.
short interface_getfolder(short *path)
{
    if (path)
        *path = 0;
    return -1;
}

}
