// The editor's messages of every box class: its description, help,
// reference and query.
#include "ui/editing/boxmessages/box_editor.h"
#include "core/object/messages/dispatch.h"

#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/common_symbols.h"
#include "zov/symbol.h"

namespace {

// Gives a box class its editor messages and a read-only "description" attribute. The three message
// functions ignore their arguments and pass the box on to the matching jbox call, and
// jbox_register_editor ties them to the class by name.
void help_message(t_object *box, t_symbol *, long, t_atom *)
{
    jbox_help(box);
}

void reference_message(t_object *box, t_symbol *, long, t_atom *)
{
    jbox_reference(box);
}

void openquery_message(t_object *box, t_symbol *, long, t_atom *)
{
    jbox_openquery(box);
}

}

extern "C" {

void jbox_register_editor(t_class *c)
{
    if (!c)
        return;
    // The attribute has a getter and no setter. It must be added before the two calls below, which
    // look it up by name.
    class_addattr(c, attribute_new("description", _sym_symbol, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   fn_cast<method>(jbox_attrgetdescription), nullptr));
    class_attr_addattr_parse(c, gensym("description"), "invisible", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("description"), "jboxattr", _sym_long, 0, "1");
    class_addmethod(c, fn_cast<method>(help_message), "help", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(reference_message), "reference", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(openquery_message), "openquery", ATOM_VARARGS, 0);
}

}
