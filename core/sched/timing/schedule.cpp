// Scheduled messages (one-shot clocks on the receiver's scheduler) and the
// schedule queue, which hands pointers from one thread to the scheduler.
#include "core/sched/timing/schedule.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/clock.h"
#include "core/sched/timing/defer.h"
#include "zov/linklist.h"
#include "zov/lockfreequeue.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <cstddef>
#include <mutex>

// Calls a function on an object after a delay, and passes pointers from another thread to a
// function run by a clock. For a message, record_new builds a record with its own arguments and
// clock, delay_by sets the clock, and schedule_exec or schedule_execdefer makes the call and frees
// the record. For a queue, schedule_queue pushes a pointer and sets the queue's clock to run at
// once, and queue_exec pops what has arrived. Both classes are made on first use by ensure_setup,
// which has to run before either kind of object is allocated.
constexpr long kQueueEntries = 32;

// Pointers from one producer thread, taken in the scheduler.
struct _schedule_queue {
    struct messlist *q_messlist;
    t_ptr_uint q_magic;
    void *q_owner;
    t_lockfreequeue *q_queue;
    t_clock *q_clock;
    method q_fn;  // fn(owner, pointer)
};

namespace {

// A scheduled message. Its clock is owned by the record (callback argument)
// but purged with the receiver, so that freeing the receiver, not the
// record, discards the message.
struct schedule_record {
    struct messlist *s_messlist;
    t_ptr_uint s_magic;
    // Null for a call without a receiver; receiver_alive then lets it through.
    void *s_ob;
    t_symbol *s_sym;
    method s_fn;
    short s_argc;
    // The record's own copy, freed by schedule_free; null when there are no arguments.
    t_atom *s_argv;
    t_clock *s_clock;
    struct hashtab *s_obex;  // holds the receiver's scheduler under "#S"
};

using message_fn = void *(*)(void *, t_symbol *, long, t_atom *);
using pointer_fn = void (*)(void *, void *);

t_class *s_schedule_class = nullptr;
t_class *s_queue_class = nullptr;
std::once_flag s_schedule_once;
t_symbol *s_pound_s = nullptr;

// Runs from object_free, after firing, after a failed record_new or when the caller cancels.
// Freeing the clock here is what stops a message that is still waiting.
void schedule_free(schedule_record *r)
{
    if (r->s_argv) {
        sysmem_freeptr(r->s_argv);
        r->s_argv = nullptr;
    }
    if (t_clock *c = r->s_clock) {
        r->s_clock = nullptr;
        object_free(c);
    }
}

// Hands at most one run's worth of pointers to the function.
void queue_drain(t_schedule_queue *q)
{
    void *pointer = nullptr;
    // The limit ends the run even if the producer keeps pushing; each push sets the clock again,
    // so pointers left over get another run.
    for (long i = 0; i < kQueueEntries; ++i) {
        if (lockfreequeue_pop(q->q_queue, &pointer) != 0)
            break;
        if (q->q_fn)
            fn_cast<pointer_fn>(q->q_fn)(q->q_owner, pointer);
    }
}

void queue_exec(t_schedule_queue *q)
{
    queue_drain(q);
}

// The clock goes first so that no new run starts; pointers still queued are then handed over on
// the freeing thread rather than lost. Either field may be null when schedule_queue_new gave up
// halfway.
void queue_release(t_schedule_queue *q)
{
    if (t_clock *c = q->q_clock) {
        q->q_clock = nullptr;
        object_free(c);
    }
    if (q->q_queue) {
        queue_drain(q);
        lockfreequeue_free(q->q_queue);
        q->q_queue = nullptr;
    }
}

void setup()
{
    s_pound_s = gensym("#S");
    t_class *c = class_new("schedule", nullptr, fn_cast<method>(schedule_free), sizeof(schedule_record),
                           nullptr, 0);
    if (c) {
        c->c_small = 1;
        class_obexoffset_set(c, static_cast<long>(offsetof(schedule_record, s_obex)));
    }
    s_schedule_class = c;
    c = class_new("schedule_queue", nullptr, fn_cast<method>(queue_release), sizeof(t_schedule_queue),
                  nullptr, 0);
    if (c)
        c->c_small = 1;
    s_queue_class = c;
}

void ensure_setup()
{
    // Several threads may schedule their first message at the same moment; the later ones wait
    // here until both class pointers are set.
    std::call_once(s_schedule_once, setup);
}

// Asked when the clock fires, since the receiver may have been freed after the message was set. A
// null function drops the message silently.
bool receiver_alive(const schedule_record *r)
{
    return r->s_fn && (!r->s_ob || object_valid(r->s_ob));
}

void call(const schedule_record *r)
{
    fn_cast<message_fn>(r->s_fn)(r->s_ob, r->s_sym, r->s_argc, r->s_argc > 0 ? r->s_argv : nullptr);
}

void schedule_exec(schedule_record *r)
{
    if (receiver_alive(r))
        call(r);
    // A record serves one call. It goes with its clock whether or not the call was made, so the
    // pointer that schedule returned is dead from here on.
    object_free(r);
}

// Fired on the main thread, the call is made directly; on another thread defer_low passes it to
// the main thread.
void schedule_execdefer(schedule_record *r)
{
    if (receiver_alive(r)) {
        if (systhread_ismainthread())
            call(r);
        else
            defer_low(r->s_ob, r->s_fn, r->s_sym, r->s_argc, r->s_argv);
    }
    object_free(r);
}

// The record with its clock on the receiver's scheduler, not yet set.
schedule_record *record_new(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv, bool deferring)
{
    ensure_setup();
    auto *r = static_cast<schedule_record *>(object_alloc(s_schedule_class));
    if (!r)
        return nullptr;
    auto *receiver = static_cast<t_object *>(ob);
    // Stored before clock_new, so that the record already names the receiver's scheduler when its
    // clock is made.
    object_obex_storeflags(r, s_pound_s, scheduler_fromobject(receiver), CONTAINER_FLAG_DATA);
    // A count without an array is taken as no arguments: s_argc is set only once the copy exists,
    // so a positive s_argc means a usable s_argv.
    if (argc > 0 && argv) {
        r->s_argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(argc) * sizeof(t_atom)));
        if (!r->s_argv) {
            object_free(r);
            return nullptr;
        }
        sysmem_copyptr(argv, r->s_argv, static_cast<t_ptr_size>(argc) * sizeof(t_atom));
        r->s_argc = argc;
    }
    r->s_sym = sym;
    r->s_ob = ob;
    r->s_fn = fn;
    if (receiver)
        object_obex_needsschedpurge_set(receiver, 1);
    method exec = deferring ? fn_cast<method>(schedule_execdefer) : fn_cast<method>(schedule_exec);
    r->s_clock = clock_new(r, exec);
    if (!r->s_clock) {
        object_free(r);
        return nullptr;
    }
    // scheduler_purgeclocks matches clocks by this owner, which is how purging the receiver finds
    // the message. The record then needs no purge of its own.
    clock_setowner(r->s_clock, receiver);
    object_obex_needsschedpurge_set(r, 0);
    return r;
}

// The result is a handle for cancelling: object_free on it before it fires drops the message. It
// must not be used once the message has fired or been purged. Null means that nothing was
// scheduled.
void *delay_by(void *ob, method fn, double delay, t_symbol *sym, short argc, t_atom *argv, bool deferring)
{
    schedule_record *r = record_new(ob, fn, sym, argc, argv, deferring);
    if (r)
        clock_fdelay(r->s_clock, delay);
    return r;
}

// Absolute times are delays from the calling thread's current time.
double delay_until(double when)
{
    double now = 0;
    clock_getftime(&now);
    // At time 1200, a message for 1500 gets a delay of 300, and one for 1000, already past, gets
    // 0.
    double delay = when - now;
    return delay > 0 ? delay : 0;
}

double clamped(long delay)
{
    return delay > 0 ? static_cast<double>(delay) : 0;
}

} // namespace

bool schedule_isrecord(void *x)
{
    return s_schedule_class && object_valid(x) && object_class(x) == s_schedule_class;
}

// With the clock unlinked and its list field clear, freeing it only
// releases memory: clock_unset returns before it would take the list mutex.
void schedule_release_locked(void *record)
{
    auto *r = static_cast<schedule_record *>(record);
    if (t_clock *c = r->s_clock) {
        // Cleared before the clock is freed, so that schedule_free, run by the object_free below,
        // does not free it a second time.
        r->s_clock = nullptr;
        object_free(c);
    }
    object_free(r);
}

extern "C" {

void *schedule(void *ob, method fn, long when, t_symbol *sym, short argc, t_atom *argv)
{
    return delay_by(ob, fn, delay_until(static_cast<double>(when)), sym, argc, argv, false);
}

void *schedulef(void *ob, method fn, double when, t_symbol *sym, short argc, t_atom *argv)
{
    return delay_by(ob, fn, delay_until(when), sym, argc, argv, false);
}

void *schedule_delay(void *ob, method fn, long delay, t_symbol *sym, short argc, t_atom *argv)
{
    return delay_by(ob, fn, clamped(delay), sym, argc, argv, false);
}

// The delay reaches clock_fdelay as given; only the long forms go through clamped.
void *schedule_fdelay(void *ob, method fn, double delay, t_symbol *sym, short argc, t_atom *argv)
{
    return delay_by(ob, fn, delay, sym, argc, argv, false);
}

void *schedule_defer(void *ob, method fn, long delay, t_symbol *sym, short argc, t_atom *argv)
{
    return delay_by(ob, fn, clamped(delay), sym, argc, argv, true);
}

void *schedule_fdefer(void *ob, method fn, double delay, t_symbol *sym, short argc, t_atom *argv)
{
    return delay_by(ob, fn, delay, sym, argc, argv, true);
}

t_schedule_queue *schedule_queue_new(void *owner, method fn)
{
    ensure_setup();
    auto *q = static_cast<t_schedule_queue *>(object_alloc(s_queue_class));
    if (!q)
        return nullptr;
    q->q_owner = owner;
    q->q_fn = fn;
    q->q_clock = clock_new(q, fn_cast<method>(queue_exec));
    q->q_queue = lockfreequeue_new(kQueueEntries, sizeof(void *));
    if (!q->q_clock || !q->q_queue) {
        object_free(q);
        return nullptr;
    }
    return q;
}

long schedule_queue(t_schedule_queue *q, void *pointer)
{
    if (!q || !q->q_queue || lockfreequeue_push(q->q_queue, &pointer) != 0)
        return -1;
    // Set after the push, so that the run it causes finds the pointer. When the push fails, as on
    // a full queue, the caller gets -1 and keeps the pointer.
    clock_fdelay(q->q_clock, 0);
    return 0;
}

void schedule_queue_free(t_schedule_queue *q)
{
    if (q && s_queue_class && object_valid(q) && object_class(q) == s_queue_class)
        object_free(q);
}

}
