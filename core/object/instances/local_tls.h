// The kernel is linked into programs only, never into a shared library, so
// its per-thread records sit at fixed offsets from the thread pointer: one
// instruction per access on the hot paths instead of a table look-up.
#pragma once

#define ZOV_LOCAL_TLS __attribute__((tls_model("local-exec")))
