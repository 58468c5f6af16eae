#include "core/object/instances/thread_counts.h"

#include <mutex>

namespace zov_thread_counts {

ZOV_LOCAL_TLS constinit thread_local record *t_record = nullptr;

namespace {

// Every record made is kept, in a list of its own, for the sums.
struct listed {
    record rec;
    listed *next_made;
};

std::mutex s_lock;
listed *s_made = nullptr;  // guarded by s_lock
record *s_spare = nullptr; // records of ended threads, counts 0; guarded by s_lock
std::atomic<long> s_late[COUNT_KINDS]; // counts of threads past their record

thread_local bool t_ended = false;

// Made with the thread's record; hands it on when the thread ends, its
// counts moved to the shared counters (a dictionary made on the thread may
// outlive it).
struct detach_at_end {
    ~detach_at_end()
    {
        record *r = t_record;
        t_record = nullptr;
        t_ended = true;
        if (!r)
            return;
        for (int k = 0; k < COUNT_KINDS; ++k)
            if (long left = r->counts[k].exchange(0))
                s_late[k].fetch_add(left);
        std::lock_guard<std::mutex> hold(s_lock);
        r->next = s_spare;
        s_spare = r;
    }
};

thread_local detach_at_end t_detach;

}

record *attach()
{
    if (t_ended)
        return nullptr;
    (void)&t_detach; // made now, so that it runs at the thread's end
    std::lock_guard<std::mutex> hold(s_lock);
    record *r = s_spare;
    if (r) {
        s_spare = r->next;
    } else {
        auto *l = new listed{};
        l->next_made = s_made;
        s_made = l;
        r = &l->rec;
    }
    r->next = nullptr;
    t_record = r;
    return r;
}

void late_add(thread_count_kind kind, long n)
{
    s_late[kind].fetch_add(n);
}

}

long thread_count_sum(thread_count_kind kind)
{
    using namespace zov_thread_counts;
    long sum = s_late[kind].load();
    std::lock_guard<std::mutex> hold(s_lock);
    for (listed *l = s_made; l; l = l->next_made)
        sum += l->rec.counts[kind].load(std::memory_order_relaxed);
    return sum;
}
