// Downloads through the outside URL object "zovurl" (app/object only).
#pragma once

#include "zov/dictionary.h"

// Called by the URL object with its result dictionary when a download ends.
typedef void (*zov_urlcompletion)(t_dictionary *result);

// Starts a download of the URL into the file name inside the temporary
// folder; nothing when no URL object can be made.
void zov_openurl(const char *url, const char *filename, zov_urlcompletion completion);
// The completion of a project download: unpacks the archive.
void zov_urlcompletion_project(t_dictionary *result);
