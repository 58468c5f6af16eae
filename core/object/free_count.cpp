#include "core/object/free_count.h"

#include <mutex>

namespace zov_free_count {

ZOV_LOCAL_TLS constinit thread_local record *t_record = nullptr;

namespace {

std::mutex s_lock;
record *s_spare = nullptr;   // records of ended threads, count 0; guarded by s_lock
std::atomic<long> s_late{0};  // frees counted after their thread's record went

thread_local bool t_ended = false;

// Made with the thread's record; hands it back when the thread ends. A free
// under way then (none should be) keeps counting, in the shared counter.
struct detach_at_end {
    ~detach_at_end()
    {
        record *r = t_record;
        t_record = nullptr;
        t_ended = true;
        if (!r)
            return;
        long left = r->count.exchange(0);
        if (left)
            s_late.fetch_add(left);
        std::lock_guard<std::mutex> hold(s_lock);
        r->next = s_spare;
        s_spare = r;
    }
};

thread_local detach_at_end t_detach;

// Every record made, spare ones too, is kept in a list of its own.
struct listed {
    record rec;
    listed *next_made;
};
listed *s_made = nullptr; // guarded by s_lock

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

void late_add(long n)
{
    s_late.fetch_add(n);
}

}

long freeobject_count()
{
    using namespace zov_free_count;
    long sum = s_late.load();
    std::lock_guard<std::mutex> hold(s_lock);
    for (listed *l = s_made; l; l = l->next_made)
        sum += l->rec.count.load(std::memory_order_relaxed);
    return sum;
}
