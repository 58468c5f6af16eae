// "zovwindowcontroller": one console view (a small patcher holding the
// viewer box), either the one stand-alone console window or a sidebar's,
// with the console's commands and preferences.
#pragma once

#include "zov/types.h"

#include <vector>

struct t_searchrow;

extern "C" {

void zovwindowcontroller_initclass(void);
// The stand-alone console, made once and brought forward (never under the
// runtime flag); the interface form may move it to the main screen.
ZOV_API void zovwindowcontroller_showstandalone(void);
ZOV_API void zovwindowcontroller_showstandalone_frominterface(void);
// Clears the console on the main thread, from any thread.
ZOV_API void zovwindowcontroller_clearall(void);
// The stand-alone console's patcher, or null.
ZOV_API t_object *zovwindowcontroller_getstandalonepatcher(void);
// The stand-alone controller, or null.
ZOV_API t_object *zovwindowcontroller_getstandalone(void);
// Start-up: shows the stand-alone console when it was open at the last quit.
ZOV_API void zovwindow_mayshow(void);
// Filters the controller's console to the object (type 3) or device (4).
ZOV_API void zovwindowcontroller_filter_helper(t_object *controller, long type, t_object *x);
// A new sidebar console working for the view's patcher: its view (one
// without a window of its own, for the drawer), or null.
ZOV_API t_object *zovwindowcontroller_drawer(t_object *view);

}

// A controller with its patcher and viewer box (sidebar 1: for a sidebar,
// 0: the stand-alone form); no view yet.
t_object *zovwindowcontroller_new(long sidebar);
// The console font, for every console ("Arial" 12 at first).
t_symbol *zovwindowcontroller_fontname();
double zovwindowcontroller_fontsize();
// A new name (non-null) or size (above 0) for the controller, or for every
// console without one; the viewer box follows.
void zovwindowcontroller_setfont(t_object *controller, t_symbol *name, double size);
// The controller's errors-only filter.
bool zovwindowcontroller_showsonlyerrors(t_object *controller);
// Lays the viewer box out in the view.
void zovwindowcontroller_resized(t_object *controller);
// Defines the console's preferences on the application object, once it exists.
void zovwindowcontroller_definepreferences();
// The controller's search rows, top first.
const std::vector<t_searchrow *> &zovwindowcontroller_searchrows(t_object *controller);
