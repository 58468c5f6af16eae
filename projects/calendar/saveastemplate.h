// The save-as-template popup's messages: the name typed, the default
// control, the save button through a click screen, and freeing. Its builder
// is not here: whoever builds its patcher and boxes hands them over.
#pragma once

#include "zov/object.h"

extern "C" {

// Registers "saveastemplatewindow" (box name space).
ZOV_API void saveastemplatewindow_initclass(void);

}

// A window over the built patcher (owned) and its view for the owner view,
// with its save button and default control boxes; registered for the owner
// view and with its root view's click screen.
t_object *saveastemplatewindow_new(t_object *ownerview, t_object *patcher, t_object *view, t_object *savebutton,
                                   t_object *defaultcontrol);
// The window open for an owner view, or null.
t_object *saveastemplatewindow_of(t_object *ownerview);
