// The least services the menu layer asks of its neighbours until they are
// built: windows (no modal window, no top window; the window layer's answers
// win where it is linked), the help topics and the file browser's categories.
#pragma once

#include "zov/jwind.h"

extern "C" {
void topics_init(void);
void browsercategories_startup(void);
}
