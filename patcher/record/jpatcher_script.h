// The patcher message "script": objects make, name, connect, move, show,
// hide, replace and delete the boxes of their patcher by scripting name.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

#include <string>

struct _jpatcher;

// A typed message to forward: selector and atoms.
struct t_jpatcher_typedmessage {
    t_symbol *selector;
    long count;
    t_atom *atoms;
};

extern "C" {

ZOV_API void jpatcher_script(struct _jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// 1 when there are at least n atoms and atom i has exactly type i (the
// types follow n as ints); no conversion between integers and floats.
ZOV_API long jpatcher_script_validate_args(long count, t_atom *atoms, long n, ...);
ZOV_API void jpatcher_script_replace(t_object *patcher, long count, t_atom *atoms);
// A leading symbol is the selector; one integer goes as "int", one float as
// "float", several atoms from a number as "list"; anything else sends nothing.
ZOV_API void jpatcher_sendmessage(t_object *target, long count, t_atom *atoms);
// The n-th top-level box, newest first, whose object is of the class
// (atoms: class symbol, n), or null.
ZOV_API t_object *jpatcher_nthintobox(t_object *patcher, void *ignored, t_atom *atoms);
ZOV_API long jpatcher_nthintobox_iterfun(void *arg, t_object *box);
ZOV_API long jpatcher_classintobox_iterfun(void *arg, t_object *box);
// Adds (dx, dy) to the origin of the box's rectangle of that name.
ZOV_API long jpatcher_movebox(void *ignored, t_object *box, t_symbol *rectname, double dx, double dy);
ZOV_API long jpatcher_call_object_method_typed(t_object *x, t_jpatcher_typedmessage *m);

}

// The attribute text "newdefault" makes its box from (name, then x and y or
// not, then the box text), or "" when the arguments do not fit.
std::string jpatcher_script_newdefault_text(long argc, t_atom *argv, bool hidden);

// Adds "script" to the patcher class.
void jpatcher_scriptmethods_init(t_class *c);
