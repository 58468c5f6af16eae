// Starts the kernel once per test program.
#pragma once

namespace zov_test {
// The first call decides the target flags (runtime mode by default).
void kernel_init(long flags = 0x06);
// Starts the kernel in the editor mode (first call only; use it instead of
// kernel_init).
void kernel_init_editor();
}
