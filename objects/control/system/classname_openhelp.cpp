/*
 * Defines one C-linkage handler that ignores its argument and does nothing.
 */
#include "objects/control/system/patcher_control.h"

extern "C" {

void classname_openhelp(const char *) {}

}
