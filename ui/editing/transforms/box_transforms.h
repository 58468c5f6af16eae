// Box transforms: named methods of a box's class (or of its object's) that
// answer a new box dictionary for the same box, collected for menus and run
// by the editing controller.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// The offered transforms in method-table order, the object's then the
// box's; names and labels are new blocks the caller frees (sysmem). A
// count of 0 leaves the arrays unset; a box without an object leaves
// everything unset.
ZOV_API void jbox_get_transforms(t_object *box, long *count, t_symbol ***names, t_symbol ***labels);
// One step of the collection for a method record; context is the collector.
ZOV_API void jbox_add_transforms_cb(t_object *methodrecord, void *context);
ZOV_API void jbox_copy_transform_cb(void *entry, void *context);
// Runs one transform: "boxes" = [ {"box": the answered dictionary} ], or *d
// left unset when the transform answers none.
ZOV_API void jbox_make_transform_dictionary(t_object *box, t_symbol *name, t_dictionary **d);

// The two transforms every object box offers.
ZOV_API void jnewobj_addstandardtransforms(t_class *c);
ZOV_API void object_transform_changedattrs(t_object *box, t_symbol *name, t_dictionary **d);
ZOV_API void jnewobj_transform_changedattrs_enable(t_object *box, t_symbol *name, long *enable);
ZOV_API void jnewobj_transform_convertmfi(t_object *box, t_symbol *name, t_dictionary **d);
ZOV_API void jnewobj_transform_convertmfi_enable(t_object *box, t_symbol *name, long *enable);
// Appends " @name value" (or "@name value" after a blank or nothing) to the
// text context for an entry with atoms.
ZOV_API void object_transform_printattrs(void *entry, void *context);
// Of the rotations only "rotatexyz" stays, with the object's current value.
ZOV_API void ob3d_consolodate_rotation_attributes(t_object *x, t_dictionary *d);
}
