// What watchpoints ask of the Watchpoints window, which lives in the
// toolkit library: the kernel reaches these by weak reference, so programs
// without that library have watchpoints but no window.
#pragma once

extern "C" {

// Makes the window's row, viewer and controller classes, defines the
// window's preference and binds "tapcontroller_show" (once).
void tapwindow_initclass(void);
// Redraws every row of the open window.
void tapwindow_redraw(void);

}
