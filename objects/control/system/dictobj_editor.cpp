// The dictionary editor methods attached to the "dict" class at start-up:
// there is no editor window yet, so the editing methods do nothing and the
// syntax answer names JSON.
#include "objects/control/system/dictobj_editor.h"

#include "zov/class.h"
#include "zov/symbol.h"

namespace {

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void editor_nothing(t_object *) {}

t_symbol *editor_getsyntax(t_object *)
{
    return gensym(".json");
}

}

extern "C" {

void dictobj_register_editor(t_class *c)
{
    if (!c)
        return;
    class_addmethod(c, as_method(editor_nothing), "edit", 0);
    class_addmethod(c, as_method(editor_nothing), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(editor_nothing), "wclose", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(editor_getsyntax), "getsyntax", ATOM_PRIVATE, 0);
}

}
