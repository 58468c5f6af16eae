// The engine library's painting and input side: the window a browser's view
// lives in, its frames handed to the application, the input it is sent.
#pragma once

#include "web/cef_library.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The top level for a new view: an off-screen window (render modes 0 and 2,
// the latter with an alpha channel) or a plug embedded in the application's
// window (mode 1).
GtkWidget *zovwebkit_paint_window(const cef_browser_create &info);
// Watches the view's frames, cursor and select lists once it is in its window.
void zovwebkit_paint_attach(int browser, GtkWidget *window, WebKitWebView *view, const cef_browser_create &info);
// Before the window goes: nothing more is reported for the browser.
void zovwebkit_paint_detach(int browser);
// The off-screen view of a browser and its window, for its input.
bool zovwebkit_paint_target(int browser, GtkWidget **window, WebKitWebView **view);
