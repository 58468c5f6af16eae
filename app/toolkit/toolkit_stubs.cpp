#include "app/toolkit/toolkit_stubs.h"

extern "C" {

void sysmenu_shutdown(void) {}

void sparkle_checkforupdates(void) {}
}
