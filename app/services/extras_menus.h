// The Examples and Extras menus' filters and openers, and opening a file
// only once.
#pragma once

#include "zov/jmenu.h"
#include "zov/types.h"

struct hashtab;

extern "C" {

// Non-zero leaves the item out: folders named "lib", files that are no
// patcher, help patcher or device.
long examples_filter(uint32_t type, const char *name, short folder);
// Opens the Examples table's file of the item id (the second atom) and
// shows it when it is a patcher.
void examples_menuitem(struct hashtab *table, long argc, t_atom *argv);
// Non-zero for every name without ".zovpat".
long extras_filter(uint32_t type, const char *name, short folder);
// Fills the menu from the application's Extras folder (English only).
void extras_enumerate(t_jmenu *menu, t_jcommand *command);
// Fills the menu from every package's "extras" folder.
void extras_packages_enumerate(t_jmenu *menu, t_jcommand *command);
// Opens the file of the item id from the Extras table, or with packages
// non-zero from the package extras table.
void extras_menuitem(long packages, long argc, t_atom *argv);
// Shows the file, loaded unless a window shows it already; a patcher's
// first view leaves the window list.
void extras_openfile(const char *name, short folder);
// The Extras file of that name, else the package extras file.
void extras_fromname(t_symbol *name);
// The file loaded unless a window shows it already, shown; null when it
// does not load.
ZOV_API void *onecopy_fileload(const char *name, short folder);

}
