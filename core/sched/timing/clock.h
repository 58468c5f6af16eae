// Clocks: the record, shared with the scheduler's poll and runs, the
// setclock object and the scheduling calls, and the calls they use.
#pragma once

#include "zov/class.h"
#include "zov/clock.h"
#include "zov/qelem.h"

// A clock is set exactly when c_list is non-null. Only code holding the
// list mutex of the clock's effective scheduler changes the list links
// (a setclock's own list excepted, which its owner guards).
struct _clock {
    struct messlist *c_messlist; // compact object header
    t_ptr_uint c_magic;
    struct _clock *c_next;
    void *c_owner;         // callback argument
    method c_fn;           // fn(c_owner)
    struct _clock **c_list; // head of the list holding the clock
    double c_time;         // due: nominal + offset
    double c_nominal;      // becomes the logical time when fired on time
    t_object *c_scheduler;
    t_object *c_purgeowner;
    t_qelem *c_qelem;      // main-thread firing, else null
};

// Due times from here on are never scheduled.
constexpr double kClockNever = 3.2e10;

extern "C" {

// The common insertion of every set and delay call.
void clock_insert2(t_clock *c, double time, double offset);
// Reads the list field without the lock.
bool clock_isset_nolock(t_clock *c);
// Non-zero: firing only sets a private qelem that runs the callback on the
// main thread. Zero: the qelem is freed.
void clock_set_mainthread(t_clock *c, long flag);
// The private qelem's callback.
void clock_doexecute(t_clock *c);

}

// The class of clocks, made on first use.
t_class *clock_class();

// Detaches the head of a list (caller holds its list mutex), clearing its
// list field. Null for an empty list.
t_clock *clock_unlinkhead(t_clock **list);
// Drops every clock of the list (caller holds its list mutex): each is left
// unset, its main-thread qelem unset too.
void clock_droplist(t_clock **list);
// Fires a detached clock on the calling thread with no list mutex held:
// sets its main-thread qelem, or calls it in a clock event context.
void clock_fire(t_clock *c);
// Takes a set clock out of its list and unsets its main-thread qelem
// (caller holds the list mutex).
void clock_detach(t_clock *c);
// Moves a waiting re-arm into LIST when it belongs there; every holder of
// the global list mutex calls it before it reads or changes the list.
void clock_settle(t_clock **list);
// A re-arm waits (a hint read without the lock).
bool clock_haspending();
