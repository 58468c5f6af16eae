// The class "dspchain" (no box): its direct method "dsp_add64", and the
// patcher notices that change the graph.
#include "platform/audio/chainobject.h"

#include "platform/audio/engine.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// Keeps one chain object for the whole process and a borrowed pointer to the chain being compiled.
// Calls to the object's "dsp_add64" method go to that chain, while patchers joining or leaving
// only ask the engine to schedule a rebuild. The compile must set the pointer before the first
// "dsp64" and clear it afterwards.
t_class *s_class = nullptr;
t_object *s_chain = nullptr;
audiochain *s_compiling = nullptr;

void chainobject_dsp_add64(t_object *, t_object *x, t_perfroutine64 f, long flags, void *userparam)
{
    // Outside a compile s_compiling is null and audiochain_add ignores the call.
    audiochain_add(s_compiling, x, f, flags, userparam);
}

void chainobject_refpatcher(t_object *, t_object *)
{
    audioengine_schedule_rebuild();
}

void chainobject_derefpatcher(t_object *, t_object *)
{
    audioengine_schedule_rebuild();
}

// The load of one patcher is not measured.
void *chainobject_getcpuusage_forpatcher(t_object *, t_object *)
{
    return nullptr;
}

} // namespace

t_object *audiochainobject_get()
{
    if (s_chain)
        return s_chain;
    // Tested apart from s_chain, so a failed allocation does not register the class again on the
    // next call.
    if (!s_class) {
        s_class = class_new("dspchain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(s_class, fn_cast<method>(chainobject_dsp_add64), "dsp_add64", ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(chainobject_refpatcher), "refpatcher", ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(chainobject_derefpatcher), "derefpatcher", ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(chainobject_getcpuusage_forpatcher),
                        "getcpuusage_forpatcher", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_class);
    }
    s_chain = static_cast<t_object *>(object_alloc(s_class));
    return s_chain;
}

void audiochainobject_set_compiling(audiochain *chain)
{
    // Not owned: the caller keeps the chain alive until it sets null here.
    s_compiling = chain;
}

audiochain *audiochainobject_compiling()
{
    return s_compiling;
}
