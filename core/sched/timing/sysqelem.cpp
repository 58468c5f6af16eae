// The display-rate queue: "sysqelem" elements in the order they were set,
// served on the main thread at the screen refresh rate.
#include "core/sched/timing/sysqelem.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/scheduler.h"
#include "zov/class.h"
#include "zov/eventcontext.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <atomic>
#include <mutex>

namespace {

struct sysqelem {
    t_object s_ob;
    void *s_unused1;  // kept from the constructor, never read
    void *s_unused2;
    method s_fn;      // fn(arg, element)
    void *s_arg;
    char s_set;
};

using element_fn = void (*)(void *, void *);

constexpr long kDefaultThrottle = 1000;

t_class *s_sysqelem_class = nullptr;
std::once_flag s_sysqelem_once;
// The elements in the order they were set; items are never freed by it.
linklist *s_queue = nullptr;
// Guards the set flags together with list membership; recursive, so that
// an element may be set again from code that holds it.
t_systhread_mutex s_queue_lock = nullptr;
std::atomic<long> s_throttle{kDefaultThrottle};
std::atomic<void (*)()> s_trigger{nullptr};

t_systhread_mutex queue_lock()
{
    return s_queue_lock ? s_queue_lock : scheduler_get_timer_critical(nullptr);
}

void lock()
{
    systhread_mutex_lock(queue_lock());
}

void unlock()
{
    systhread_mutex_unlock(queue_lock());
}

void trigger()
{
    if (auto fn = s_trigger.load(std::memory_order_acquire))
        fn();
}

// Holding the lock: takes a set element off the list.
bool take_locked(sysqelem *e)
{
    if (!e->s_set || linklist_chuckobject(s_queue, e) != 0)
        return false;
    e->s_set = 0;
    return true;
}

void initclass()
{
    t_class *c = class_new("sysqelem", fn_cast<method>(sysqelem_new),
                           fn_cast<method>(sysqelem_unset), sizeof(sysqelem), nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(sysqelem_set), "set", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sysqelem_unset), "unset", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_queue = linklist_new();
    if (s_queue)
        linklist_flags(s_queue, CONTAINER_FLAG_REF);
    systhread_mutex_new(&s_queue_lock, SYSTHREAD_MUTEX_RECURSIVE);
    s_sysqelem_class = c;
}

} // namespace

t_class *sysqelem_class()
{
    return s_sysqelem_class;
}

long sysqelem_count()
{
    return s_queue ? static_cast<long>(linklist_getsize(s_queue)) : 0;
}

extern "C" {

void sysqelem_initclass(void)
{
    std::call_once(s_sysqelem_once, initclass);
}

void *sysqelem_new(void *arg, method fn, void *unused1, void *unused2)
{
    auto *e = static_cast<sysqelem *>(object_alloc(s_sysqelem_class));
    if (!e)
        return nullptr;
    e->s_unused1 = unused1;
    e->s_unused2 = unused2;
    e->s_fn = fn;
    e->s_arg = arg;
    e->s_set = 0;
    return e;
}

void sysqelem_set(void *element)
{
    auto *e = static_cast<sysqelem *>(element);
    if (!e || !s_queue)
        return;
    bool was_empty = false;
    lock();
    if (!e->s_set) {
        e->s_set = 1;
        was_empty = linklist_getsize(s_queue) == 0;
        linklist_append(s_queue, e);
    }
    unlock();
    if (was_empty)
        trigger();
}

long sysqelem_unset(void *element)
{
    auto *e = static_cast<sysqelem *>(element);
    if (!e || !s_queue)
        return 0;
    lock();
    bool removed = take_locked(e);
    unlock();
    return removed ? 1 : 0;
}

void sysqelem_dequeue(void)
{
    sched_raiseserialno();
    if (!s_queue)
        return;
    long n = static_cast<long>(linklist_getsize(s_queue));
    if (long throttle = s_throttle.load(std::memory_order_relaxed); throttle < n)
        n = throttle;
    for (long i = 0; i < n; ++i) {
        auto *e = static_cast<sysqelem *>(linklist_getindex(s_queue, 0));
        if (!e)
            return;
        lock();
        bool removed = take_locked(e);
        unlock();
        if (!removed)
            continue;
        if (!e->s_fn)
            continue;
        // The callback may free the element (deferred messages do).
        eventcontext_begin(EVENTCONTEXT_CLASS_SYSQUEUE, 0, 0, static_cast<t_object *>(e->s_arg));
        fn_cast<element_fn>(e->s_fn)(e->s_arg, e);
        eventcontext_end();
    }
    if (linklist_getsize(s_queue) > 0)
        trigger();
}

void sysqelem_setthrottle(long throttle, long *old)
{
    if (old)
        *old = s_throttle.load(std::memory_order_relaxed);
    if (throttle != -1)
        s_throttle.store(throttle, std::memory_order_relaxed);
}

void sysqelem_set_triggersysqelemdequeuemethod(void (*fn)(void))
{
    s_trigger.store(fn, std::memory_order_release);
}

}
