// Queue elements, the main-thread queue and the idle queue.
#include "core/sched/timing/qelem.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <atomic>
#include <mutex>

extern "C" {
// Keeps callbacks in linked queues where an element waits at most once. The same helpers serve
// both queues, taking the stub and the tail pointer as arguments. Setting an element links it and,
// if the main-thread queue was empty, triggers its servicing; qelem_takehead detaches elements one
// at a time. qelem_new does the one-time setup of the class and of the main queue's pointers, so
// it comes before any other use of an element. The set flag does not tell which queue holds an
// element, so it must be unset through the same family of calls that queued it.
t_systhread_mutex g_qelem_critical = nullptr;
t_qelem *g_sched_qstub = nullptr;
t_qelem *g_sched_lastq = nullptr;
}

namespace {

// The stubs stand in for the element before the head: their next field is
// the head of their queue.
t_qelem s_qstub{};
t_qelem s_idlestub{};
t_qelem *s_idlelastq = &s_idlestub;

t_class *s_qelem_class = nullptr;
std::once_flag s_qelem_once;
std::atomic<method> s_defer_free{nullptr};

void qelem_setup()
{
    s_qstub.q_next = nullptr;
    g_sched_qstub = &s_qstub;
    g_sched_lastq = &s_qstub;
    t_class *c = class_new("qelem", nullptr, fn_cast<method>(qelem_unset), sizeof(t_qelem), nullptr, 0);
    if (c)
        c->c_small = 1;
    s_qelem_class = c;
    gensym("qelem_setowner")->s_thing = reinterpret_cast<void *>(qelem_setowner);
}

bool embedded()
{
    return zov_target_flags_get() & ZOV_TARGET_PLUGIN;
}

bool queue_empty(const t_qelem *stub)
{
    return !stub->q_next;
}

void append(t_qelem *q, t_qelem *&last)
{
    q->q_next = nullptr;
    last->q_next = q;
    last = q;
}

// Unlinks a queued element; false when it is not in the queue.
bool unlink(t_qelem *q, t_qelem *stub, t_qelem *&last)
{
    // The search starts at the stub, so the head needs no case of its own. When the only element
    // goes, prev is the stub and the tail returns to it, which is the empty state append relies
    // on.
    for (t_qelem *prev = stub; prev->q_next; prev = prev->q_next) {
        if (prev->q_next != q)
            continue;
        prev->q_next = q->q_next;
        if (last == q)
            last = prev;
        q->q_next = nullptr;
        return true;
    }
    return false;
}

void push_front(t_qelem *q, t_qelem *stub, t_qelem *&last)
{
    q->q_next = stub->q_next;
    stub->q_next = q;
    if (last == stub)
        last = q;
}

void set_on(t_qelem *q, t_qelem *stub, t_qelem *&last, bool trigger)
{
    if (!q)
        return;
    qelem_lock();
    // Read under the lock, before the element is added: only the step from empty to non-empty
    // triggers servicing. An element that is already set keeps its place and is not linked twice.
    bool was_empty = queue_empty(stub);
    if (!q->q_set) {
        q->q_set = 1;
        append(q, last);
    }
    qelem_unlock();
    if (trigger && was_empty)
        sched_triggerscheddequeue();
}

void front_on(t_qelem *q, t_qelem *stub, t_qelem *&last, bool trigger)
{
    if (!q)
        return;
    qelem_lock();
    bool was_empty = queue_empty(stub);
    // An element already waiting is taken out first, so this moves it to the front instead of
    // linking it a second time.
    if (q->q_set)
        unlink(q, stub, last);
    q->q_set = 1;
    push_front(q, stub, last);
    qelem_unlock();
    if (trigger && was_empty)
        sched_triggerscheddequeue();
}

void unset_on(t_qelem *q, t_qelem *stub, t_qelem *&last)
{
    if (!q)
        return;
    qelem_lock();
    if (q->q_set) {
        q->q_set = 0;
        unlink(q, stub, last);
    }
    qelem_unlock();
}

bool is_defer_record(void *arg, method defer_free)
{
    if (!defer_free || !object_valid(arg))
        return false;
    t_class *c = object_class(arg);
    return c && c->c_freefun == defer_free;
}

} // namespace

void qelem_lock()
{
    systhread_mutex_newlock(&g_qelem_critical, SYSTHREAD_MUTEX_NORMAL);
}

void qelem_unlock()
{
    systhread_mutex_unlock(g_qelem_critical);
}

long qelem_countqueue(long limit)
{
    long n = 0;
    for (t_qelem *q = s_qstub.q_next; q && n < limit; q = q->q_next)
        ++n;
    return n;
}

t_qelem *qelem_takehead(bool idle)
{
    t_qelem *stub = idle ? &s_idlestub : &s_qstub;
    t_qelem *&last = idle ? s_idlelastq : g_sched_lastq;
    t_qelem *q = stub->q_next;
    if (!q)
        return nullptr;
    // With the flag cleared on detaching, a qelem_set from here on queues the element again, even
    // from within its own function.
    q->q_set = 0;
    stub->q_next = q->q_next;
    if (last == q)
        last = stub;
    q->q_next = nullptr;
    return q;
}

// For callers that already hold the qelem lock, where qelem_unset would try to take it again. It
// covers the main-thread queue only.
void qelem_unset_locked(t_qelem *q)
{
    if (q && q->q_set) {
        q->q_set = 0;
        unlink(q, &s_qstub, g_sched_lastq);
    }
}

void qelem_purgeowner(t_object *owner)
{
    if (!owner || !g_sched_qstub)
        return;
    method defer_free = s_defer_free.load(std::memory_order_acquire);
    // Records are released after the lock is dropped: freeing one frees its
    // qelem, which takes the lock again.
    t_qelem *records = nullptr;
    qelem_lock();
    // After a removal prev stays where it is, so the neighbour that moved up is tested next and
    // runs of elements with the same owner all go in one pass.
    for (t_qelem *prev = &s_qstub; prev->q_next;) {
        t_qelem *q = prev->q_next;
        if (q->q_owner != owner) {
            prev = q;
            continue;
        }
        prev->q_next = q->q_next;
        if (g_sched_lastq == q)
            g_sched_lastq = prev;
        q->q_set = 0;
        q->q_next = nullptr;
        if (is_defer_record(q->q_arg, defer_free)) {
            // Once unlinked, the element's own next field is free to chain the records, so no
            // memory is allocated under the lock.
            q->q_next = records;
            records = q;
        }
    }
    qelem_unlock();
    while (records) {
        t_qelem *q = records;
        records = q->q_next;
        q->q_next = nullptr;
        object_free(q->q_arg);
    }
}

void qelem_setdeferfree(method defer_free)
{
    s_defer_free.store(defer_free, std::memory_order_release);
}

extern "C" {

t_qelem *qelem_new(void *arg, method fn)
{
    std::call_once(s_qelem_once, qelem_setup);
    auto *q = static_cast<t_qelem *>(object_alloc(s_qelem_class));
    if (!q)
        return nullptr;
    q->q_next = nullptr;
    q->q_arg = arg;
    q->q_fn = fn;
    q->q_set = 0;
    q->q_owner = nullptr;
    return q;
}

void qelem_set(t_qelem *q)
{
    set_on(q, &s_qstub, g_sched_lastq, true);
}

void qelem_front(t_qelem *q)
{
    front_on(q, &s_qstub, g_sched_lastq, true);
}

void qelem_unset(t_qelem *q)
{
    unset_on(q, &s_qstub, g_sched_lastq);
}

// The class's free method unsets it.
void qelem_free(t_qelem *q)
{
    if (q)
        object_free(q);
}

void qelem_setowner(t_qelem *q, t_object *owner)
{
    if (!q)
        return;
    q->q_owner = owner;
    if (owner)
        if (t_obex_record *rec = object_obex_record_enforce(owner))
            std::atomic_ref<t_ptr_uint>(rec->flags).fetch_or(OBEX_FLAG_PURGEQELEMS);
}

// Idle elements do not trigger servicing. Outside a host there is no separate idle queue in use,
// and the call is the same as qelem_set.
void qelem_idleset(t_qelem *q)
{
    if (embedded())
        set_on(q, &s_idlestub, s_idlelastq, false);
    else
        qelem_set(q);
}

void qelem_idlefront(t_qelem *q)
{
    if (embedded())
        front_on(q, &s_idlestub, s_idlelastq, false);
    else
        qelem_front(q);
}

void qelem_idleunset(t_qelem *q)
{
    if (embedded())
        unset_on(q, &s_idlestub, s_idlelastq);
    else
        qelem_unset(q);
}

void qelem_idlefree(t_qelem *q)
{
    if (!q)
        return;
    // The class's free method searches the main-thread queue only, so an idle element must be
    // unlinked here or the idle queue would keep a pointer to freed memory.
    if (embedded())
        qelem_idleunset(q);
    object_free(q);
}

}
