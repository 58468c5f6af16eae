// The bytes the process holds on its heap now, to show that work leaves
// nothing behind: the sanitizer's count of live blocks in the sanitizer
// build (the kernel's small-block runs come from it there), else the C
// library's count of bytes in use, mapped blocks included.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; GCC installs no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#else
#include <malloc.h>
#endif

namespace zov_test {

inline size_t live_heap_bytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large blocks are mapped on their own and counted apart.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}
