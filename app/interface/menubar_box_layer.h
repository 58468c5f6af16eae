// The menu layer's side of the "menubar" box: its bar, menus and commands.
#pragma once

// Hands the box the menu layer's calls; called once the layer is set up.
void menubar_box_layer_install();
