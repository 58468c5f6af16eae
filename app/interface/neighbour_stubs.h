// The services the menu layer asks of its neighbours: windows (the window
// layer's) and the file browser's categories (the toolkit's, absent where
// only the application library is linked).
#pragma once

#include "browsers/categories/categoryowner.h"
#include "zov/jwind.h"

#pragma weak browsercategories_startup
