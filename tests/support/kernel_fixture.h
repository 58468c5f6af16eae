// Starts the kernel once per test program.
#pragma once

namespace zov_test {
void kernel_init();
// Starts the kernel once per test program in the editor mode (first call
// only; use it instead of kernel_init).
void kernel_init_editor();
}
