// Requests to the application's URL schemes, as the engine reports them to a
// browser's client: the owner gets them as "zovurlcallback".
#pragma once

#include "web/cef_library.h"
#include "zov/types.h"

// Fills in the scheme-request report of a browser's events (user: the client).
void zov_cef_client_schemeevents(cef_browser_events &events);
// A request's URL to the client's owner: the scheme and the rest when at
// least two characters follow the first ':'; owners without the method
// ignore it.
void zov_cef_client_schemerequest(t_object *owner, const char *url);
