// The services the menu layer asks of its neighbours: windows (the window
// layer's) and, until they are built, the help topics and the file
// browser's categories.
#pragma once

extern "C" {
long jwind_anymodalwindowsactive(void);
void *jwind_gettopwindow(void);
void topics_init(void);
void browsercategories_startup(void);
}
