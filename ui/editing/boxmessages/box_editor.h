// The editor's messages of every box class (description, help, reference),
// the assistance text of a box's inlets and outlets, and objects made from
// a box's quick reference.
#pragma once

#include "database/help_open.h"

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// Class-registration hooks: "jbox" for every box class, "jpatcher" for the
// patcher's (empty) assistance.
void jbox_register_editor(t_class *c);
void jpatcher_register_assist(t_class *c);

// The box's description: its object's name as the user knows it.
t_symbol *jbox_getdescription(t_object *box);
t_zov_err jbox_attrgetdescription(t_object *box, t_object *attr, long *ac, t_atom **av);

void jbox_help(t_object *box);
void jbox_reference(t_object *box);
void jbox_openquery(t_object *box);

// The text of inlet (kind 1) or outlet (kind 2) number index into text (500
// bytes), and for inlets whether it is cold.
void assist_getstring(t_object *box, long kind, long index, char *text, long *cold);

// Makes an object for a message or attribute picked from the box's quick
// reference, above the box, and connects it to the inlet.
void jbox_quickref_makeobject(t_object *box, t_object *view, long inlet, t_symbol *name);

}
