#include "core/sched/system/sysmem_runs.h"

#include "core/object/instances/thread_counts.h"

#include <atomic>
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

// A free run starts with the link to the next one; the first run of a
// batch on the shared list also holds the next batch and its batch's
// length.
struct free_run {
    free_run *next;
    free_run *next_batch;
    size_t count;
};

void *map_chunk();

// The shared runs are moved a batch at a time, so one lock guards the lot
// and is taken once a batch, never per run or block.
std::mutex s_lock;
free_run *s_batches = nullptr;
char *s_next = nullptr; // the rest of the newest chunk
char *s_end = nullptr;
sysmem_run_source s_source = map_chunk;
std::atomic<long> s_cut{0}; // runs cut from chunks, changed under s_lock

// Each thread keeps a few runs of its own, given and taken without the
// lock: a big document freed and made again passes tens of thousands of
// runs through here.
constexpr size_t kStockRuns = 32;

struct run_stock {
    free_run *head; // runs given back on this thread, newest first
    size_t count;
    char *next; // runs cut from a chunk for this thread, not yet taken
    char *end;
    bool started; // the flush at the thread's end is set up
    bool closed;  // the thread is ending: runs go straight to the shared list
};

constinit thread_local run_stock t_runs{};

// Under the lock: a list of runs made one batch on the shared list.
void push_batch(free_run *head, size_t count)
{
    head->next_batch = s_batches;
    head->count = count;
    s_batches = head;
}

// Made at a thread's first run; gives its runs to the shared list at its
// end, cut but untaken ones included.
struct run_stock_flush {
    ~run_stock_flush()
    {
        run_stock &stock = t_runs;
        stock.closed = true;
        std::lock_guard<std::mutex> hold(s_lock);
        for (; stock.next != stock.end; stock.next += kSysmemRunBytes) {
            auto *run = reinterpret_cast<free_run *>(stock.next);
            run->next = stock.head;
            stock.head = run;
            ++stock.count;
        }
        if (stock.head)
            push_batch(stock.head, stock.count);
        stock.head = nullptr;
        stock.count = 0;
    }
};

thread_local run_stock_flush t_runs_flush;

// Whether the thread may keep runs; sets up the flush at its first run.
bool stock_open(run_stock &stock)
{
    if (!stock.started) {
        stock.started = true;
        (void)&t_runs_flush; // made now, so that it runs at the thread's end
    }
    return !stock.closed;
}

// The next free run is handed out at a later take and its blocks soon
// after: its lines are asked for now, so that its first blocks do not wait
// on memory a line at a time (a freed run has long left the caches).
// Always inlined: out of line, the compiler finds a function of prefetches
// alone to have no effect and drops the calls to it.
[[gnu::always_inline]] inline void prefetch_run(const free_run *run)
{
    if (!run)
        return;
    const char *at = reinterpret_cast<const char *>(run);
    for (size_t line = 0; line < kSysmemRunBytes; line += 64)
        __builtin_prefetch(at + line, 1, 3);
}

// A run leaving a list for its taker.
void *handed_out(free_run *run)
{
    thread_count_add(COUNT_RUNS_IN_USE, 1);
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(run, kSysmemRunBytes);
#endif
    return run;
}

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

#if defined(ZOV_SYSMEM_ONE_BLOCK_RUNS)
bool sysmem_uncached()
{
    static const bool uncached = std::getenv("ZOV_SYSMEM_NO_CACHE") != nullptr;
    return uncached;
}
#endif

void *sysmem_run_take()
{
    if (sysmem_uncached()) {
        thread_count_add(COUNT_RUNS_IN_USE, 1);
        return std::aligned_alloc(kSysmemRunBytes, kSysmemRunBytes);
    }
    run_stock &stock = t_runs;
    if (free_run *run = stock.head) {
        stock.head = run->next;
        --stock.count;
        prefetch_run(stock.head);
        return handed_out(run);
    }
    if (stock.next != stock.end) {
        void *run = stock.next;
        stock.next += kSysmemRunBytes;
        thread_count_add(COUNT_RUNS_IN_USE, 1);
        return run;
    }
    bool keep = stock_open(stock);
    std::lock_guard<std::mutex> hold(s_lock);
    if (free_run *batch = s_batches) {
        s_batches = batch->next_batch;
        if (keep) {
            stock.head = batch->next;
            stock.count = batch->count - 1;
            prefetch_run(stock.head);
        } else if (batch->next) {
            push_batch(batch->next, batch->count - 1);
        }
        return handed_out(batch);
    }
    if (s_next == s_end) {
        auto *chunk = static_cast<char *>(s_source());
        if (!chunk)
            return nullptr;
        s_next = chunk;
        s_end = chunk + kSysmemRunChunkBytes;
    }
    char *run = s_next;
    size_t cut = keep ? kStockRuns : 1;
    size_t left = static_cast<size_t>(s_end - s_next) / kSysmemRunBytes;
    const size_t taken = cut < left ? cut : left;
    s_next += taken * kSysmemRunBytes;
    s_cut.store(s_cut.load(std::memory_order_relaxed) + static_cast<long>(taken), std::memory_order_relaxed);
    if (keep) {
        stock.next = run + kSysmemRunBytes;
        stock.end = s_next;
    }
    thread_count_add(COUNT_RUNS_IN_USE, 1);
    return run;
}

void sysmem_run_give(void *at)
{
    thread_count_add(COUNT_RUNS_IN_USE, -1);
    if (sysmem_uncached()) {
        std::free(at);
        return;
    }
    auto *run = static_cast<free_run *>(at);
#if defined(__SANITIZE_ADDRESS__)
    // Cleared, so that the leak check finds nothing in it to keep alive,
    // and poisoned but for its link (the run's own header, never a
    // block's), so that a use after free is still found and the leak check
    // still follows the list.
    ASAN_UNPOISON_MEMORY_REGION(run, kSysmemRunBytes);
    std::memset(run, 0, kSysmemRunBytes);
#endif
    run_stock &stock = t_runs;
    bool keep = stock_open(stock);
    if (!keep || stock.count == kStockRuns) {
        // A full stock goes to the shared list as one batch and this run
        // starts the next; an ending thread's run goes there alone.
        std::lock_guard<std::mutex> hold(s_lock);
        if (keep) {
            push_batch(stock.head, stock.count);
            stock.head = nullptr;
            stock.count = 0;
        } else {
            run->next = nullptr;
            push_batch(run, 1);
        }
    }
    if (keep) {
        run->next = stock.head;
        stock.head = run;
        ++stock.count;
    }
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

long sysmem_runs_in_use()
{
    return thread_count_sum(COUNT_RUNS_IN_USE);
}

long sysmem_runs_cut()
{
    return s_cut.load(std::memory_order_relaxed);
}
