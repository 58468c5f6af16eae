// The package system's folders and its active translation. No packages are
// installed here: the user's own folder stands in for one, so what a user
// keeps there ("Templates", "snippets") is found like a package's.
#pragma once

#include "zov/types.h"

struct linklist;

extern "C" {

// The folders of that sub-folder name (the flags are unused), as path ids
// held as values; the caller frees the list with object_free. The name is
// matched without regard to case. Empty in safe mode and with target flag
// 0x20.
ZOV_API struct linklist *packages_createsubpathlist(const char *name, short flags);
// The same; records gets the packages' names (none here: null).
ZOV_API struct linklist *packages_createsubpathlist_ext(const char *name, short flags, struct linklist **records);
// On at quit: the file database drops its contents before its last flush
// (set when the interface language changes).
ZOV_API extern char s_zovdb_droponquit;
// Tells the package system which translation is active (null: none).
ZOV_API void packages_settranslation(t_symbol *name, short folder);
// The active translation's name (null when none) and folder.
ZOV_API t_symbol *packages_gettranslation(short *folder);

}
