// Unfreezing: a frozen device opened with its project outside the host
// program has its collective's files extracted into that project.
#include "patcher/documents/jpatcher_dictionary.h"

#include "patcher/documents/patcher_hierarchy.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/eventcontext.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/xpcoll.h"

extern "C" {

void jpatcher_unfreeze(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    t_jpatcher *top = x ? jpatcher_cast(jpatcher_gettoppatcher(patcher)) : nullptr;
    if (!x || !x->p_collective || !top || !top->p_project)
        return;
    t_object *project = top->p_project;
    t_eventcontext *ec = eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, project);
    xpcoll_unfreezedevice(reinterpret_cast<t_xpcoll *>(x->p_collective), patcher, project);
    // Once extracted the patcher holds no collective and lives in its own folder.
    const short vol = x->p_collective ? xpcoll_getvol(reinterpret_cast<t_xpcoll *>(x->p_collective)) : x->p_path;
    object_obex_storelong(x, gensym("vol"), vol);
    object_method(project, gensym("parentpatcher_changed"), x);
    if (ec)
        eventcontext_end();
}

}
