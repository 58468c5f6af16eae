// Writing the application's settings files: into a new file beside the old
// one, renamed over it only once complete, so a failed write loses nothing.
#pragma once

#include "zov/sysmem.h"
#include "zov/types.h"

struct dictionary;

// The handle's text (a null handle writes an empty file). 0 or the error.
short prefs_write_handle(short path, const char *name, t_handle text);
// The dictionary as JSON text. 0 or the error.
short prefs_write_dictionary(struct dictionary *d, short path, const char *name);
