// The object box "newobj" (alias "newex"): a box that turns its text into a
// hosted object, an embedded subpatcher or a placeholder. Headless: typing,
// completion and painting belong to the editor.
#pragma once

#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"

struct t_jnewobj {
    t_jbox box;
    t_jrgba bgcolor;
};

extern "C" {

ZOV_API void jnewobj_initclass(void);

// What the box saves of its hosted object into its box dictionary.
ZOV_API void jnewobj_jsave(t_jnewobj *x, t_dictionary *d);
// The name the box posts under: the first word of its text while it hosts
// nothing or a placeholder, else the hosted object's class name.
ZOV_API t_symbol *jnewobj_postname(t_jnewobj *x, t_symbol **out);
// The first atom of the box text when it is a symbol, else the empty symbol.
ZOV_API t_symbol *jnewobj_firstname(t_jnewobj *x);

// The user finished typing: the field's text retypes the hosted object in
// place or the patcher puts a new box made from it in this one's place (the
// box is then freed).
ZOV_API void jnewobj_enter(t_jnewobj *x);
// Enters the box's text again, its unreplaced text first when it has one.
ZOV_API void jnewobj_pupdate(t_jnewobj *x);
// The attributes a box made from new text keeps of this one.
ZOV_API void jnewobj_appendchangedattrs(t_jnewobj *x, t_dictionary *d);

}

// True when the first atom of the box text is "p" or "patcher".
bool jnewobj_names_subpatcher(const t_jbox *b);

// The interface class the text's first word names, ignoring case, in the
// name space; null when it names none.
t_class *jnewobj_interface_class(t_symbol *name_space, long ac, const t_atom *av);
// Frees the object box and has the patcher make a box of the interface
// class from the text (class name, then "@" settings) and the box
// dictionary's place and names; answers that box, or null.
t_object *jnewobj_become_interface(t_jnewobj *x, t_class *c, t_dictionary *d, t_object *patcher, long ac,
                                   t_atom *av);

// The class's own attributes and the messages it passes on or answers.
void jnewobj_setup_attributes(t_class *c);
void jnewobj_setup_messages(t_class *c);
// The text field's margins after the box's attributes are applied.
void jnewobj_setup_textfield(t_jnewobj *x);
// The object box's settings of its text field: the typed box's and its
// margins (a jbox_field_setup, run when the field is made).
void jnewobj_field_setup(t_jbox *b, t_object *field);
// The top and bottom text margin: 6 under the patcher's "tallnewobj", else 4.
double jnewobj_textmargin_vertical(t_object *patcher);
