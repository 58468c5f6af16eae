// Saving a patcher: its JSON text into a handle, or into a file that is
// replaced only once the new text is completely written; the dirty state.
#pragma once

#include "zov/class.h"
#include "zov/sysmem.h"
#include "zov/types.h"

extern "C" {

// The patcher's JSON text in a new handle the caller frees; 0. In the
// runtime mode outside the host program: no handle, 0.
ZOV_API t_zov_err jpatcher_savetohandle(t_object *patcher, t_handle *h);
ZOV_API t_zov_err jpatcher_savedovadevicetohandle(t_object *patcher, t_handle *h);
// The core of both, whatever the mode.
ZOV_API t_zov_err jpatcher_dosavetohandle(t_object *patcher, t_handle *h);
// Saves into the file; flag bit 0 redirects a patcher without a folder to
// its nearest enclosing patcher with one. 0, or the error code posted as
// "jpatcher_saveto: error %d writing %s".
ZOV_API t_zov_err jpatcher_saveto(t_object *patcher, t_object *view, t_symbol *name, short path, long flags);
// Deferred saves: to the patcher's own file, or "save as" through a view.
ZOV_API void jpatcher_write(t_object *patcher);
ZOV_API void jpatcher_writeas(t_object *patcher);
ZOV_API void jpatcher_dirty(t_object *patcher);
ZOV_API void jpatcher_clean(t_object *patcher);
// Tells the listeners "dirty", up to the patcher that has a folder.
ZOV_API void jpatcher_updatedirty(t_object *patcher);

ZOV_API void jpatcher_savemethods_init(t_class *c);

/* The saver's two settings, both off at start: a sorted patcher dictionary
   ("sortpatcherdictonsave"), saved files joining the search path (the
   "savesingletons" preference, whose switch is this byte). */
ZOV_API void jpatcher_save_setsortdictionary(long on);
ZOV_API extern char g_jpatcher_savesingletons;
// The "dirty" attribute, with the attributes rather than the messages.
ZOV_API void jpatcher_dirtyattr_init(t_class *c);

}
