// Snippets: the information a patcher saved as a snippet carries, and the
// file browser's actions on snippet files (edit, open, copy, duplicate,
// delete), which find the files through the file database.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

struct dictionary;

extern "C" {

// Class-registration hook of "jpatcher": adds "getsnippetinfo".
ZOV_API void jpatcher_register_snippet(t_class *c);
// Fills the info from the boxes (none: all the patcher's) as the view (none:
// the first) shows them; keys already there ("name", "tags", "description")
// are kept. 0.
ZOV_API long jpatcher_getsnippetinfo(t_object *patcher, t_object *view, struct dictionary *info, long count, t_atom *boxes);

// The file browser's action message; the first atom is the request, which
// gets "error" (0 or -1) whatever happens.
ZOV_API void snippet_action_frombrowser(t_object *receiver, t_symbol *action, long argc, t_atom *argv);
ZOV_API long snippet_copy_frombrowser(struct dictionary *snippet);
ZOV_API long snippet_duplicate_frombrowser(struct dictionary *snippet);
ZOV_API long snippet_delete_frombrowser(struct dictionary *snippet);
// The record's file by its "id", else its "name": 0 or an error. A query
// finding nothing leaves the name empty and the path 0 with 0 answered.
ZOV_API long snippet_locate(struct dictionary *snippet, char *filename, short *path);
// Whether a snippet named "NAME Example" is known.
ZOV_API bool snippet_exists_forobjectname(t_symbol *classname);
// True unless the path lies inside the user's "Snippets" folder.
ZOV_API bool snippet_pathisreadonly(short path);
// The user's "Snippets" folder, or 0 when it does not exist.
ZOV_API short snippet_userfolder(void);
ZOV_API void snippet_showbrowserforname(const char *filename);
ZOV_API void snippet_showbrowserforid(t_atom_long id);
ZOV_API void *snippet_getpathcache(void);
ZOV_API long patcherview_savesnippetwithname(t_object *view, t_symbol *name);

}
