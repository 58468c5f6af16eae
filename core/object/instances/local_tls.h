// Per-thread records of the kernel sit at fixed offsets from the thread
// pointer: one instruction per access on the hot paths instead of a table
// look-up. Linked into the program, the linker turns the access into the
// known offset; in a shared library (the kernel of a test tree, the plug-in
// library) the loader fixes it once, in the static block glibc keeps for
// libraries opened late. That block is small: a large per-thread table goes
// behind one such pointer instead (thread_room.h).
#pragma once

#define ZOV_LOCAL_TLS __attribute__((tls_model("initial-exec")))
