// The engine library's history navigation, scripts run in a page and the
// application's own URL schemes: what a web-view box asks of its browser
// besides loading, painting and page messages.
#pragma once

#include "web/cef_library.h"

#include <webkit2/webkit2.h>

// The schemes the application registers (from its hooks); before the first
// context is prepared.
void zovwebkit_navigation_setschemes(const cef_app_hooks *app);
// Registers those schemes on a context: each request is answered at once
// with an empty response, and its URL reported to the view's browser.
void zovwebkit_navigation_prepare(WebKitWebContext *context);
// True when the URL's scheme is one of those schemes (in any case).
bool zovwebkit_navigation_is_app_scheme(const char *uri);
// Navigations of the view's pages to those schemes are reported like
// requests and not followed, so the page stays.
void zovwebkit_navigation_attach(WebKitWebView *view);
