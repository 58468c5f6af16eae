// The enumerated menus the application object fills, the openers of their
// items and the application's "updatecommand" answers.
#pragma once

#include "zov/class.h"
#include "zov/jmenu.h"
#include "zov/types.h"

struct hashtab;

// The fillers, openers and "updatecommand", in the order the menu hook
// adds them.
void interface_addmenulistmessages(t_class *c);

extern "C" {
// The active window's "reference_enable" answer, or 1 without a window.
ZOV_API long zov_reference_enable(t_symbol *message);
// The packages' template files into the menu, one folder after another.
void templates_enumerate(t_jmenu *menu, t_jcommand *command);
// The snippet folders of the kind, one submenu each; the table in the slot
// is replaced.
void interface_listclippings_withhashtab_andfilter(t_jmenu *menu, t_jcommand *command, struct hashtab **slot,
                                                   t_jmenu_filefilter filter, t_symbol *kind);
}
