// The start-up of the interface layer and the menu layer's classes.
#pragma once

extern "C" {
// Reads the interface colours "zovcolors.json" from the "interfaces"
// folder, then "zovinterface.json" (the current translation's when it has
// one) into commands, menus, the menu bar, toolbars and controls, then the
// colour themes.
void interface_init(void);
// The folder to read an interface file from: the current translation's
// "interfaces" folder when the file stands there, else the given folder.
short interface_filefolder(const char *filename, short folder);
// Makes the bar built at start-up the windows' bar.
void jmenu_startup(void);
}
