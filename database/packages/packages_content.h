// Services over an installed package's content for the package manager
// page and the export compiler.
#pragma once

#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Opens the record's "homepatcher" later, on the low-priority queue.
ZOV_API void packages_openhomepatcher(t_symbol *name);
ZOV_API void packages_openhomepatcher_deferred(t_symbol *name);
// The first of the names that reads as text, in a new block: 0, or -1 and
// a null text.
ZOV_API long packages_gettextfile(t_symbol *name, const char **names, char **text);
ZOV_API long packages_getlicensefile(t_symbol *name, char **text);
ZOV_API long packages_getreadme(t_symbol *name, char **text);
// "icon.png" as base64 PNG text in a new block.
ZOV_API long packages_geticon(t_symbol *name, char **text);
// The request's file read into "data" or written from it: 0, -1, or -2 for
// a file that cannot be opened or decoded as an image.
ZOV_API long packages_readfile(t_dictionary *request);
ZOV_API long packages_writefile(t_dictionary *request);
// The files of the package's sub-folders by sub-folder name, or null.
ZOV_API t_dictionary *packages_generatefilelist(short folder);
ZOV_API void packages_generatefilelist_recursive(short folder, t_atomarray *list, const char *prefix);
// The export compiler's hooks, bound to their symbols at start-up.
ZOV_API void packages_registerpexotargets(const char *version, void (*callback)(const char *path));
ZOV_API void packages_requestpexopaths(void);
void packages_bindpexohooks(void);

}
