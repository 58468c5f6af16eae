// What a patcher tells the user interface about itself: description, names
// for menus and window titles, and the checks before its window closes.
#pragma once

#include "zov/class.h"

extern "C" {

// Adds "find", "getmenuclassname", the inspector hooks and "setrock".
ZOV_API void jpatcher_describemethods_init(t_class *c);

// The one-line description, cut to size bytes; empty outside a box.
ZOV_API void jpatcher_getdescription(t_object *patcher, char *out, long size);
// The file name without its patcher suffix, else the title, else "patcher";
// out holds 512 bytes.
ZOV_API void jpatcher_namestring(t_object *patcher, char *out);
// The title when set (is-title 1), else the name or the empty symbol.
ZOV_API t_symbol *jpatcher_get_windowtitle(t_object *patcher, long *istitle);
// Sends "updatetitle" to the views of the patcher and of every subpatcher.
ZOV_API void jpatcher_updatealltitles(t_object *patcher);
// Non-zero when a box's object is in use by the message debugger or asks
// to keep the window open; the object is told why.
ZOV_API long jpatcher_forbidclose(t_object *patcher);
// "close_canceled" to every box's object that answers it.
ZOV_API void jpatcher_close_canceled(t_object *patcher);

}
