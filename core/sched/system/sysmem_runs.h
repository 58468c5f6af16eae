// The 4 KB runs that small memory blocks are carved from.
#pragma once

#include <cstddef>

// A run's size and alignment: a block finds its run by its address.
constexpr size_t kSysmemRunBytes = 4096;

// Runs come from chunks mapped from the system, each cut into runs in
// address order; a run given back waits for the next take, and freed runs
// are kept for reuse, never unmapped. Each thread keeps a few dozen runs
// of its own (given back and cut ahead), passed to and from the shared
// list a batch at a time, and leaves them there when it ends. Under the address
// sanitizer a chunk is one run taken from the sanitizer's own allocator,
// so that its leak check still sees every run and what a live run points
// at.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSysmemRunChunkBytes = kSysmemRunBytes;
#else
constexpr size_t kSysmemRunChunkBytes = size_t(32) << 20;
#endif

// The fuzz build's replay switch (ZOV_SYSMEM_NO_CACHE set): no block or
// run is kept for reuse, so that the leak check's stack for a lost block is
// the allocation that made it, not the first one that used its memory.
#if defined(ZOV_SYSMEM_ONE_BLOCK_RUNS)
bool sysmem_uncached();
#else
constexpr bool sysmem_uncached()
{
    return false;
}
#endif

// A free run (a freed one first), or null when the system has no memory.
// Any thread may take and give runs.
void *sysmem_run_take();

// A run whose blocks are all back, for a later take.
void sysmem_run_give(void *run);

// Where new chunks come from: kSysmemRunChunkBytes at a time, aligned to
// kSysmemRunBytes, or null. Tests put a failing source in to see the
// system run out; returns the source it replaces.
using sysmem_run_source = void *(*)();
sysmem_run_source sysmem_run_set_source(sysmem_run_source source);

// What the runs come to, for measuring the kernel's memory: the runs handed
// out and not given back (a run holds blocks in use or waiting in a
// thread's cache), and the runs ever cut from chunks (what the process
// holds for them, since runs are never given back to the system).
long sysmem_runs_in_use();
long sysmem_runs_cut();
