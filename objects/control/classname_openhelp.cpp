/*
 * Defines the C-linkage function classname_openhelp, which ignores its argument and does nothing.
 */
#include "objects/control/patcher_control.h"

extern "C" {

void classname_openhelp(const char *) {}

}
