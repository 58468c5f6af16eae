// While a panel runs, the edit menu's commands go to the panel.
#pragma once

extern "C" {

// The menus are not built yet: nothing to redirect.
void interface_editmenuoverride_enable(long on);

}
