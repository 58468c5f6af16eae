// Per-thread records of the kernel sit at fixed offsets from the thread
// pointer: one instruction per access on the hot paths instead of a table
// look-up. Linked into the program, the offset is known when it is linked;
// as a shared library the program loads at start (never with dlopen), the
// loader fixes it once.
#pragma once

#if defined(ZOV_SHARED_LIBS)
#define ZOV_LOCAL_TLS __attribute__((tls_model("initial-exec")))
#else
#define ZOV_LOCAL_TLS __attribute__((tls_model("local-exec")))
#endif
