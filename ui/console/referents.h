// The objects the console has attached to. Each entry carries the serial of
// its attach: a row keeps the serial, so a new object at a freed one's
// address (the memory is reused at once) does not take over its rows.
#pragma once

#include "zov/types.h"

// The object's serial, 0 when it is not in the table.
t_atom_long referents_serial(t_object *obj);
// The serial, attaching `attacher` to obj first when obj is new (0 when
// the attach fails).
t_atom_long referents_enter(t_object *obj, t_object *attacher);
// The object was freed: its rows lose their referent.
void referents_forget(t_object *obj);
// Detaches `attacher` from every object and empties the table.
void referents_detach_all(t_object *attacher);
