// The web-process extension's wiring to WebKit: every page becomes a browser
// of the render-side application object, every window object cleared a new
// script context of its frame, and user messages from the application its
// process messages. Web-process main thread.
#pragma once

#include <webkit2/webkit-web-extension.h>

/** user_data is the application's "(b)": the context's pages are internal. */
void zovwebext_attach(WebKitWebExtension *extension, GVariant *user_data);
