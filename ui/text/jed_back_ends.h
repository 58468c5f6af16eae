// The two back ends of a text editor window object: "jed_juce_editor", the
// window with the code editor, and "jed_text_editor", which keeps the text
// without a window while the toolkit is not running. Both answer the same
// messages; the jed makes one with itself and its owner.
#pragma once

#include "zov/types.h"

extern "C" {

// Register the classes in "nobox"; later calls do nothing.
void jed_juce_editor_initclass(void);
void jed_text_editor_initclass(void);

// A back end for the jed, or null when it could not be built.
t_object *jed_juce_editor_new(t_object *jed, t_object *owner);
t_object *jed_text_editor_new(t_object *jed, t_object *owner);

}
