// The files a patcher tree uses: the abstractions and the externals loaded
// from files, listed in a text window or copied with every file the objects
// name into a chosen folder.
#pragma once

#include "zov/linklist.h"
#include "zov/types.h"

extern "C" {

// What jpatcher_postobject_cb writes into: the editor and the column at
// which the paths start.
typedef struct _jpatcher_filelist_report {
    t_object *editor;
    long width;
} t_jpatcher_filelist_report;

// Adds the object to the list unless an entry of its name is there: a
// patcher with a file path and a name, or an object whose class came from a
// file; then the patchers the object holds. 0.
ZOV_API long jpatcher_uniquelist(t_object *object, linklist *list);
// The patcher entry of that name, or the external entry of that class.
ZOV_API t_object *jpatcher_findnamedpatcher(linklist *list, t_symbol *name);
ZOV_API t_object *jpatcher_findnamedextern(linklist *list, t_symbol *classname);
// Non-zero when a goes before b, or they tie (the sort keeps ties in place):
// patchers first, by name, then externals by class name.
ZOV_API long jpatcher_sortbyobjectname_cb(void *a, void *b);
// Raises *longest to the length of the entry's display name.
ZOV_API void jpatcher_longestobjectname_cb(t_object *entry, long *longest);
// Inserts the entry's line into the report's editor.
ZOV_API void jpatcher_postobject_cb(t_object *entry, t_jpatcher_filelist_report *report);

// Opens a text window listing the abstractions and externals the patcher uses.
ZOV_API void jpatcher_listfiles(t_object *patcher);
// Asks for a destination folder and copies the patcher tree's files there.
ZOV_API void jpatcher_collectfiles(t_object *patcher);

}

// The window jpatcher_listfiles opens, or null when no editor can be made.
t_object *jpatcher_filelist_open(t_object *patcher);
