// Process-wide counts kept per thread: the frees under way, the
// dictionaries alive and made, the allocator's runs in use. A thread changes only its own counts, with
// plain stores: a locked step on one shared counter waited for every store
// before it to reach the cache, which in the free of a cold document was
// much of the time the short free path took, and in a parse a good part of
// making each dictionary. Reading a count sums the threads'.
#pragma once

#include "core/object/instances/local_tls.h"

#include <atomic>

enum thread_count_kind {
    COUNT_FREES_UNDER_WAY,
    COUNT_DICTIONARIES_ALIVE,
    COUNT_DICTIONARIES_MADE,
    COUNT_RUNS_IN_USE, // the allocator's runs handed out
    COUNT_KINDS
};

namespace zov_thread_counts {

struct record {
    std::atomic<long> counts[COUNT_KINDS] = {};
    record *next = nullptr; // the next spare record, once its thread has ended
};

// The thread's record, null before its first count and once it is ending.
extern ZOV_LOCAL_TLS constinit thread_local record *t_record;

// The thread's record, made (or one of an ended thread taken over) on its
// first count; null once the thread is ending, whose counts then go to
// shared counters.
record *attach();
void late_add(thread_count_kind kind, long n);

}

inline void thread_count_add(thread_count_kind kind, long n)
{
    using namespace zov_thread_counts;
    record *r = t_record;
    if (!r) [[unlikely]]
        r = attach();
    if (r) [[likely]] {
        std::atomic<long> &c = r->counts[kind];
        c.store(c.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    } else {
        late_add(kind, n);
    }
}

// The sum of a count over all threads.
long thread_count_sum(thread_count_kind kind);

inline void freeobject_count_enter()
{
    thread_count_add(COUNT_FREES_UNDER_WAY, 1);
}

inline void freeobject_count_leave()
{
    thread_count_add(COUNT_FREES_UNDER_WAY, -1);
}
