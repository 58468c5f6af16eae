// The calendar stream box ("calendarstream"): the activity calendar's recent
// events as a tree of date ranges and files, shown in the calendar window.
#pragma once

#include "zov/object.h"

namespace juce {
class TreeView;
}

extern "C" {

// Registers the box class and its data model.
ZOV_API void calendarstream_initclass(void);

}

// The row height that every stream shares ("size").
double calendarstream_rowheight();
// The tree shown for the box in its last view, or null.
juce::TreeView *calendarstream_tree(t_object *box);
