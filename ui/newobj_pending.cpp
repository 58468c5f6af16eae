// Until object creation from box text lands: the new-object receiver's
// "anything" makes a class of "box" by name, and reports a name that names
// none. The object box then hosts a placeholder.
#include "core/object/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

void *newobj_pending_anything(t_symbol *name, long argc, t_atom *argv)
{
    void *made = object_new_typed(_sym_box, name, argc, argv);
    if (!made)
        object_error(static_cast<t_object *>(gensym("#B")->s_thing), "%s: %s", name ? name->s_name : "",
                     "No such object");
    return made;
}

void newobj_pending_register(t_class *c)
{
    class_addmethod(c, fn_cast<method>(newobj_pending_anything), "anything", ATOM_VARARGS, 0);
}

const bool s_registered = (register_class_registration_hook("#N", newobj_pending_register), true);

}
