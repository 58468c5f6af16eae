// The services the menu layer asks of its neighbours: windows (the window
// layer's) and, until they are built, the help topics and the file
// browser's categories.
#pragma once

#include "zov/jwind.h"

extern "C" {
void browsercategories_startup(void);
}
