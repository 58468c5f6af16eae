// Clocks: insertion into the time-sorted list of their effective scheduler,
// removal, firing and main-thread firing.
#include "core/sched/timing/clock.h"

#include "core/sched/timing/clock_poll.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/object/instances/obex.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/scheduler.h"
#include "core/sched/system/systhread.h"
#include "core/sched/timing/systimer.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <atomic>
#include <mutex>

namespace {

t_class *s_clock_class = nullptr;
std::once_flag s_clock_once;

void clock_free(t_clock *c)
{
    clock_unset(c);
    if (t_qelem *q = c->c_qelem) {
        c->c_qelem = nullptr;
        qelem_free(q);
    }
}

void clock_setup()
{
    t_class *c = class_new("clock", nullptr, fn_cast<method>(clock_free), sizeof(t_clock), nullptr, 0);
    if (c)
        c->c_small = 1;
    s_clock_class = c;
    gensym("clock_setowner")->s_thing = reinterpret_cast<void *>(clock_setowner);
}

// The list that holds the clock (caller holds its mutex); false when the
// clock is not in it.
bool unlink_from(t_clock *c, t_clock **list)
{
    for (t_clock **link = list; *link; link = &(*link)->c_next) {
        if (*link == c) {
            *link = c->c_next;
            c->c_next = nullptr;
            return true;
        }
    }
    return false;
}

void unset_qelem(t_clock *c)
{
    if (c->c_qelem)
        qelem_unset(c->c_qelem);
}

// Out of line, so that a re-arm from the poll saves no registers for it.
[[gnu::noinline]] void insert_locking(t_clock *c, t_object *e, double time, double offset)
{
    t_systhread_mutex mutex = scheduler_listmutex(e);
    t_clock **list = scheduler_ownlist(e);
    if (!mutex)
        return;
    systhread_mutex_lock_known(mutex);
    clock_settle_locked(list);
    clock_insert_locked(c, e, list, time, offset);
    systhread_mutex_unlock_known(mutex);
}

// Insertion into the list of E, the clock's effective scheduler.
[[gnu::always_inline]] inline void insert_into(t_clock *c, t_object *e, double time, double offset)
{
    if (time + offset >= kClockNever)
        return;
    if (c == t_clock_firing && e == g_global_scheduler && !c->c_list) {
        // Re-armed from its own callback: the poll's next look at the list
        // inserts it.
        t_clock_firing = nullptr;
        if (!g_clock_pending.clock.load(std::memory_order_acquire)) {
            g_clock_pending.time = time;
            g_clock_pending.offset = offset;
            g_clock_pending.clock.store(c, std::memory_order_release);
            return;
        }
    }
    insert_locking(c, e, time, offset);
}

// The delay calls for a clock with a scheduler: inside audio processing the
// delay counts from the audio time. The effective scheduler is found once,
// for the reading and the insertion.
[[gnu::noinline]] void insert_delayed_rest(t_clock *c, double delay, double offset)
{
    t_object *sched = c->c_scheduler;
    t_object *e = scheduler_effective(sched);
    double base = systhread_inaudioperform_inline() ? scheduler_record(e)->s_audiotime : scheduler_readtime_in(sched, e);
    insert_into(c, e, base + delay, offset);
}

// insert_delayed_rest for the commonest delay, a clock of the global
// scheduler re-armed by its own callback in the main thread's poll: the
// logical time, read and inserted without a call, so without a frame.
// Anything else goes the whole way.
[[gnu::always_inline]] inline void insert_delayed(t_clock *c, double delay, double offset)
{
    t_object *sched = c->c_scheduler;
    t_object *g = g_global_scheduler;
    t_scheduler *s = scheduler_record(sched);
    if (sched == g && c == t_clock_firing && !c->c_list && !systhread_inaudioperform_inline() &&
        !(zov_target_flags_inline() & ZOV_TARGET_ZFD) && !sched_isoverdrive() && scheduler_allchained() &&
        sched_ispolling() && t_mainepoch == g_systhread_mainepoch.load(std::memory_order_acquire) && t_ismain &&
        !g_clock_pending.clock.load(std::memory_order_acquire)) {
        const double time = s->s_time + delay;
        if (time + offset >= kClockNever)
            return;
        t_clock_firing = nullptr;
        g_clock_pending.time = time;
        g_clock_pending.offset = offset;
        g_clock_pending.clock.store(c, std::memory_order_release);
        return;
    }
    insert_delayed_rest(c, delay, offset);
}

} // namespace

void clock_settle(t_clock **list)
{
    clock_settle_locked(list);
}

bool clock_haspending()
{
    return g_clock_pending.clock.load(std::memory_order_relaxed) != nullptr;
}

t_class *clock_class()
{
    std::call_once(s_clock_once, clock_setup);
    return s_clock_class;
}

t_clock *clock_unlinkhead(t_clock **list)
{
    t_clock *c = *list;
    if (!c)
        return nullptr;
    *list = c->c_next;
    c->c_next = nullptr;
    c->c_list = nullptr;
    return c;
}

// An emptied list leaves no clock that still answers it is set.
void clock_droplist(t_clock **list)
{
    while (t_clock *c = clock_unlinkhead(list))
        unset_qelem(c);
}

void clock_fire(t_clock *c)
{
    clock_fire_inline(c);
}

void clock_detach(t_clock *c)
{
    unlink_from(c, c->c_list);
    c->c_list = nullptr;
    unset_qelem(c);
}

clock_pending g_clock_pending;
ZOV_LOCAL_TLS constinit thread_local t_clock *t_clock_firing = nullptr;

extern "C" {

t_clock *clock_new(void *owner, method fn)
{
    return clock_new_withscheduler(owner, fn, scheduler_fromobject(static_cast<t_object *>(owner)));
}

t_clock *clock_new_withscheduler(void *owner, method fn, t_object *scheduler)
{
    auto *c = static_cast<t_clock *>(object_alloc(clock_class()));
    if (!c)
        return nullptr;
    c->c_next = nullptr;
    c->c_owner = owner;
    c->c_fn = fn;
    c->c_list = nullptr;
    c->c_time = 0;
    c->c_nominal = 0;
    c->c_scheduler = scheduler;
    c->c_purgeowner = nullptr;
    c->c_qelem = nullptr;
    if (object_valid(owner)) {
        if (t_obex_record *rec = object_obex_record_enforce(owner))
            std::atomic_ref<t_ptr_uint>(rec->flags).fetch_or(OBEX_FLAG_PURGECLOCKS);
        c->c_purgeowner = static_cast<t_object *>(owner);
    }
    return c;
}

void clock_insert2(t_clock *c, double time, double offset)
{
    if (!c)
        return;
    if (t_object *e = scheduler_effective(c->c_scheduler))
        insert_into(c, e, time, offset);
}

void clock_set(t_clock *c, long time)
{
    clock_insert2(c, static_cast<double>(time), 0.0);
}

void clock_fset(t_clock *c, double time)
{
    clock_insert2(c, time, 0.0);
}

void clock_fset2(t_clock *c, double time, double offset)
{
    clock_insert2(c, time, offset);
}

long clock_delay(t_clock *c, long delay)
{
    if (delay < 0)
        delay = 0;
    if (!c || !c->c_scheduler)
        return delay;
    insert_delayed(c, static_cast<double>(delay), 0.0);
    return 0;
}

void clock_fdelay(t_clock *c, double delay)
{
    if (c && c->c_scheduler)
        insert_delayed(c, delay, 0.0);
}

void clock_fdelay2(t_clock *c, double delay, double offset)
{
    if (c && c->c_scheduler)
        insert_delayed(c, delay, offset);
}

int clock_unset(t_clock *c)
{
    if (!c || (!c->c_list && g_clock_pending.clock.load(std::memory_order_acquire) != c))
        return 0;
    t_systhread_mutex mutex = nullptr;
    if (t_object *e = scheduler_effective(c->c_scheduler))
        mutex = scheduler_listmutex(e);
    if (mutex) {
        systhread_mutex_lock(mutex);
        clock_settle(scheduler_ownlist(scheduler_effective(c->c_scheduler)));
    }
    // The poll may have taken it between the first look and the lock.
    if (t_clock **list = c->c_list)
        unlink_from(c, list);
    c->c_list = nullptr;
    unset_qelem(c);
    if (mutex)
        systhread_mutex_unlock(mutex);
    return 0;
}

bool clock_isset_nolock(t_clock *c)
{
    return c && (c->c_list || g_clock_pending.clock.load(std::memory_order_acquire) == c);
}

void clock_setowner(t_clock *c, t_object *owner)
{
    if (c)
        c->c_purgeowner = owner;
}

void clock_set_mainthread(t_clock *c, long flag)
{
    if (!c)
        return;
    if (flag) {
        if (!c->c_qelem)
            c->c_qelem = qelem_new(c, fn_cast<method>(clock_doexecute));
    } else if (t_qelem *q = c->c_qelem) {
        c->c_qelem = nullptr;
        qelem_free(q);
    }
}

void clock_doexecute(t_clock *c)
{
    if (!c)
        return;
    if (t_eventcontext *ec = eventcontext_get(); ec && ec->ec_object == reinterpret_cast<t_object *>(c))
        ec->ec_object = static_cast<t_object *>(c->c_owner);
    clock_call(c);
}

}
