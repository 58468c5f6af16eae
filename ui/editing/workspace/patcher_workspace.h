// How an open patcher describes itself to the workspace of open patchers
// (for crash recovery), and the clean-up of an old entry's recovery logs.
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

}
