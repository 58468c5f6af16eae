// The box text field where the toolkit runs: it measures in the box's font
// and paints its text into a view. It completes the one "textfield" class.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

extern "C" {

// Registers the field class when it is not there yet, then gives it the
// box's fonts and the "createfont" and "paint" methods; later calls do
// nothing.
ZOV_API void textfield_initclass(void);

// Only the "paint" method: what a box's text area needs to draw the field
// where the start-up steps did not run (test programs), without changing how
// fields measure; later calls do nothing.
ZOV_API void textfield_paint_initclass(void);

// The field's text laid out for painting in the view: the owner's rectangle
// less the margins, the placeholder when the text is empty.
ZOV_API void textfield_setuptextlayout(t_object *field, t_object *view, t_jtextlayout *layout);

}
