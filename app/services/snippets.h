// Snippets saved as ".zovsnip" files in the user's "Snippets" folder under
// a free name.
#pragma once

#include "zov/types.h"

struct dictionary;

extern "C" {

// A name (at least 512 bytes) whose file, with ".zovsnip", is not in the
// folder yet: the wanted name, else it with " n" from 1 replacing a last
// all-digit word. "/" becomes "-", and the file name stays within 255 bytes.
void snippet_verify_filename(const char *wanted, char *name, short folder);
// Writes the snippet under the info's "name" made free (stored back);
// the file database's id of the file, or null.
t_object *snippet_savetouserfolder(struct dictionary *snippet, struct dictionary *info);

}
