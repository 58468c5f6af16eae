// The controller of a patcher window's side bar: it names the tabs, makes
// each built-in side bar's view once, lets the patcher's associated object
// take a tab click and opens the chosen view in the window's drawer.
#pragma once

#include "zov/types.h"

extern "C" {

/** Registers the class once ("drawercontroller" in "nobox") and its preferences. */
ZOV_API void drawercontroller_initclass(void);
/** A controller for the window's root view, or null. */
ZOV_API t_object *drawercontroller_new(t_object *view);
/** "Inspector" when the root view's inspector command is enabled, else "Zov". */
ZOV_API t_symbol *drawercontroller_defaulttab(t_object *x);
/** Opens a tab by its (translated) name. */
ZOV_API void drawercontroller_clicked(t_object *x, t_symbol *tab);
ZOV_API void drawercontroller_reference(t_object *x);
ZOV_API void drawercontroller_zovwindow(t_object *x);
ZOV_API void drawercontroller_mappings(t_object *x);
ZOV_API void drawercontroller_search(t_object *x);
/** Opens what the side-bar extension registered under the name makes. */
ZOV_API void drawercontroller_extension(t_object *x, t_symbol *name);

}
