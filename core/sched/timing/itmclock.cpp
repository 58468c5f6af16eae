// Event clocks: callbacks at tick positions of a transport, kept in
// position-sorted lists that two ordinary clocks drive (one-shot events
// and the permanent timeline), named permanent lists and the dump.
#include "core/sched/timing/itm_private.h"

#include "core/object/messages/dispatch.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

// Runs callbacks when a transport reaches their tick positions. itmclock_install links an event
// into a sorted list and arms a clock, with itm_getfuturems turning the position into a time in
// ms. When the clock fires, oneshot_tick or perm_tick runs what is due and arms for what comes
// next; one-shots leave their list just before they run, permanent events stay in theirs. The
// ticks and the tasks they call share the transport's seekflag, which ends a tick's loop early,
// and its state, without which a tick does nothing. Lists only link events and do not own them.
void (*g_itm_timeobj_timesig)(t_object *timeobj) = nullptr;

namespace {

t_class *s_itmclock_class = nullptr;

// Ticks by which a position read at an armed clock's time may fall short of
// the position it was armed for, through rounding between ticks and ms.
constexpr double kRounding = 1e-6;

// ---- Lists ----

void list_remove(t_itmclock *c)
{
    itm_eventlist *list = c->list;
    if (!list)
        return;
    (c->prev ? c->prev->next : list->head) = c->next;
    (c->next ? c->next->prev : list->tail) = c->prev;
    c->prev = c->next = nullptr;
    c->list = nullptr;
}

// After every event at the same position; searched from the tail, where
// events placed ahead of the playhead usually go.
void list_insert(itm_eventlist *list, t_itmclock *c)
{
    t_itmclock *after = list->tail;
    // The comparison is strict, so with events at 10, 20 and 20 a new one at 20 goes last and one
    // at 15 lands behind 10. If the search runs out, after is null and the event becomes the head.
    while (after && after->position > c->position)
        after = after->prev;
    c->prev = after;
    c->next = after ? after->next : list->head;
    (c->next ? c->next->prev : list->tail) = c;
    (after ? after->next : list->head) = c;
    c->list = list;
}

t_itmclock *first_at_or_after(itm_eventlist *list, double pos)
{
    t_itmclock *e = list->head;
    while (e && e->position < pos)
        e = e->next;
    return e;
}

// Leaves every event of the list uninstalled, without freeing it.
void list_release(itm_eventlist *list)
{
    // The transport is cleared as well, so a later itmclock_unset, including the one made when the
    // event is freed, returns at once instead of reaching for a list that may be gone.
    while (t_itmclock *c = list->head) {
        list_remove(c);
        c->transport = nullptr;
    }
}

itm_eventlist *named_list(t_itm *x, t_symbol *name, bool create)
{
    auto &lists = *x->namedlists;
    if (auto it = lists.find(name); it != lists.end())
        return it->second;
    if (!create)
        return nullptr;
    auto *list = new itm_eventlist{};
    lists.emplace(name, list);
    return list;
}

bool has_name(t_symbol *s)
{
    return s && s->s_name[0];
}

void trace(t_itm *x, const char *fmt, double a, double b = 0)
{
    if (x->debug)
        post(fmt, a, b);
}

// ---- Arming ----

// Sets the clock for the time the position is reached, or for now when
// that has passed (a delay of 0).
double arm_clock(t_itm *x, t_clock *c, double pos, double now)
{
    double due = itm_getfuturems(x, pos);
    if (due < now)
        due = now;
    clock_fset(c, due);
    return due - now;
}

// While oneshot_tick runs, a request is only noted in oneshotarm. The tick arms at its end for
// whichever event is first by then, so pos is not used in that case.
void arm_oneshot(t_itm *x, double pos)
{
    if (x->inoneshottick) {
        x->oneshotarm = 1;
        return;
    }
    arm_clock(x, x->oneshotclock, pos, itm_now(x));
}

// The target is remembered so that perm_tick can run at the exact position it was armed for, not
// at the slightly different one it reads when the clock fires.
void arm_perm(t_itm *x, double pos)
{
    x->permtarget = pos;
    double delay = arm_clock(x, x->permclock, pos, itm_now(x));
    if (x->debug)
        post("pokeperm %.2f ms (@ %.2f)", delay, pos);
}

// ---- Running events ----

void run_event(t_itm *x, t_itmclock *e)
{
    t_eventcontext *ec = eventcontext_begin(EVENTCONTEXT_CLASS_TRANSPORT, 0, 0, &x->ob);
    // The enclosing context is saved and put back rather than cleared, so a run nested inside
    // another event's task leaves the outer context as it was.
    t_eventcontext *outer = x->ec;
    x->ec = ec;
    x->curevent = e->position;
    if (e->task)
        fn_cast<void (*)(t_object *, long, t_object *)>(e->task)(e->owner, 0, e->timeobj);
    x->curevent = 0;
    x->ec = outer;
    if (ec)
        eventcontext_end();
}

void oneshot_tick(t_itm *x)
{
    if (!x->state)
        return;
    x->seekflag = 0;
    // The poll's logical time holds for the whole tick.
    double now = itm_now(x);
    // Events up to 3 ticks ahead run in this tick: at position 960 one at 962.5 runs now, while
    // one at 964 ends the loop and gets the clock armed for it.
    double horizon = itm_position_at(x, now) + 3;
    x->inoneshottick = 1;
    x->oneshotarm = 0;
    bool limited = true;
    for (long i = 0; i < x->eventspertick; ++i) {
        t_itmclock *e = x->oneshot.head;
        if (!e) {
            limited = false;
            break;
        }
        if (e->position > horizon) {
            x->oneshotarm = 1;
            limited = false;
            break;
        }
        // Unlinked before its task runs, so the task can install the same event again. The loop
        // takes the current head each time and so follows no link that a task may have changed.
        list_remove(e);
        e->transport = nullptr;
        run_event(x, e);
        if (x->seekflag) {
            limited = false;
            break;
        }
    }
    x->inoneshottick = 0;
    // Events left due at the limit run at the next poll.
    if (limited && x->oneshot.head)
        clock_fset(x->oneshotclock, now);
    else if (x->oneshotarm && x->oneshot.head)
        arm_clock(x, x->oneshotclock, x->oneshot.head->position, now);
    x->oneshotarm = 0;
}

// The events with pos - 1 <= e, prev <= e and e <= pos + 1; returns the
// next event to arm for, or null after a seek or at the end of the list.
t_itmclock *itm_runperm(t_itm *x, itm_eventlist *list, double pos, bool *end)
{
    // The end of the last window is a lower bound that keeps overlapping windows from repeating an
    // event. After a run at 480 the window ends at 481, so a run at 481.5 skips an event at 480.8
    // although it is less than 1 tick away.
    double prev = x->permwindowend;
    x->permwindowend = pos + 1;
    x->seekflag = 0;
    *end = false;
    for (t_itmclock *e = list->head; e;) {
        t_itmclock *next = e->next;
        if (e->position > pos + 1)
            return e;
        if (e->position < pos - 1) {
            trace(x, "task too early (%.2f) < %.2f", e->position, pos - 1);
        } else if (e->position < prev) {
            trace(x, "task too late (%.2f) > %.2f", e->position, prev);
        } else {
            trace(x, "-> executing task at %.2f", e->position);
            run_event(x, e);
            x->lastperm = e;
            if (x->seekflag) {
                trace(x, "-- seek as a result of executing task", 0);
                return nullptr;
            }
            // The task may have moved the events around it.
            if (e->list == list)
                next = e->next;
            else if (next && next->list != list)
                next = nullptr;
        }
        e = next;
    }
    trace(x, "reached END", 0);
    *end = true;
    return nullptr;
}

void perm_tick(t_itm *x)
{
    if (!x->state)
        return;
    x->lastperm = nullptr;
    double cur = itm_position(x);
    // Armed for 480 and read at 482, the tick runs at 480; read at 486 it runs at 486. Read at
    // 479.9999995, short by less than kRounding, it still runs at 480.
    double sched = x->permtarget;
    trace(x, "permtick cur %.2f sched %.2f\n", cur, sched);
    // A clock that fires early (beyond rounding) or more than 5 ticks late
    // uses the real position.
    double pos = sched >= 0 && sched <= cur + kRounding && cur <= sched + 5 ? sched : cur;
    bool end = false;
    t_itmclock *next = itm_runperm(x, &x->perm, pos, &end);
    if (!x->state)
        return;
    if (next) {
        trace(x, "poking nextperm %.2f", next->position);
        arm_perm(x, next->position);
        return;
    }
    if (end)
        return;
    if (x->seekflag)
        pos = itm_position(x);
    if (t_itmclock *e = first_at_or_after(&x->perm, pos))
        arm_perm(x, e->position);
}

void itmclock_free(t_itmclock *c)
{
    itmclock_unset(c);
}

void dump_list(t_itm *x, const char *title, itm_eventlist *list)
{
    post(title, x->name->s_name);
    for (t_itmclock *e = list ? list->head : nullptr; e; e = e->next) {
        if (!e->owner)
            post("<no owner> %.2f", e->position);
        else if (!object_valid(e->owner))
            post("BAD OWNER -- this is not good");
        else
            post("%s %.2f", object_classname(e->owner)->s_name, e->position);
    }
}

} // namespace

t_class *itmclock_class()
{
    if (!s_itmclock_class) {
        s_itmclock_class = class_new("itmclock", nullptr, fn_cast<method>(itmclock_free), sizeof(t_itmclock),
                                     nullptr, 0);
        class_register(_sym_nobox, s_itmclock_class);
    }
    return s_itmclock_class;
}

void itm_events_init(t_itm *x)
{
    x->oneshotclock = clock_new_withscheduler(x, fn_cast<method>(oneshot_tick), x->scheduler);
    x->permclock = clock_new_withscheduler(x, fn_cast<method>(perm_tick), x->scheduler);
    x->namedlists = new std::map<t_symbol *, itm_eventlist *>;
    x->current = nullptr; // none until a list is switched to
}

// Events are only detached, while the named lists and both clocks are freed here. The null checks
// and resets let a second call pass without freeing anything twice.
void itm_events_free(t_itm *x)
{
    list_release(&x->oneshot);
    list_release(&x->perm);
    if (x->namedlists) {
        for (auto &[name, list] : *x->namedlists) {
            list_release(list);
            delete list;
        }
        delete x->namedlists;
        x->namedlists = nullptr;
    }
    if (x->oneshotclock)
        object_free(x->oneshotclock);
    if (x->permclock)
        object_free(x->permclock);
    x->oneshotclock = x->permclock = nullptr;
}

void itm_stoponeshot(t_itm *x)
{
    clock_unset(x->oneshotclock);
    x->oneshotarm = 0;
}

void itm_repoke(t_itm *x)
{
    double cur = itm_position(x);
    if (x->oneshot.head)
        arm_oneshot(x, x->oneshot.head->position);
    if (t_itmclock *e = first_at_or_after(&x->perm, cur))
        arm_perm(x, e->position);
}

// Moves the one-shots from old position o to new position n, keeping their distance: with o 100
// and n 500, an event at 160 goes to 560. An event at 90 goes to 490 if it has started; if not,
// its distance is raised to 0 and it lands on 500.
void itm_seekevents(t_itm *x, double o, double n)
{
    // The list is emptied first because list_insert needs the positions already in it to be in
    // order. The stable sort keeps events that end up at the same position in their former order.
    std::vector<t_itmclock *> moved;
    while (t_itmclock *e = x->oneshot.head) {
        list_remove(e);
        double delta = e->position - o;
        if (!e->started) {
            if (delta < 0)
                delta = 0;
            if (x->state)
                e->started = 1;
        }
        if (e->quantum) {
            double q = static_cast<double>(e->quantum);
            // A quantized event stays put when n is 0 to 3 ticks past it. Otherwise, for n from 0
            // up, it goes to the first multiple of the quantum at or after n: with quantum 480, n
            // 1000 gives m 960 and position 1440, while n 960 gives 960.
            if (n - e->position > 3 || n - e->position < 0) {
                double m = static_cast<double>(static_cast<long long>(n / q)) * q;
                e->position = n > m ? m + q : m;
            }
        } else {
            e->position = n + delta;
        }
        moved.push_back(e);
    }
    std::stable_sort(moved.begin(), moved.end(),
                     [](const t_itmclock *a, const t_itmclock *b) { return a->position < b->position; });
    for (t_itmclock *e : moved)
        list_insert(&x->oneshot, e);
}

void itm_updatepermtimesignature(t_itm *x)
{
    // Working from a copy of the pointers lets the hook move events within the list without
    // disturbing the loop.
    std::vector<t_itmclock *> events;
    for (t_itmclock *e = x->perm.head; e; e = e->next)
        events.push_back(e);
    for (t_itmclock *e : events)
        if (e->timeobj && g_itm_timeobj_timesig)
            g_itm_timeobj_timesig(e->timeobj);
    t_itmclock *e = first_at_or_after(&x->perm, itm_position(x));
    if (x->debug)
        post("about to poke and m_lastperm is %lx", reinterpret_cast<unsigned long>(x->lastperm));
    if (e && e != x->lastperm)
        arm_perm(x, e->position);
}

extern "C" {

t_itmclock *itmclock_new(t_object *owner, t_object *timeobj, method task, method second, long permanent)
{
    auto *c = static_cast<t_itmclock *>(object_alloc(itmclock_class()));
    if (!c)
        return nullptr;
    c->owner = owner;
    c->timeobj = timeobj;
    c->task = task;
    c->second = second;
    c->permanent = permanent;
    return c;
}

// Position must be set before this call, as it decides the place in the list. An event that is
// already installed is moved, even from another transport, because it first leaves whatever list
// holds it. One-shots ignore eventlist.
void itmclock_install(t_itmclock *c, t_itm *x, t_symbol *eventlist)
{
    if (!c || !x)
        return;
    if (c->permanent) {
        list_remove(c);
        bool named = has_name(eventlist);
        itm_eventlist *list = named ? named_list(x, eventlist, true) : &x->perm;
        list_insert(list, c);
        c->listname = named ? eventlist : nullptr;
        c->transport = x;
        // Only the default list runs; events of named lists are kept.
        if (!named)
            if (t_itmclock *e = first_at_or_after(list, itm_position(x)))
                arm_perm(x, e->position);
        return;
    }
    list_remove(c);
    list_insert(&x->oneshot, c);
    c->started = x->state > 0;
    c->transport = x;
    // Armed for the head and not for c, since an earlier event may be waiting and the clock holds
    // a single time.
    arm_oneshot(x, x->oneshot.head->position);
}

void itmclock_delay(t_itmclock *c, t_itm *x, t_symbol *eventlist, double delay, long quantum)
{
    if (!c || !x)
        return;
    c->position = itm_position(x) + delay;
    c->quantum = quantum;
    itmclock_install(c, x, eventlist);
}

void itmclock_set(t_itmclock *c, t_itm *x, t_symbol *eventlist, double position)
{
    if (!c || !x)
        return;
    c->position = position;
    itmclock_install(c, x, eventlist);
}

// The clock stays set. A tick that finds nothing due arms for the next event, or for nothing when
// the list is empty.
void itmclock_unset(t_itmclock *c)
{
    if (!c || !c->transport)
        return;
    list_remove(c);
    c->transport = nullptr;
}

void itm_poke(t_itm *x, double position)
{
    if (x)
        arm_oneshot(x, position);
}

double itm_getfuturems(t_itm *x, double position)
{
    if (!x)
        return 0;
    // An internal transport is a straight line from its reference point: with refpos 0, reftime
    // 1000 and mspertick 2, position 480 is reached at 1960 ms. For others the distance is counted
    // from the present position and time. A position already passed gives a time before now, which
    // arm_clock raises to now.
    if (itm_isinternal(x))
        return (position - x->refpos) * x->mspertick + x->reftime;
    return itm_now(x) + (position - itm_position(x)) * x->mspertick;
}

void itm_switcheventlist(t_itm *x, t_symbol *name)
{
    if (!x)
        return;
    if (!name) {
        x->current = &x->perm;
        return;
    }
    x->current = has_name(name) ? named_list(x, name, true) : &x->perm;
    x->listchanged = 1;
}

void itm_deleteeventlist(t_itm *x, t_symbol *name)
{
    if (!x || !name)
        return;
    itm_eventlist *list = named_list(x, name, false);
    if (!list)
        return;
    x->namedlists->erase(name);
    // The current pointer has to leave the list before it is deleted. The events survive,
    // uninstalled.
    if (x->current == list) {
        x->current = &x->perm;
        x->listchanged = 1;
    }
    list_release(list);
    delete list;
}

void itm_eventlistseek(t_itm *x)
{
    if (x)
        x->listchanged = 1;
}

void itm_geteventlistnames(t_itm *x, long *count, t_symbol ***names)
{
    if (!x || !count || !names)
        return;
    itm_namearray(*x->namedlists, count, names);
}

void itm_dump(t_itm *x)
{
    if (!x)
        return;
    dump_list(x, "%s regular list:", &x->oneshot);
    dump_list(x, "%s permanent list:", &x->perm);
    dump_list(x, "%s current eventlist:", x->current);
}

}
