// The snapshot list: an owner's ordered snapshots, their names, files and the
// current one; the owner creates and applies the payloads.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Makes the list for the owner and installs its attributes and messages;
// name and origin are not used (the list takes "snapshotlist" and the
// owner's class name). "list" among the types is left out.
ZOV_API t_object *snapshotlist_setup(t_object *owner, t_symbol *name, t_symbol *origin, long ntypes,
                                     t_symbol **types, t_dictionary *saved, long autosave);
// Writes "autosave" and, with containers, the list under "snapshot".
ZOV_API void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d);
// Restores the current snapshot after loading: 1 when one was restored.
ZOV_API long snapshotlist_initial_restore(t_object *list);
ZOV_API long snapshotlist_will_restore(t_object *list);
ZOV_API void snapshotlist_rewriteorigin(t_object *list, t_symbol *origin);
ZOV_API void snapshotlist_devalidate_snapshot(t_object *list);
ZOV_API void snapshotlist_deleteallsnapshots(t_object *list);
ZOV_API long snapshotlist_momentary_snapshot(t_object *list, t_dictionary **out);
ZOV_API long snapshotlist_getvalueof(t_object *list, long *ac, t_atom **av);
ZOV_API long snapshotlist_setvalueof(t_object *list, long ac, t_atom *av);
ZOV_API void snapshotlist_forceupdatefilesnapshots(t_object *list);
ZOV_API void snapshotlist_fileusage(t_object *list, void *collector);
// The list's current index and containers, for the owner's views.
ZOV_API long snapshotlist_getcurrent(t_object *list);
ZOV_API long snapshotlist_getcount(t_object *list);
ZOV_API t_dictionary *snapshotlist_getsnapshotat(t_object *list, long index);

}
