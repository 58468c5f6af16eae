// Schedulers: the class, the global scheduler, chaining, purging, shifting
// and every time reading.
#include "core/sched/timing/scheduler.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "core/object/instances/object.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/schedule.h"
#include "core/sched/system/systhread.h"
#include "core/sched/timing/systimer.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

extern "C" {
t_object *g_global_scheduler = nullptr;
}

std::atomic<long> s_scheduler_count{0};
std::atomic<long> s_schedulers_chained_to_global{0};
t_object *s_scheduler_mainthread = nullptr;
t_object *const *g_global_scheduler_owner = nullptr;

namespace {

t_class *s_scheduler_class = nullptr;
// Outside the allocator and without a class: a valid object that object_free
// refuses, since every chained clock lives in its list.
t_scheduler s_global{};
t_systhread_key s_current_scheduler_key = 0;
t_symbol *s_pound_s, *s_pound_p;

// Readings outside a poll advance only by steps above this.
constexpr double kExtrapolationStep = 2.0;

t_scheduler *rec(t_object *sched)
{
    return scheduler_record(sched);
}

t_scheduler *global()
{
    return rec(g_global_scheduler);
}

// Null stands for the global scheduler.
t_scheduler *own(t_object *sched)
{
    return sched ? rec(sched) : global();
}

t_scheduler *effective(t_object *sched)
{
    return rec(scheduler_effective(sched));
}

// The schedulers that exist. An object's extension may still name a
// scheduler that went with its patcher (an object freed after it, from a
// queue): such a word is looked up here, never read through.
std::mutex s_live_lock;
std::vector<t_object *> s_live;

void live_add(t_object *sched)
{
    std::lock_guard<std::mutex> hold(s_live_lock);
    s_live.push_back(sched);
}

void live_remove(t_object *sched)
{
    std::lock_guard<std::mutex> hold(s_live_lock);
    s_live.erase(std::remove(s_live.begin(), s_live.end(), sched), s_live.end());
}

// The global scheduler answers without the lock: it is nearly every
// object's.
bool live(t_object *sched)
{
    if (!sched)
        return false;
    if (sched == g_global_scheduler)
        return true;
    std::lock_guard<std::mutex> hold(s_live_lock);
    return std::find(s_live.begin(), s_live.end(), sched) != s_live.end();
}

// Unlinks every clock of the list that matches (caller holds its mutex);
// each leaves unset, main-thread qelem included, and is handed to done.
template <typename Match, typename Done>
void unlink_matching(t_clock **list, Match match, Done done)
{
    for (t_clock **link = list; *link;) {
        t_clock *c = *link;
        if (!match(c)) {
            link = &c->c_next;
            continue;
        }
        *link = c->c_next;
        c->c_next = nullptr;
        c->c_list = nullptr;
        if (c->c_qelem)
            qelem_unset(c->c_qelem);
        done(c);
    }
}

// An unchained scheduler with an empty list and zero times.
void init_record(t_scheduler *s)
{
    s->s_owner = nullptr;
    s->s_clocks = nullptr;
    s->s_time = s->s_audiotime = s->s_lastpoll = s->s_extrapolated = 0;
    s->s_listmutex = s->s_pollmutex = nullptr;
    systhread_mutex_new(&s->s_listmutex, SYSTHREAD_MUTEX_NORMAL);
    systhread_mutex_new(&s->s_pollmutex, SYSTHREAD_MUTEX_RECURSIVE);
    s->s_chained = 0;
    s->s_runbyplug = 0;
    s_scheduler_count.fetch_add(1);
}

void scheduler_free(t_object *sched)
{
    live_remove(sched);
    t_scheduler *s = rec(sched);
    if (s_current_scheduler_key && systhread_getspecific(s_current_scheduler_key) == sched)
        systhread_setspecific(s_current_scheduler_key, nullptr);
    if (t_scheduler *e = effective(sched)) {
        systhread_mutex_lock(e->s_listmutex);
        clock_settle(&e->s_clocks);
        unlink_matching(&e->s_clocks, [sched](t_clock *c) { return c->c_scheduler == sched; },
                        [](t_clock *) {});
        systhread_mutex_unlock(e->s_listmutex);
    }
    systhread_mutex_free(s->s_listmutex);
    systhread_mutex_free(s->s_pollmutex);
    s->s_listmutex = s->s_pollmutex = nullptr;
    if (s->s_chained)
        s_schedulers_chained_to_global.fetch_sub(1);
    s_scheduler_count.fetch_sub(1);
}

} // namespace

void scheduler_initclass()
{
    if (g_global_scheduler)
        return;
    s_pound_s = gensym("#S");
    s_pound_p = gensym("#P");
    t_class *c = class_new("scheduler", nullptr, fn_cast<method>(scheduler_free), sizeof(t_scheduler),
                           nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(scheduler_purgeclocks), "purgeclocks", ATOM_PRIVATE, 0);
    // "owner" is written by whoever makes the scheduler, never by users.
    if (t_object *owner = attr_offset_new("owner", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr,
                                          nullptr, offsetof(t_scheduler, s_owner)))
        if (class_addattr(c, owner) != ERR_NONE)
            object_free(owner);
    if (t_object *chain = attribute_new("chaintoglobal", _sym_long, 0, fn_cast<method>(scheduler_chaintoglobal_get),
                                        fn_cast<method>(scheduler_chaintoglobal_set)))
        if (class_addattr(c, chain) != ERR_NONE)
            object_free(chain);
    class_register(gensym("nobox"), c);
    s_scheduler_class = c;
    systhread_key_create(&s_current_scheduler_key, nullptr);

    s_global.s_ob.o_magic = OB_MAGIC;
    init_record(&s_global);
    // Set directly: the global scheduler is not counted as chained.
    s_global.s_chained = 1;
    critical_setglobal(s_global.s_pollmutex);
    g_global_scheduler = &s_global.s_ob;
    g_global_scheduler_owner = &s_global.s_owner;
}

t_object *scheduler_getowner(t_object *sched)
{
    return object_valid(sched) && object_class(sched) == s_scheduler_class ? rec(sched)->s_owner : nullptr;
}

void scheduler_setowner(t_object *sched, t_object *owner)
{
    if (object_valid(sched) && object_class(sched) == s_scheduler_class)
        rec(sched)->s_owner = owner;
}

void scheduler_chaintoglobal(t_object *sched, long flag)
{
    t_scheduler *s = rec(sched);
    if (!s || sched == g_global_scheduler || (s->s_chained != 0) == (flag != 0))
        return;
    t_scheduler *before = effective(sched);
    systhread_mutex_lock(before->s_listmutex);
    clock_settle(&before->s_clocks);
    if (flag)
        s_schedulers_chained_to_global.fetch_add(1);
    else
        s_schedulers_chained_to_global.fetch_sub(1);
    s->s_chained = flag ? 1 : 0;
    // Re-inserting moves the clock out of this list, leaving the link on
    // its successor.
    for (t_clock **link = &before->s_clocks; *link;) {
        t_clock *c = *link;
        if (c->c_scheduler != sched) {
            link = &c->c_next;
            continue;
        }
        clock_insert2(c, c->c_nominal, 0.0);
        // A nominal time beyond the horizon (a negative offset brought it
        // in) cannot be inserted again: the clock is dropped.
        if (*link == c) {
            *link = c->c_next;
            c->c_next = nullptr;
            c->c_list = nullptr;
            if (c->c_qelem)
                qelem_unset(c->c_qelem);
        }
    }
    systhread_mutex_unlock(before->s_listmutex);
}

t_zov_err scheduler_chaintoglobal_get(t_object *sched, t_object *, long *ac, t_atom **av)
{
    if (!sched || !ac || !av)
        return ERR_FAILED;
    if (!*ac || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av)
            return ERR_NO_MEMORY;
    }
    *ac = 1; // also into a caller's larger buffer: one value was written
    atom_setlong(*av, rec(sched)->s_chained ? 1 : 0);
    return ERR_NONE;
}

t_zov_err scheduler_chaintoglobal_set(t_object *sched, t_object *, long ac, t_atom *av)
{
    if (!sched || ac < 1 || !av)
        return ERR_FAILED;
    t_atom_long value = 0;
    switch (av->a_type) {
    case ATOM_LONG:
        value = av->a_w.w_long;
        break;
    case ATOM_FLOAT:
        value = static_cast<t_atom_long>(av->a_w.w_float);
        break;
    case ATOM_SYMBOL: {
        const char *text = av->a_w.w_sym ? av->a_w.w_sym->s_name : "";
        char *end = nullptr;
        value = std::strtoll(text, &end, 10);
        if (end == text) {
            object_warn(nullptr, "%s: bad number", text);
            value = 0;
        }
        break;
    }
    default:
        break;
    }
    scheduler_chaintoglobal(sched, value != 0);
    return ERR_NONE;
}

void scheduler_is_run_by_pluginterface(t_object *sched)
{
    if (sched)
        rec(sched)->s_runbyplug = 1;
}

void scheduler_emptyclocks(t_object *sched)
{
    t_scheduler *s = own(sched);
    if (!s)
        return;
    systhread_mutex_lock(s->s_listmutex);
    clock_settle(&s->s_clocks);
    clock_droplist(&s->s_clocks);
    systhread_mutex_unlock(s->s_listmutex);
}

double clock_returntime()
{
    double time = 0;
    clock_getftime(&time);
    return time;
}

t_clock **scheduler_ownlist(t_object *sched)
{
    t_scheduler *s = own(sched);
    return s ? &s->s_clocks : nullptr;
}

t_systhread_mutex scheduler_listmutex(t_object *sched)
{
    t_scheduler *s = own(sched);
    return s ? s->s_listmutex : nullptr;
}

t_systhread_mutex scheduler_pollmutex(t_object *sched)
{
    t_scheduler *s = own(sched);
    if (s && s->s_pollmutex)
        return s->s_pollmutex;
    return global() ? global()->s_pollmutex : nullptr;
}

double scheduler_getlogicaltime(t_object *sched)
{
    t_scheduler *s = own(sched);
    return s ? s->s_time : 0.0;
}

void scheduler_setlogicaltime(t_object *sched, double time)
{
    if (t_scheduler *s = own(sched))
        s->s_time = time;
}

double scheduler_getaudiotime(t_object *sched)
{
    t_scheduler *s = own(sched);
    return s ? s->s_audiotime : 0.0;
}

void scheduler_setaudiotime(t_object *sched, double time)
{
    if (t_scheduler *s = own(sched))
        s->s_audiotime = time;
}

void scheduler_setlastpoll(t_object *sched, double time)
{
    if (t_scheduler *s = own(sched))
        s->s_lastpoll = time;
}

// Out of line, so that a logical reading (every clock set inside a poll)
// saves no registers for the timer-clock call.
double scheduler_extrapolated(t_scheduler *s, const t_scheduler *e)
{
    const double candidate = systimer_gettime() - e->s_lastpoll + e->s_time;
    // Any thread may read the time (a post on the audio thread does): the
    // reading only moves forward, whichever thread moves it.
    std::atomic_ref<double> last(s->s_extrapolated);
    double seen = last.load(std::memory_order_relaxed);
    while (candidate > seen + kExtrapolationStep)
        if (last.compare_exchange_weak(seen, candidate, std::memory_order_relaxed))
            return candidate;
    return seen;
}

extern "C" {

t_object *scheduler_new(void)
{
    auto *s = static_cast<t_scheduler *>(object_alloc(s_scheduler_class));
    if (!s)
        return nullptr;
    init_record(s);
    live_add(&s->s_ob);
    return &s->s_ob;
}

t_object *scheduler_set(t_object *sched)
{
    auto *previous = static_cast<t_object *>(systhread_getspecific(s_current_scheduler_key));
    systhread_setspecific(s_current_scheduler_key, sched);
    return previous ? previous : g_global_scheduler;
}

t_object *scheduler_get(void)
{
    auto *current = static_cast<t_object *>(systhread_getspecific(s_current_scheduler_key));
    return current ? current : g_global_scheduler;
}

t_object *scheduler_fromobject(t_object *x)
{
    if (!object_is_valid(x) || !s_pound_s)
        return g_global_scheduler;
    if (t_object *s = extension_word(x, &t_obex_record::scheduler, s_pound_s); live(s))
        return s;
    if (t_object *patcher = extension_word(x, &t_obex_record::patcher, s_pound_p); object_is_valid(patcher)) {
        if (t_object *s = extension_word(patcher, &t_obex_record::scheduler, s_pound_s); live(s)) {
            object_obex_storeflags(x, s_pound_s, s, 0);
            return s;
        }
    }
    return g_global_scheduler;
}

void scheduler_shift(t_object *sched, double delta)
{
    t_scheduler *e = effective(sched);
    if (!e)
        return;
    systhread_mutex_lock(e->s_listmutex);
    clock_settle(&e->s_clocks);
    rec(sched)->s_time += delta;
    for (t_clock *c = e->s_clocks; c; c = c->c_next) {
        if (c->c_scheduler == sched) {
            c->c_time += delta;
            c->c_nominal += delta;
        }
    }
    systhread_mutex_unlock(e->s_listmutex);
}

t_systhread_mutex scheduler_get_timer_critical(t_object *sched)
{
    t_scheduler *e = sched ? effective(sched) : global();
    return e ? e->s_pollmutex : nullptr;
}

// Schedule records go with their clock at once: their free method would
// take the list mutex held here.
void scheduler_purgeclocks(t_object *sched, t_object *owner)
{
    t_scheduler *e = effective(sched);
    if (!e)
        return;
    systhread_mutex_lock(e->s_listmutex);
    clock_settle(&e->s_clocks);
    unlink_matching(
        &e->s_clocks, [&](t_clock *c) { return c->c_purgeowner == owner && c->c_scheduler == sched; },
        [](t_clock *c) {
            if (schedule_isrecord(c->c_owner))
                schedule_release_locked(c->c_owner);
        });
    systhread_mutex_unlock(e->s_listmutex);
}

void scheduler_gettime(t_object *sched, double *time)
{
    if (!time)
        return;
    if (systhread_inaudioperform()) {
        t_scheduler *e = sched ? effective(sched) : global();
        *time = e ? e->s_audiotime : 0.0;
        return;
    }
    scheduler_gettime_nocache(sched, time);
}


void scheduler_gettime_nocache(t_object *sched, double *time)
{
    if (time)
        *time = scheduler_readtime(sched);
}

void clock_getftime(double *time)
{
    scheduler_gettime(scheduler_get(), time);
}

void clock_getftime_nocache(double *time)
{
    scheduler_gettime_nocache(scheduler_get(), time);
}

long getschedtime(void)
{
    return static_cast<long>(clock_returntime());
}

long gettime(void)
{
    return static_cast<long>(clock_returntime());
}

double gettime_forobject(t_object *x)
{
    double time = 0;
    scheduler_gettime(scheduler_fromobject(x), &time);
    return time;
}

long getexttime(void)
{
    return 0;
}

}
