// The application object's messages about the toolkit, added to the class
// "zov" by a class-registration hook when the toolkit is linked.
#pragma once

#include "zov/types.h"

extern "C" {
/** "setmaxdeferredpaintrects": how many paint rectangles a window keeps apart. */
void zov_set_maxdeferredpaintrects(t_object *x, long n);
/** "enablefontfallback": whether missing glyphs come from the fallback font. */
void zov_set_enablefontfallback(t_object *x, long on);
}
