// The application's windows in the window system's front-to-back order; a
// window is represented by its peer's component.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void *cocoa_utils_topwindow(void);
ZOV_API void *cocoa_utils_bottomwindow(void);
ZOV_API void *cocoa_utils_nextwindow(void *view);
// For the front-most window, the back-most one.
ZOV_API void *cocoa_utils_prevwindow(void *view);
ZOV_API void cocoa_utils_zoom(void *view);
ZOV_API void cocoa_utils_miniaturizeall(void);
ZOV_API void cocoa_utils_hidecursor(void);
ZOV_API void cocoa_utils_showcursor(void);
// Counts the changes of the clipboard's owner seen so far.
ZOV_API long cocoa_utils_pasteboardchangenumber(void);

}
