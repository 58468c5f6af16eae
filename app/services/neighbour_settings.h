// Settings that the web view, the project manager and the editing log keep
// for the preferences. Until those modules exist they are held here (weak:
// a program linking the module takes its definitions).
#pragma once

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
// The editing log's crash recovery: on unless the preference says "Never".
ZOV_API void undomanager_setcrashrecovery(long on);
ZOV_API long undomanager_getcrashrecovery(void);

}
