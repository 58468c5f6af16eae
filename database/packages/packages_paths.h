// The packages' sub-folders of one name and the active translation. The
// user's own folder of that name follows the packages' folders, so what a
// user keeps there ("Templates", "snippets") is found like a package's.
#pragma once

#include "zov/types.h"

struct linklist;

extern "C" {

// A sub-path record: the package's name (empty for a base folder) and the
// folder.
typedef struct packages_subpath {
    t_symbol *name;
    short path;
} t_packages_subpath;

// The folders of that sub-folder name in the enabled packages, in registry
// order (each once), then the user's own folder of that name; as path ids
// held as values, the caller frees the list with object_free. A base comes
// first: a path id (negative) as it is, else the application's own folder
// of that name ("." the support folder). The name "." gives the package
// folders themselves. Empty in safe mode, while package start-up is delayed
// and with target flag 0x20.
ZOV_API struct linklist *packages_createsubpathlist(const char *name, short base);
// A sub-path contents entry: the file's full and base names and its folder.
typedef struct packages_subpath_entry {
    t_symbol *file;
    t_symbol *basename;
    short path;
} t_packages_subpath_entry;
// The same; records gets a list of the folders' sub-path records.
ZOV_API struct linklist *packages_createsubpathlist_ext(const char *name, short base, struct linklist **records);
// On at quit: the file database drops its contents before its last flush
// (set when the interface language changes).
ZOV_API extern char s_zovdb_droponquit;
// Tells the package system which translation is active (null: none). The
// first translation's "packages" folder gives records that stand for the
// packages of their names.
ZOV_API void packages_settranslation(t_symbol *name, short folder);
// The translation's package records by name, or null.
ZOV_API struct dictionary *packages_translationinfos(void);
// The active translation's name (null when none) and folder.
ZOV_API t_symbol *packages_gettranslation(short *folder);

}
