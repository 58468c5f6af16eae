// Defining styles from objects, the dictionary form, merging saved styles,
// removing unused ones, the rename table and the style library folder.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

#include <vector>

extern "C" {

ZOV_API t_object *style_define(long count, t_object **objects, t_symbol *name);
ZOV_API t_object *style_fromdictionary(t_dictionary *d);
ZOV_API void style_mergetopatcher(t_object *patcher, t_dictionary *d, char *conflict);
ZOV_API void style_applydifferences(t_object *patcher, t_object *box, t_symbol *name, t_dictionary *d);
ZOV_API void style_removeunused(t_object *patcher, long onlynew);
ZOV_API void jpatcher_prepastestyles(t_object *patcher);
ZOV_API void jpatcher_postpastestyles(t_object *patcher);
// 1 between jpatcher_prepastestyles and jpatcher_postpastestyles.
ZOV_API long jpatcher_getpastingstyles(t_object *patcher);
// A new patcher is not pasting and has no renames (its address may be a
// freed patcher's).
ZOV_API void jpatcher_clearpastingstyles(t_object *patcher);
ZOV_API void style_addrename(t_object *patcher, t_symbol *oldname, t_symbol *newname);
ZOV_API void style_clearrename(t_object *patcher);
// The new name recorded for the patcher, or null.
ZOV_API t_symbol *style_getrename(t_object *patcher, t_symbol *oldname);
ZOV_API short style_getlibrarypath(void);
ZOV_API short style_prefslibrarypath(void);
// Reads the factory "styles" folder, the library folder, the packages'
// "styles" folders and the preferences' style folder.
ZOV_API void style_restorelibrary(void);
// Writes every dirty library style as "NAME.zovstyle" into the library
// folder; a name that is no file name there is refused and stays dirty.
ZOV_API void style_savelibrary(void);
// Reads the folder's style files and its subfolders ("greenroom" ones into
// the greenroom set when reading factory styles).
ZOV_API void style_loadstylesfromfolder(short path, long factory, long greenroom);
// A style name that names a file inside the library folder.
ZOV_API long style_isfilename(t_symbol *name);
ZOV_API void style_fixup(short librarypath);
ZOV_API long object_style_identical(long count, t_object **objects);
ZOV_API void style_dump(t_object *x);
ZOV_API void style_dumpcolors(t_object *x, t_symbol *filename);

}

// Stores a style the patcher's table owns from now on (freed with the
// patcher); without a patcher, in the global table under its plain name.
void style_storeowned(t_object *patcher, t_symbol *name, t_object *style);
// Removes and frees a style stored with style_storeowned; a style the
// patcher does not own is only removed.
void style_removeowned(t_object *patcher, t_symbol *name);
// The class's style attributes ("stylenames"), sorted.
std::vector<t_symbol *> style_class_stylenames(t_object *x);
// Marks the patcher as modified.
void style_patcher_modified(t_object *patcher);
