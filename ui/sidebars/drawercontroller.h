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

/**
 * Tab registration: makes `command` a patcher-view command that toggles the
 * drawer's tab `tab` (a translated tab label, or an extension's command name
 * as `drawercontroller_extension` looks it up). On the window's root view it
 * closes the drawer when that tab is the open one, else opens it through
 * `drawercontroller_clicked`; its enabler is the side-bar tab rule, which
 * ticks it while the tab is open (a toolbar button with flag 0x80 glows).
 * Registering a command again only changes its tab. Callable before the
 * patcher view class exists: the command joins it with the first controller.
 * The class registration adds the built-in tabs' commands:
 * "openinspectorsidebar", "openreferencesidebar", "openzovwindowsidebar",
 * "openlessonssidebar" and "opensnapshotssidebar" ("showmappings" and "showsidebarsearch" are the
 * view's own).
 */
ZOV_API void drawercontroller_addtabcommand(t_symbol *command, t_symbol *tab);

}

// Adds the tab commands that waited for the patcher view class.
void drawercontroller_addwaitingtabcommands();
