// Downloads through the outside URL object "zovurl" (app/object only).
#pragma once

#include "platform/url/zovurl.h"
#include "zov/dictionary.h"

// Called by the URL object, on its own thread, with itself, its result
// dictionary and the value given with the request when a download ends.
typedef zovurl_completion zov_urlcompletion;

// Starts a download of the URL into the file name inside the temporary
// folder; nothing when no URL object can be made.
void zov_openurl(const char *url, const char *filename, zov_urlcompletion completion);
// The completion of a project download: unpacks the archive on the main
// thread.
void zov_urlcompletion_project(t_object *url, t_dictionary *result, void *value);
