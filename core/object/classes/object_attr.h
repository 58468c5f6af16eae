// Attributes of objects read and written by name; typed dispatch reaches
// them as get and set messages.
#pragma once

#include "zov/attr.h"

#include <utility>
#include <vector>

extern "C" {

// object_attr_method for x of the valid class c when c's own attributes
// are known to give no accessor for s: only x's own attributes are asked.
ZOV_API method object_attr_instance_method(void *x, t_class *c, t_symbol *s, t_object **attr, long *get);

// The object whose attribute s really is: the answer of the class's
// "attr_gettarget" method, else x.
ZOV_API void *object_attr_gettarget(void *x, t_symbol *s);

// Names of the class attributes, then of the instance attributes the class
// lacks (or the class's "attr_getnames" answer). *argv is a block the
// caller frees; an empty list is 0 and null. Nothing is written for a
// class without attribute messages. 0, or -1 for null arguments.
ZOV_API t_zov_err object_attr_getnames(void *x, long *argc, t_symbol ***argv);
ZOV_API t_zov_err class_attr_getnames(t_class *c, long *argc, t_symbol ***argv);

// The extended forms used by the editor and the inspector: the attribute's
// "get_ext" or "set_ext" accessor when it has one. The extended write marks
// the attribute touched but notifies no one.
ZOV_API t_zov_err object_attr_getvalueof_ext(void *x, t_symbol *s, long *ac, t_atom **av);
ZOV_API t_zov_err object_attr_setvalueof_ext(void *x, t_symbol *s, long ac, t_atom *av);
ZOV_API t_zov_err object_attr_getvalueof_imp(void *x, t_symbol *s, long *ac, t_atom **av, long ext);
ZOV_API t_zov_err object_attr_setvalueof_imp(void *x, t_symbol *s, long ac, t_atom *av, long ext);

// object_attr_getvalueof that reads into ROOM (ROOMSIZE atoms) instead of
// a new block when the attribute's getter says beforehand how many values
// it gives and they fit: *av is then ROOM, which the caller must not free.
// KNOWN, when not null, is what object_attr_get(x, s) answers, which the
// caller has already found. With ATTR, the attribute read when it is X's
// own (not reached through a box), else null.
ZOV_API t_zov_err object_attr_getvalueof_room(void *x, t_symbol *s, long *ac, t_atom **av, t_atom *room,
                                              long roomsize, t_object *known, t_object **attr);

// The method "get" + name that class_dumpout_wrap adds: the value through a
// direct call of the object's "dumpout". -1 for a selector that is not
// "get" + name (names of 256 characters or more included) or a failed read.
ZOV_API t_zov_err object_attr_dumpout(void *x, t_symbol *s, long ac, t_atom *av);

}

// object_attr_get for an attribute X holding declarations, none of which is
// S: its class's attribute or its class hook's, without looking at the
// declarations again.
t_object *object_attr_get_undeclared(t_object *x, t_symbol *s);

// Whether C (X's class) has an "attr_get" hook, which may answer for each
// object differently; without one, what its class answers for a name holds
// for all its objects.
bool class_attr_hooked(void *x, t_class *c);

// object_attr_getsym for an attribute of an attribute, answered from ATTR's
// declarations without the steps a value read takes when it holds them:
// registration reads a few of every class attribute.
t_symbol *attr_attr_getsym(t_object *attr, t_symbol *s);

// C's attributes, name and object, in the order hashtab_getkeys gives its
// table's names (empty when it has none or memory runs out): registration
// reads every one, and this walks the table once instead of looking each
// name up again.
std::vector<std::pair<t_symbol *, t_object *>> class_attr_entries(t_class *c);

// The same, the class's attribute step left waiting: for registration's
// own reads, which come before it.
std::vector<std::pair<t_symbol *, t_object *>> class_attr_entries_as_they_stand(t_class *c);
