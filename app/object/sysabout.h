// The about window: a small locked patcher built at run time with the
// version label, the credits, a link to the legal information and a link
// that copies the support information.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

extern "C" {

// The link box: a markup box that tells the about object "linkaction" with
// the link when it is clicked.
ZOV_API t_object *sysabout_addmarkup(t_object *about, const t_rect *rect, const char *link, const char *label);
// Builds the about patcher, centred on the main display.
ZOV_API void sysabout_makepatcher(t_object *about);
// The about object's patcher, null while it is closed.
ZOV_API t_object *sysabout_getpatcher(t_object *about);

}
