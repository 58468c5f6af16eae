// A drag read into the object box's object: each item's text as one symbol
// after the selector.
#include "core/object/messages/dispatch.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jdrag.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// Sends the selector to the object in the box once per dragged item and returns the object
// answered for the last one. Null comes back for an empty drag, a missing argument or an answer
// that is not an object.
void *jnewobj_drag_newobj_message(t_jnewobj *x, t_object *drag, void *, t_object *, t_symbol *selector)
{
    t_object *o = x->box.b_firstin;
    if (!o || !drag || !selector)
        return nullptr;
    void *result = nullptr;
    const long n = jdrag_itemcount(drag);
    for (long i = 0; i < n; ++i) {
        const char *text = jdrag_getitemstring(drag, i, 0, 0);
        t_atom a;
        atom_setsym(&a, gensym(text ? text : ""));
        t_atom rv;
        // Reset for each item, so a method that leaves rv untouched yields null, not an earlier
        // answer.
        atom_setobj(&rv, nullptr);
        object_method_typed(o, selector, 1, &a, &rv);
        result = atom_gettype(&rv) == ATOM_OBJECT ? atom_getobj(&rv) : nullptr;
    }
    return result;
}

}

void jnewobj_register_drag_gui(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jnewobj_drag_newobj_message), "drag_newobj_message", ATOM_PRIVATE, 0);
}
