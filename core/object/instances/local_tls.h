// Per-thread records of the kernel sit at fixed offsets from the thread
// pointer: one instruction per access on the hot paths instead of a table
// look-up. Linked into the program, the linker turns the access into the
// known offset; in a shared library (the kernel of a test tree, the plug-in
// library) the loader fixes it once, from the static block it keeps for
// libraries: a host loading the plug-in library needs room for it there.
#pragma once

#define ZOV_LOCAL_TLS __attribute__((tls_model("initial-exec")))
