// Subpatchers shown as tabs of their parent's or their top-level patcher's
// window: the host's ordered tab list and the tab record of each patcher
// shown on a tab.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// The tab attributes and look-ups of the patcher class.
ZOV_API void jpatcher_register_tab(t_class *c);
ZOV_API void patchertabimpl_initclass(void);

// 0 not shown, 1 on the parent patcher, 2 on the top-level patcher.
ZOV_API t_object *patchertabimpl_new(t_object *patcher, long mode);
ZOV_API void patchertabimpl_addtab(t_object *record, t_object *host);
ZOV_API void patchertabimpl_removetab(t_object *record);
ZOV_API void patchertabimpl_updatename(t_object *record);

ZOV_API void jpatcher_addtab(t_object *host, t_object *record);
ZOV_API void jpatcher_removetab(t_object *host, t_object *record);
// The host's tab list in tab order; null while it has no tabs.
ZOV_API struct linklist *jpatcher_gettabs(t_object *host);
ZOV_API t_object *jpatcher_gettabpatcherbyname(t_object *host, t_symbol *name);
ZOV_API t_object *jpatcher_gettabpatcherbyindex(t_object *host, t_atom_long index);
ZOV_API void jpatcher_set_showrootpatcherontab(t_object *patcher, long on);
// True when a goes before b: a has no box, or a's box is left of b's (above
// it where they share an x).
ZOV_API long jpatcher_addtab_cmpfun(t_object *a, t_object *b);

}
