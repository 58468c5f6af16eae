// Snippets saved as ".zovsnip" files in the user's "Snippets" folder under
// a free name.
#pragma once

#include "zov/types.h"

#include <cstddef>
#include <string>

struct dictionary;

extern "C" {

// A name (at least 512 bytes) whose file, with ".zovsnip", is not in the
// folder yet: the wanted name, else it with " n" from 1 replacing a last
// all-digit word. "/" becomes "-", and the file name stays within 255 bytes.
void snippet_verify_filename(const char *wanted, char *name, short folder);
// Writes the snippet under the info's "name" made free (stored back);
// the file database's id of the file, or 0.
t_atom_long snippet_savetouserfolder(struct dictionary *snippet, struct dictionary *info);

}

// Cut to at most limit bytes, never inside a UTF-8 character.
void snippet_cut(std::string &text, size_t limit);
// The user's "Snippets" folder, made when missing; 0 without a user folder.
short snippet_makeuserfolder(void);
// Writes the snippet into the user's "Snippets" folder (made when missing)
// as the wanted name made free with ".zovsnip" and enters it in the file
// database: its id (0 when it could not be entered), or -1 when nothing was
// written. The free name is written to used (512 bytes) when given.
t_atom_long snippet_save_underfreename(struct dictionary *snippet, const char *wanted, char *used);
