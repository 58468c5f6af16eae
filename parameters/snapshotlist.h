// The snapshot list of a patcher, in its least form: it adds `autosave` and
// `snapshotvalid` to its patcher and writes back the "snapshot" it was
// restored from; it takes no snapshots of its own.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Makes the list for the patcher, adds the attributes to the patcher and
// keeps the saved dictionary's "snapshot". name, class name, types and
// flags describe the client.
ZOV_API t_object *snapshotlist_setup(t_object *patcher, t_symbol *name, t_symbol *classname, long ntypes,
                                     t_symbol **types, t_dictionary *saved, long flags);
// Writes the list's state under "snapshot".
ZOV_API void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d);
// 1 when an initial snapshot was restored, else 0.
ZOV_API long snapshotlist_initial_restore(t_object *list);
ZOV_API void snapshotlist_rewriteorigin(t_object *list, t_symbol *name);
ZOV_API void snapshotlist_devalidate_snapshot(t_object *list);
ZOV_API void snapshotlist_deleteallsnapshots(t_object *list);

}
