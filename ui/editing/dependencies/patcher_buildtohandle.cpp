// A patcher and everything it depends on, written as a collective into a
// new memory handle: the plug-in build hands devices to its host this way.
#include "ui/editing/dependencies/dependency_cache.h"

#include "app/object/zov_hooks.h"
#include "database/dependency_list.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/xpcoll.h"

// The application's setting: absent in kernel-only programs.
#pragma weak g_zov_lowprioritycollectives

namespace {

// Opened for writing; the handle grows as the collective is written.
constexpr long kOpenForWriting = SYSFILE_WRITE | SYSFILE_GROW;
constexpr short kMemoryPath = 0x7fff;

bool lowpriority_setting()
{
    return &g_zov_lowprioritycollectives && g_zov_lowprioritycollectives;
}

} // namespace

long jpatcher_buildtohandle(t_object *patcher, t_handle *out, long flag, void *lowpriority)
{
    t_dependencylist *list = jpatcher_getdependencylist(patcher);
    if (!list) {
        if (out)
            *out = nullptr;
        return 0;
    }
    t_handle h = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    const t_zov_err err = sysfile_openhandle(h, kOpenForWriting, &f);
    if (err) {
        if (out)
            *out = h;
        return err;
    }
    t_xpcoll *coll = nullptr;
    const long begun = xpcoll_beginwritetofilehandle("memfile", kMemoryPath, f, &coll);
    if (!coll) {
        // Nothing holds the handle or its file now: neither may outlive the call.
        sysfile_close(f);
        sysmem_freehandle(h);
        return static_cast<short>(begun);
    }
    long flags = flag ? 1 : 0;
    if (lowpriority || lowpriority_setting())
        flags |= 2;
    const long status = dependencylist_buildcollective(list, reinterpret_cast<t_object *>(coll), flags);
    // Ending closes the file over the handle, which stays ours.
    xpcoll_endwrite(coll);
    xpcoll_free(coll);
    if (out)
        *out = h;
    else
        sysmem_freehandle(h);
    return status;
}
