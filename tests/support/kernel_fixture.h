// Starts the kernel once per test program.
#pragma once

namespace zov_test {
void kernel_init();
}
