// The object box's picture: its background and bars, and its text in the
// syntax colours; given to the class "newobj" when the toolkit's library is
// linked.
#pragma once

#include "ui/newobj/jnewobj.h"
#include "zov/class.h"
#include "zov/jgraphics.h"

// Adds "paint", "willpainttext", "measuretext", "colorizetext" and
// "drag_newobj_message" to the class.
ZOV_API void jnewobj_register_gui(t_class *c);

// Whether the box paints its text itself: not a placeholder, and syntax
// colouring on, or on for the default text colour only and the box's text
// colour inherited.
bool jnewobj_paints_text(t_jnewobj *x);
// The text in the box's font, cut before every space, each piece in its
// syntax colour; the caller destroys it.
t_jstring *jnewobj_colorizetext(t_jnewobj *x, const char *text);
// The bars' height for a text margin: one unit less than a margin above 4.
double jnewobj_bar_height(double margin);
