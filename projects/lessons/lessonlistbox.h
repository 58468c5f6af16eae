// The lesson browser's list box ("lessonlist"): the browser's shown lessons,
// one row each, opened by a click.
#pragma once

#include "zov/object.h"

namespace juce {
class Component;
}

extern "C" {

// Registers the "lessonlist" box class.
ZOV_API void lessonlist_initclass(void);

}

// The box's list component in its view; null before the view made one.
juce::Component *lessonlist_component(t_object *box);
// The hovered row (-1 for none) and whether the mouse is over its start button.
int lessonlist_hoverrow(t_object *box);
bool lessonlist_overbutton(t_object *box);
