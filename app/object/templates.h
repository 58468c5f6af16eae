// Patcher templates: patcher files whose patcher-level attributes (size,
// colours, fonts, grid, toolbars, styles) are copied onto a new patcher;
// found by name in the template folders, saved into the user's
// "Templates" folder, with one default template per kind of patcher.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

#include <vector>

struct _jcommand;

extern "C" {

// Moves the templates older installations left in the shared folder into
// destination, keeping any of the user's of the same name.
void templates_fixup(short destination);

// The template's file name ("name.zovpat" unless the name holds ".zovpat")
// and the first template folder that has it: 0, or -1 when none has.
short templates_find(t_symbol *name, char *filename, short *path);
// Copies the template's attributes onto the patcher; a template that is not
// found or cannot be read changes nothing.
void templates_applyattributes(t_object *patcher, t_symbol *name);
// The same from a patcher file's dictionary (its sub-dictionary "patcher").
void templates_applyattributesfrompatcherdictionary(t_object *patcher, t_dictionary *d);
// Saves the patcher as a template in the user's "Templates" folder; with
// makedefault, the template becomes its kind's default.
void templates_savepatcher(t_object *patcher, t_symbol *name, long makedefault);
// A new patcher (not shown) with the attributes of its kind's default
// template; null without a default or when its file is missing, and the
// callers make an empty patcher.
t_object *templates_loaddefault(t_symbol *classnamespace);
// Template files are not loaded as patchers: these answer null.
t_object *templates_load(const char *filename, short path);
t_object *templates_load_quiet(const char *filename, short path, long flags);
// The default template of a kind ("box": ordinary patchers); the empty
// symbol when there is none. The translated "<none>" clears it.
t_symbol *templates_getdefault(t_symbol *classnamespace);
void templates_setdefault(t_symbol *classnamespace, t_symbol *name);
// The template names for the preference menu: the translated "<none>",
// then the base names of the template files in name order. A new array
// the caller frees; count 0 (and no array) without template files.
ZOV_API long templates_getfilenames(long *count, t_symbol ***names);

}

// Rebuilds the template folders from the packages' "templates" folders and
// remembers the templates menu command (may be null) whose watch a newly
// made "Templates" folder joins.
const std::vector<short> &templates_rebuildfolders(struct _jcommand *command);
// The template folders, built on first use (and again while empty).
const std::vector<short> &templates_folders();
