// The registry of patchers' extension bars (browser, side-bar and top-bar
// extensions), the hidden patchers and views that show them, and their
// commands and toolbar entries.
#pragma once

#include "zov/object.h"
#include "zov/jgraphics.h"

struct t_jtoolbaritem;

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
// Sends the command to the view (or the patcher's first) when its state is
// not open; answers the state when nothing was sent, else 0.
long barextension_setopen(t_object *patcher, t_object *view, t_symbol *command, long open);
t_object *barextension_makepatcher(t_object *box, const t_rect *rect);
void barextension_load(t_object *patcher, t_symbol *name, long attrcount, t_symbol **attrs, long scrollbars);
t_object *barextension_createpatcherview(t_object *x, t_object *patcher);
t_object *barextension_makeretainedpatcherview(t_object *patcher);

// The names of the patcher attributes an extension takes from its file: a
// count and an array, none when the count is 0.
void barextension_initattrs(long *count, t_symbol ***names);
void barextension_setattrs(long ac, t_atom *av, long *count, t_symbol ***names);
// A new atom list of the names for the caller to free; none when empty.
void barextension_getattrs(long count, t_symbol **names, long *ac, t_atom **av);
void barextension_freeattrs(long count, t_symbol **names);
// Whether the toolbar item is the command's.
long barextension_findsym(t_jtoolbaritem *item, t_symbol *command);
