// The help overlay's drawing half: the balloon box ("helpoverui" in "box"),
// which only paints, and the measure of a description in the balloon's
// text area. Main thread.
#pragma once

#include "zov/types.h"

extern "C" {

/** Registers "helpoverui" in "box" once. */
ZOV_API void helpoverui_initclass(void);
/** The lines the text takes in the system font at size 12, laid out 183
    wide (left and top), and the height of one line. */
ZOV_API void helpoverui_measure(const char *text, long *lines, double *lineheight);

}
