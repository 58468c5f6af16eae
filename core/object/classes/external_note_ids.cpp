/*
 * Keeps one process-wide atomic 64-bit counter, starting at 1000, and hands out its address.
 */
#include "zov/external.h"

#include <atomic>
#include <cstdint>

void *zov_note_id_counter(void)
{
    static std::atomic<std::uint64_t> counter{1000};
    return &counter;
}
