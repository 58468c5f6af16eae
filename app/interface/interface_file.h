// The start-up of the interface layer and the menu layer's classes.
#pragma once

extern "C" {
// Reads "zovinterface.json" from the "interfaces" folder into commands,
// menus, the menu bar, toolbars and controls.
void interface_init(void);
// Makes the bar built at start-up the windows' bar.
void jmenu_startup(void);
}
