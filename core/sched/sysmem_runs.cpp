#include "core/sched/sysmem_runs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#include <sys/mman.h>
#endif

namespace {

static_assert(kSysmemRunChunkBytes % kSysmemRunBytes == 0, "a chunk is whole runs");

// A free run starts with the link to the next one.
struct free_run {
    free_run *next;
};

void *map_chunk();

// A run is taken and given once for its whole page of blocks, so one lock
// guards the lot.
std::mutex s_lock;
free_run *s_free = nullptr;
char *s_next = nullptr; // the rest of the newest chunk
char *s_end = nullptr;
sysmem_run_source s_source = map_chunk;

#if defined(__SANITIZE_ADDRESS__)
void *map_chunk()
{
    return std::aligned_alloc(kSysmemRunBytes, kSysmemRunChunkBytes);
}
#else
// A chunk is aligned to the system's large pages and asks to be backed by
// them: a patcher's blocks spread over tens of megabytes, and 4 KB pages
// cost a fault and a translation entry each. The advice may be refused.
constexpr size_t kLargePageBytes = size_t(2) << 20;

void *map_chunk()
{
    void *at = mmap(nullptr, kSysmemRunChunkBytes + kLargePageBytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<uintptr_t>(at);
    uintptr_t aligned = (start + kLargePageBytes - 1) & ~uintptr_t(kLargePageBytes - 1);
    if (aligned > start)
        munmap(at, aligned - start);
    munmap(reinterpret_cast<void *>(aligned + kSysmemRunChunkBytes), start + kLargePageBytes - aligned);
    madvise(reinterpret_cast<void *>(aligned), kSysmemRunChunkBytes, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}
#endif

} // namespace

void *sysmem_run_take()
{
    std::lock_guard<std::mutex> hold(s_lock);
    if (free_run *run = s_free) {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(run, kSysmemRunBytes);
#endif
        s_free = run->next;
        return run;
    }
    if (s_next == s_end) {
        auto *chunk = static_cast<char *>(s_source());
        if (!chunk)
            return nullptr;
        s_next = chunk;
        s_end = chunk + kSysmemRunChunkBytes;
    }
    void *run = s_next;
    s_next += kSysmemRunBytes;
    return run;
}

void sysmem_run_give(void *at)
{
    auto *run = static_cast<free_run *>(at);
#if defined(__SANITIZE_ADDRESS__)
    // Cleared, so that the leak check finds nothing in it to keep alive,
    // and poisoned but for its link (the run's own header, never a
    // block's), so that a use after free is still found and the leak check
    // still follows the list.
    ASAN_UNPOISON_MEMORY_REGION(run, kSysmemRunBytes);
    std::memset(run, 0, kSysmemRunBytes);
#endif
    std::lock_guard<std::mutex> hold(s_lock);
    run->next = s_free;
    s_free = run;
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(run + 1, kSysmemRunBytes - sizeof(free_run));
#endif
}

sysmem_run_source sysmem_run_set_source(sysmem_run_source source)
{
    std::lock_guard<std::mutex> hold(s_lock);
    sysmem_run_source was = s_source;
    s_source = source;
    return was;
}
