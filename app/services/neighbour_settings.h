// Settings that the web view and the project manager keep for the
// preferences. Until those modules exist they are held here (weak: a
// program linking the module takes its definitions). The editing log's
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
// The default folders for new projects and (flag non-zero) device
// projects, as path names of at most 2,048 bytes.
ZOV_API void project_getdefaultpotentialpath(char *path, long device);
ZOV_API void project_setdefaultpotentialpath(const char *path, long device);

}
