// The registry of patchers' extension bars and their toolbar entries: the
// browsers define these; until they do, callers reference them weakly and
// a bar is refused.
#pragma once

#include "zov/object.h"
#include "zov/jgraphics.h"

// Registers box as the patcher's bar of the kind; 0 when one already is.
long barextension_store(t_object *patcher, t_symbol *kind, t_object *box);
// The registered box of the kind, or null.
t_object *barextension_lookup(t_object *patcher, t_symbol *kind);
// Unregisters box and frees the bar patcher when box is the registered one.
void barextension_delete(t_object *patcher, t_symbol *kind, t_object *box, t_object *barpatcher);
// Makes the command's entry in the toolbar before the item; 1 when a
// spacer follows it, 0 when none was made or without a spacer.
long barextension_maketoolbaritem(t_object *x, t_object *patcher, t_symbol *command, t_symbol *icon,
                                  t_symbol *label, t_symbol *toolbar, t_symbol *before, t_symbol *color,
                                  long spaceafter);
void barextension_deletefromtoolbar(t_object *patcher, t_symbol *toolbar, t_symbol *command, long spaceafter);
// Sends the command to the view (or the patcher's first) when its state is not open.
void barextension_setopen(t_object *patcher, t_object *view, t_symbol *command, long open);
t_object *barextension_makepatcher(t_object *box, const t_rect *rect);
void barextension_load(t_object *patcher, t_symbol *name, long attrcount, t_symbol **attrs, long scrollbars);
t_object *barextension_createpatcherview(t_object *x, t_object *patcher);
t_object *barextension_makeretainedpatcherview(t_object *patcher);
