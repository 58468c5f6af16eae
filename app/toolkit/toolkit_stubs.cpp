/*
 * Defines the update check as an empty function, so calling it does nothing.
 */
#include "app/toolkit/toolkit_stubs.h"

extern "C" {

void sparkle_checkforupdates(void) {}
}
