// Per-thread records of the kernel take the compiler's dynamic model: a
// library that a host opens late (the plug-in library, and the shared kernel
// it brings) then needs no room in the static TLS block glibc sizes at start.
// Linked into a program the linker relaxes each access to its fixed offset
// from the thread pointer, so the program's hot paths make no look-up call.
#pragma once

#define ZOV_LOCAL_TLS
