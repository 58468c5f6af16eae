/*
 * Defines browsercategories_startup as a call that does nothing.
 */
#include "app/interface/neighbour_stubs.h"

extern "C" {

void browsercategories_startup(void) {}
}
