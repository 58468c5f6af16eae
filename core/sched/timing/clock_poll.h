// The steps of one clock event of the global poll, inline in the poll:
// the waiting re-arm, the insertion, the look at the head and the firing.
#pragma once

#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/sched/timing/clock.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/scheduler.h"
#include "core/sched/timing/systimer.h"

#include <atomic>

// A clock's re-arm from its own callback on the thread polling the global
// scheduler waits here instead of taking the list mutex: the poll's next
// look at the list (or any other holder of the global list mutex) moves it
// into the list first, so one lock pair per event serves both the unlink
// and the re-insert. Only the polling thread publishes, and only into an
// empty slot; only holders of the global list mutex empty it.
struct clock_pending {
    std::atomic<t_clock *> clock{nullptr};
    double time = 0;
    double offset = 0;
};
extern clock_pending g_clock_pending;

// The clock the poll of this thread is firing, until its first re-arm.
extern ZOV_LOCAL_TLS constinit thread_local t_clock *t_clock_firing;

// The body of every insertion; the caller holds the list mutex of E, whose
// list is LIST.
inline void clock_insert_locked(t_clock *c, t_object *e, t_clock **list, double time, double offset)
{
    if (c->c_list)
        clock_detach(c);
    double due = time + offset;
    double head_before = *list ? (*list)->c_time : 0.0;
    t_clock **link = list;
    while (*link && (*link)->c_time <= due)
        link = &(*link)->c_next;
    c->c_next = *link;
    *link = c;
    c->c_list = list;
    c->c_nominal = time;
    c->c_time = due;
    // Signalled under the list mutex, which the timer thread waits with.
    if (e == g_global_scheduler && (*list)->c_time != head_before)
        systimer_signal_inline();
}

// Moves the waiting re-arm into LIST when that is the global list (caller
// holds its mutex).
inline void clock_settle_locked(t_clock **list)
{
    t_clock *c = g_clock_pending.clock.load(std::memory_order_acquire);
    t_object *g = g_global_scheduler;
    if (!c || list != &scheduler_record(g)->s_clocks)
        return;
    double time = g_clock_pending.time;
    double offset = g_clock_pending.offset;
    // Released after the reads: the polling thread writes the next re-arm
    // only once it sees the slot empty.
    g_clock_pending.clock.store(nullptr, std::memory_order_release);
    clock_insert_locked(c, g, list, time, offset);
}

// The poll's look at LIST at TIME (caller holds the global list mutex):
// the waiting re-arm settled, the head detached and returned when due, with
// the logical time it fires at (its nominal time within the slop); else null.
inline t_clock *clock_takedue(t_clock **list, double time, double slop, double *logical)
{
    clock_settle_locked(list);
    t_clock *c = *list;
    if (!c || c->c_time > time)
        return nullptr;
    *logical = time - c->c_time < slop ? c->c_nominal : time;
    *list = c->c_next;
    c->c_next = nullptr;
    c->c_list = nullptr;
    return c;
}

inline void clock_call(t_clock *c)
{
    if (c->c_fn)
        fn_cast<void (*)(void *)>(c->c_fn)(c->c_owner);
}

inline void clock_fire_inline(t_clock *c)
{
    if (c->c_qelem) {
        qelem_set(c->c_qelem);
        return;
    }
    t_eventcontext ec;
    eventcontext_open(&ec, EVENTCONTEXT_CLASS_SCHEDULER, static_cast<t_object *>(c->c_owner));
    clock_call(c);
    eventcontext_close(&ec);
}

// clock_fire from the global poll: a re-arm the callback makes of its own
// clock waits for the poll's next look at the list.
inline void clock_firefrompoll(t_clock *c)
{
    t_clock_firing = c;
    clock_fire_inline(c);
    t_clock_firing = nullptr;
}
