// Settings that the web view keeps for the preferences. Until it exists
// they are held here (weak: a program linking the module takes its
// definitions). The default project folders are the project module's. The editing log's
// crash recovery is the kernel's (zov/jpatchercontroller.h).
#pragma once

#include "zov/jpatchercontroller.h"
#include "zov/types.h"

extern "C" {

// The web views' remote-debugging port, taken when the browser starts.
ZOV_API long cweb_getremotedebuggingport(void);
ZOV_API void cweb_setremotedebuggingport(long port);
// The proxy address of the web view's proxy file, cut to the buffer; empty
// while no web view is built.
ZOV_API void cweb_getproxyurlfromfile(char *buffer, long size);

}
