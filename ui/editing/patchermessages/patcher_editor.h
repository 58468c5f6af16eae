// The editor's messages and attributes of the patcher class, and the
// editor-side operations around a patcher: the default new patcher, toolbar
// changes, finding an open window by file and the background of a patcher
// shown inside its box.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

extern "C" {

// Class-registration hooks of "jpatcher".
void jpatcher_register_editor(t_class *c);
void jpatcher_register_zfd_colorlink(t_class *c);

// The items of a patcher inside its box: asked with *count 0 (labels made
// with sysmem, the caller frees them), carried out with the chosen number.
long jpatcher_contextmenu(t_object *patcher, long *count, char **labels);

// How the application tells a toolbar definition's "flags" (-1 for no such
// toolbar); until it does, no id names one.
void jpatcher_toolbarflags_set(long (*flags)(t_symbol *id));

// The default template of the "box" name space, else an untitled patcher
// shown unlocked and sent its loadbangs.
void *jpatcher_newdefault(void);

// Toolbar changes under "toolbaradditions" and "toolbarexclusions"; an empty
// list writes no key, a restore never lists a symbol twice.
void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_dictionary *d);
void jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_dictionary *d);
void jpatcher_excludetoolbaritem(t_object *patcher, t_symbol *item);
void jpatcher_includetoolbaritem(t_object *patcher, t_symbol *item);

// The patcher of the first open window showing a top-level patcher of that
// file (and path, unless 0); null when none.
t_object *jpatcher_windowalreadyopen(const char *filename, short path);

// The background of a patcher shown inside a box that shows its containing
// view: kept (bgmode 1), the box's bgcolor (2) or transparent.
void jpatcher_bgcolor_override(t_object *patcher, t_jrgba *color);

// The per-patcher step of the dirty test: sets *flag and stops the walk
// (non-zero) at a patcher whose undo position left its saved one.
long jpatcher_getdirty_fun(t_object *patcher, void *flag);

}
