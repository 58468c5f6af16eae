// The engine library's tooltips, status texts, console lines, context menus,
// the keys the page leaves and files dragged onto a view.
#pragma once

#include "web/cef_library.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Before the view's other handlers: the console lines come as page messages.
void zovwebkit_extras_attach(int browser, GtkWidget *window, WebKitWebView *view, int render_mode,
                             const cef_browser_events *events);
void zovwebkit_extras_detach(int browser);
// The application's key is about to go to the page: false when it was taken
// before the page had it. While it is dispatched, keys reaching the window
// are that key, not ones the page gave back.
bool zovwebkit_extras_key_goes(int browser, const cef_key_event &key);
void zovwebkit_extras_dispatching(int browser, bool dispatching);
