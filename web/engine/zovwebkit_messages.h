// The engine library's page messages, searches, edit commands and dialogs,
// and the web contexts' extension: what the browsers of zovwebkit.cpp get
// besides loading and painting.
#pragma once

#include "web/cef_library.h"

#include <webkit2/webkit2.h>

// Gives the context our web-process extension, telling it whether the
// context's pages are the application's own views.
void zovwebkit_messages_prepare(WebKitWebContext *context, bool internal);
// The context of the application's own views, made on first need; it shares
// the data manager.
WebKitWebContext *zovwebkit_messages_internal_context(WebKitWebsiteDataManager *data);
// Connects a new browser's view; events outlive the connection.
void zovwebkit_messages_attach(WebKitWebView *view, int id, const cef_browser_events *events);
void zovwebkit_messages_detach(int id);
// A browser's view by its identifier, and the events (and identifier) of a
// view; null when it has none.
WebKitWebView *zovwebkit_messages_view(int id);
const cef_browser_events *zovwebkit_messages_events_of(WebKitWebView *view, int *id);
// Lets go of the internal context.
void zovwebkit_messages_shutdown();
