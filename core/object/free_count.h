// The number of freeobject calls under way in the process, kept per thread.
// A free changes only its own thread's count, with a plain store: a locked
// step on one shared counter at every free waited for each store before it
// to reach the cache, which in the free of a cold document was much of the
// time the free took. Reading the number sums the threads' counts.
#pragma once

#include "core/object/local_tls.h"

#include <atomic>

namespace zov_free_count {

struct record {
    std::atomic<long> count{0};
    record *next = nullptr; // the next spare record, once its thread has ended
};

// The thread's record, null before its first free and once it is ending.
extern ZOV_LOCAL_TLS constinit thread_local record *t_record;

// The thread's record, made (or one of an ended thread taken over) on its
// first free; null once the thread is ending, whose frees then count in a
// shared counter.
record *attach();
void late_add(long n);

}

inline void freeobject_count_enter()
{
    using namespace zov_free_count;
    record *r = t_record;
    if (!r) [[unlikely]]
        r = attach();
    if (r) [[likely]]
        r->count.store(r->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    else
        late_add(1);
}

// Pairs with the enter before it on the same thread.
inline void freeobject_count_leave()
{
    using namespace zov_free_count;
    if (record *r = t_record) [[likely]]
        r->count.store(r->count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    else
        late_add(-1);
}

// The number of freeobject calls under way on all threads.
long freeobject_count();
