// How an open patcher describes itself to the workspace of open patchers
// (for crash recovery), is brought back from it, and which patchers the
// workspace keeps; the clean-up of an old entry's recovery logs.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Fills the entry of a top-level patcher; nothing for a contained or
// viewless patcher.
ZOV_API void jpatcher_getzovworkspacedata(t_object *patcher, t_dictionary *d);
// The patcher's box path: "" at the top level.
ZOV_API t_symbol *jpatcher_get_boxpath(t_object *patcher);
// Deletes the recovery logs the entry names (plain file names only).
ZOV_API void jpatcher_cleanupoldworkspace(t_dictionary *entry);
ZOV_API void jpatcher_register_workspace(t_class *c);

// Restore 0: only deletes the entry's logs; else reopens the patcher the
// entry describes, puts its views back and replays its logs.
ZOV_API void jpatcher_restorefromzovworkspace(t_dictionary *entry, long restore);
// During a restore, the element of the subpatcher's box path is applied.
ZOV_API void jpatcher_restorefromzovworkspace_initsubpatcher(t_object *subpatcher);
ZOV_API void jpatcher_workspace_recoveredits(t_object *box);
// Applies the workspace data named by the options' "zovworkspace_restore_key".
ZOV_API void jpatcher_workspace_zfd_restore(t_object *patcher, struct hashtab *options);
// A shown top-level patcher without "workspacedisabled" joins the
// workspace; a freed one leaves it at once.
ZOV_API void jpatcher_workspace_add(t_object *patcher);
ZOV_API void jpatcher_workspace_remove(t_object *patcher);
// Non-zero: leaves the workspace and sets the flag; 0: clears it and joins.
ZOV_API void jpatcher_attrset_workspacedisabled(t_object *patcher, t_atom_long value);
// Tells the workspace that the top-level patcher's data changed.
ZOV_API void jpatcher_notifyzovworkspacechange(t_object *patcher);

}

// The setter and the restore and change messages of the patcher class.
void jpatcher_workspace_register_messages(t_class *c);
// The application's workspace when there is one (never made here).
struct _zovworkspace *jpatcher_workspace_store(void);
