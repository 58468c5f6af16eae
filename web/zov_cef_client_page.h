// The browser client's page traffic over the engine library: its browsers'
// main frames, and the engine events of messages, searches, dialogs and
// popups. Main thread.
#pragma once

#include "web/cef_library.h"
#include "web/engine/cef_process_message.h"

// The main frame of the engine's browser id: its messages go to the page.
CefRefPtr<CefFrame> cef_engine_mainframe(int browser);
// Fills the client's events of page messages, find results, dialogs and popups.
void zov_cef_client_pageevents(cef_browser_events &events);
