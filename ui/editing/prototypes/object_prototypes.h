// Object prototypes: saved, named variants of a box of one class, found in
// the class folders of "object-prototypes" folders and looked up by class
// and name.
#pragma once

#include "zov/binbuf.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/types.h"

struct prototype_entry {
    t_symbol *filename; // with its suffix
    t_symbol *name;     // without it
    short path;
};

extern "C" {

// Makes the table and gathers each folder of the list (path ids held as
// values), the first one then taken off the search path. An empty or null
// list makes no table. Once.
ZOV_API void prototype_init_folders(struct linklist *folders);
// One "object-prototypes" folder: its class folders, and those in the
// groups "zov" and "z4d".
ZOV_API void prototype_gather(short path);
// Registers a class folder (0: none) and rescans the class; rescans only.
ZOV_API void prototype_update(t_symbol *classname, short path);
ZOV_API void prototype_updatelist(t_symbol *classname);
ZOV_API const prototype_entry *prototype_getnamed(t_symbol *classname, t_symbol *name);
// The class's prototype at the index, in the order found, or null.
ZOV_API const prototype_entry *prototype_getat(t_symbol *classname, long index);
// The class's save folder: "object-prototypes/CLASS" in the user's folder,
// made and registered when first asked; 0 when it cannot be made.
ZOV_API short prototype_getpathforsaving(t_symbol *classname);
// Moves the prototypes older installations left in the shared folder into
// destination, keeping any of the user's of the same name.
ZOV_API void prototype_fixup(short destination);
// 0 with a dictionary the caller frees, or -1 with none.
ZOV_API long prototype_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **d);
// The "box" dictionary of the first element of a prototype's "boxes", kept
// by the prototype's dictionary; null when any part is missing.
ZOV_API t_dictionary *prototype_firstbox(t_dictionary *d);
ZOV_API long prototype_getbinbuf(t_symbol *classname, t_symbol *name, t_binbuf **b);
// The number of prototypes of a class, -1 without a record.
ZOV_API long prototype_count(t_symbol *classname);
// Writes "NAME.zovproto" in the folder: the box as the patcher writes it,
// with the picture (none: without) as its "preview_image". 0 or the file
// system's error.
ZOV_API long jpatcher_writeprototype(t_object *patcher, t_object *box, t_jsurface *picture, t_symbol *name,
                                     short path);

}
