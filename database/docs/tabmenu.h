// The help tab menu of a help patcher and the object menu of the info bar:
// a header with the name, "Help" and "Reference" (no related items: no
// class information exists here). Main thread.
#pragma once

#include "zov/jpopupmenu.h"
#include "zov/types.h"

struct linklist;

extern "C" {

// Opens a help patcher by help name: none ship, so -1.
ZOV_API long openhelp(t_symbol *helpname, t_symbol *classnamespace);
// The file-name part of an operator ("+" is "plus", "<=" is "lte"...).
ZOV_API t_symbol *map_objectname_to_filename(t_symbol *name);
// The reference page name a help patcher's file name gives ("a.b.zovhelp"
// gives "a_b"), or null.
ZOV_API t_symbol *tabmenu_fallbackrefpagename(t_symbol *classnamespace, t_object *patcher);
// The object menu (a new popup menu, or null without the toolkit) and its
// related items (none here).
ZOV_API void tabmenu_makeobjectmenu(t_symbol *classnamespace, const char *name, t_symbol *refpagename, long withhelp,
                                    t_jpopupmenu **menu, struct linklist **related);
// The help tab menu of the view's patcher: null without a reference page
// name.
ZOV_API void tabmenu_makehelpfilemenu(t_object *patcherview, t_jpopupmenu **menu, struct linklist **related,
                                      t_symbol **helpname, t_symbol **helpname2, t_symbol **refpagename);
// Acts on the chosen item: 1 help, 2 reference, 10 on a related item.
ZOV_API void tabmenu_result(t_jpopupmenu *menu, t_symbol *name, t_symbol *helpname, t_symbol *refpagename, long item,
                            struct linklist *related);

}
