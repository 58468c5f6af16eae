// The browser client's engine events of tooltips, status texts, console
// lines, the page's menu, keys and drags. Main thread.
#pragma once

#include "web/cef_library.h"
#include "zov/types.h"

// Fills the client's events of tooltips, console lines, menus, keys and drags.
void zov_cef_client_extraevents(cef_browser_events &events);
// The engine's own output of a console line the client left: the view's
// console, errors as errors and warnings as warnings.
void cef_console_output(t_object *owner, int level, const char *message, const char *source, int line);
