// Kernel-internal aliases of exported variables. The kernel is position
// independent, so its code reads an exported variable through the
// variable's GOT entry first; through a hidden alias the read is one
// PC-relative load. Used for the switches the hot paths read every time.
//
//   defining file:  extern "C" { T name_direct ZOV_DIRECT_ALIAS(name); }
//   header:         extern "C" { extern ZOV_DIRECT T name_direct; }
#pragma once

#define ZOV_DIRECT __attribute__((visibility("hidden")))
#define ZOV_DIRECT_ALIAS(target) __attribute__((visibility("hidden"), alias(#target)))

// Kernel-internal tables that the hot paths read: hidden where the kernel is
// part of the program, visible from a shared kernel, whose tests read them.
#if defined(ZOV_SHARED_LIBS)
#define ZOV_KERNEL_TABLE
#else
#define ZOV_KERNEL_TABLE __attribute__((visibility("hidden")))
#endif
