// Time objects: a time value of an owner that schedules the owner's tick
// function on a clock or setclock (fixed units) or on the owner's transport
// (tempo-relative units), quantized or rate-limited; phases, tempo
// listening and time-signature updates. The owner's time interface.
#include "core/sched/timing/timeobj_private.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/clock.h"
#include "core/sched/timing/itm_attr.h"
#include "core/sched/timing/scheduler.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/setclock.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>

namespace {

// Null until time_setup has run; timeobj_initclass uses it as the sign that both classes exist.
t_class *s_time_class = nullptr;
t_class *s_interface_class = nullptr;

// Longest list positiveminimum_set stores; the atoms after it are dropped.
constexpr long kPositiveMinimumMax = 64;

t_symbol *sym_time()
{
    static t_symbol *s = gensym("time");
    return s;
}

bool is_bbu_unit(t_symbol *u)
{
    return u == gensym("bbu") || u == gensym("bars.beats.units");
}

// The setclock the name is bound to, or null (then plain clock calls).
t_setclock *bound_setclock(t_symbol *name)
{
    // The name alone proves nothing: the bound object must still be valid and must be of class
    // "setclock" before the cast is allowed.
    if (!name || !name->s_thing || !object_valid(name->s_thing))
        return nullptr;
    return object_classname(name->s_thing) == gensym("setclock") ? static_cast<t_setclock *>(name->s_thing)
                                                                 : nullptr;
}

// Looked up through the owner on each call and not kept in the time object, so a transport change
// takes effect at once.
t_itm *transport_of(t_timeobject *x)
{
    itm_interface *i = itm_interface_get(x->owner);
    return i ? i->transport : nullptr;
}

double ticks_of(t_timeobject *x)
{
    if (!x)
        return 0;
    // A bars.beats.units value may be held only in its record, with ticks at 0. Only then are the
    // ticks worked out from the record, using the transport. In 4/4 a duration of 1.0.0 comes to
    // 1920 ticks, at 480 per quarter note.
    if (x->ticks != 0 || !is_bbu_unit(x->unit))
        return x->ticks;
    double t = 0;
    itm_barbeatunitstoticks(transport_of(x), x->bars, x->beats, static_cast<double>(x->units), &t,
                            static_cast<char>(x->flags & TIME_FLAGS_LOCATION));
    return t;
}

// The fixed value in ms, recomputed from samples while the unit is
// "samples".
double fixed_ms(t_timeobject *x)
{
    // The sample count is the lasting value for this unit, and ms is refreshed from it at each
    // call.
    if (x->unit == gensym("samples"))
        x->ms = itm_sampstoms(transport_of(x), x->samples);
    return x->ms;
}

void call_tick(t_timeobject *x)
{
    // The tick function receives the tick owner, the defer value and the time object. A time
    // object without a tick function is just a value holder.
    if (x->tick)
        fn_cast<void (*)(t_object *, long, t_timeobject *)>(x->tick)(x->tickowner, x->defer, x);
}

void write_listened(t_timeobject *x)
{
    if (x->listenattr)
        object_attr_setfloat(x->owner, x->listenattr, time_getms(x));
}

bool may_schedule(t_timeobject *x)
{
    // Without the flag there is no question to ask. With it, the owner's "canschedule" method gets
    // the attribute name and refuses by returning null.
    if (!(x->flags & TIME_FLAGS_CHECKSCHEDULE))
        return true;
    return object_method(x->owner, gensym("canschedule"), x->attrname) != nullptr;
}

// 1 while the record lies ahead of the current position, 0 exactly at it,
// -1 once passed.
long time_comparecounter(t_timeobject *x, t_itm *transport)
{
    long bars = 0, beats = 0;
    double units = 0;
    itm_tickstobarbeatunits(transport, itm_getticks(transport), &bars, &beats, &units, 1);
    // Units are cut to whole numbers so that they compare with the record. The first differing
    // field decides: a record of 3.1.0 against a position of 2.4.240 gives 1, as bar 3 lies after
    // bar 2.
    long cur[3] = {bars, beats, static_cast<long>(units)};
    long rec[3] = {x->bars, x->beats, x->units};
    for (int i = 0; i < 3; ++i)
        if (cur[i] != rec[i])
            return rec[i] > cur[i] ? 1 : -1;
    return 0;
}

// Recomputes ticks and ms of a value that was given as bars.beats.units, since its length depends
// on the time signature. Installed in g_itm_timeobj_timesig by time_setup and also reached through
// time_notify.
void time_updatetimesignature(t_object *o)
{
    auto *x = reinterpret_cast<t_timeobject *>(o);
    if (!(x->flags & TIME_FLAGS_BBUSOURCE))
        return;
    t_itm *transport = transport_of(x);
    if (!transport)
        return;
    // A location the transport has already passed keeps its old ticks.
    if ((x->flags & TIME_FLAGS_LOCATION) && time_comparecounter(x, transport) < 0)
        return;
    itm_barbeatunitstoticks(transport, x->bars, x->beats, static_cast<double>(x->units), &x->ticks,
                            static_cast<char>(x->flags & TIME_FLAGS_LOCATION));
    double tempo = itm_gettempo(transport);
    // At 480 ticks per quarter note, 1920 ticks at tempo 120 give 4 * 500 = 2000 ms. A tempo of 0
    // or less counts as 500 ms per quarter note.
    x->ms = x->ticks / 480.0 * (tempo > 0 ? 60000.0 / tempo : 500.0);
    if (x->flags & TIME_FLAGS_FIXED)
        write_listened(x);
    else if (x->flags & TIME_FLAGS_PERMANENT)
        time_reschedule(x);
}

void *time_notify(t_timeobject *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_attr_modified) {
        // Only a tempo change of a transport matters here, because it alters the ms value of a
        // tempo-relative time without its attribute being set.
        if (x->listenattr && sender && object_classname(sender) == gensym("itm") && data &&
            object_method(data, gensym("getname")) == gensym("tempo"))
            write_listened(x);
    } else if (msg == gensym("timesigchanged")) {
        time_updatetimesignature(&x->ob);
    } else if (msg == gensym("schedresumed")) {
        // Clears the mark of a waiting limited tick; while it stays set, time_schedule_limit drops
        // every call.
        x->pending = 0;
    }
    return nullptr;
}

t_object *time_getowner_method(t_timeobject *x)
{
    return x->tickowner;
}

t_zov_err positiveminimum_get(t_timeobject *x, t_object *, long *ac, t_atom **av)
{
    long n = 0;
    t_atom *atoms = nullptr;
    if (x->positiveminimum)
        atomarray_getatoms(x->positiveminimum, &n, &atoms);
    // No stored minimum reads as the number 0.
    if (n == 0)
        return itm_attr_outfloat(ac, av, 0);
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    for (long i = 0; i < n; ++i)
        (*av)[i] = atoms[i];
    return ERR_NONE;
}

t_zov_err positiveminimum_set(t_timeobject *x, t_object *, long ac, t_atom *av)
{
    // The minimum has a meaning only for objects that must stay positive; on others the setter
    // does nothing.
    if (ac <= 0 || !av || !(x->flags & TIME_FLAGS_POSITIVE))
        return ERR_NONE;
    t_itm *transport = transport_of(x);
    if (!transport)
        return ERR_FAILED;
    if (ac > kPositiveMinimumMax)
        ac = kPositiveMinimumMax;
    // The parse starts from the current value but writes to locals, so the object's own time is
    // untouched by it.
    double ticks = ticks_of(x), ms = x->ms;
    t_symbol *unit = x->unit;
    t_bbu bbu{};
    char src = 0;
    itm_parse(transport, ac, av, x->flags, &ticks, &ms, &unit, &bbu, &src);
    // The number that counts depends on the unit: ms for fixed units, ticks for the rest. Zero or
    // less removes the minimum.
    if ((itm_isunitfixed(unit) ? ms : ticks) <= 0) {
        if (x->positiveminimum)
            object_free(x->positiveminimum);
        x->positiveminimum = nullptr;
        return ERR_NONE;
    }
    if (x->positiveminimum)
        atomarray_setatoms(x->positiveminimum, ac, av);
    else
        x->positiveminimum = atomarray_new(ac, av);
    // The minimum applies to the value held now.
    long n = 0;
    t_atom *cur = nullptr;
    itm_object_format(x, &n, &cur);
    time_setvalue(x, nullptr, n, cur);
    sysmem_freeptr(cur);
    return ERR_NONE;
}

void time_free(t_timeobject *x)
{
    if (itm_interface *i = itm_interface_get(x->owner); i && x->attrname) {
        auto it = i->table->find(x->attrname);
        // A later time object may have taken over the same attribute name, so the entry goes only
        // if it still points to this object.
        if (it != i->table->end() && it->second == x)
            i->table->erase(it);
    }
    if (t_itm *g = itm_getglobal())
        object_detach_byptr(x, g);
    // The global transport was detached just above, so it must not be detached a second time.
    if (x->listened && x->listened != itm_getglobal())
        object_detach_byptr(x, x->listened);
    if (x->clock)
        object_free(x->clock);
    if (x->eventclock)
        object_free(x->eventclock);
    if (x->positiveminimum)
        object_free(x->positiveminimum);
}

void interface_free(itm_interface *i)
{
    // Only the map is deleted; the time objects it points to are not freed here.
    delete i->table;
    i->table = nullptr;
    if (i->transport)
        itm_dereference(i->transport);
    i->transport = nullptr;
}

void time_setup()
{
    s_time_class = class_new("time", nullptr, fn_cast<method>(time_free), sizeof(t_timeobject), nullptr, 0);
    class_addmethod(s_time_class, fn_cast<method>(time_getowner_method), "getowner", ATOM_PRIVATE, 0);
    class_addmethod(s_time_class, fn_cast<method>(time_notify), "notify", ATOM_PRIVATE, 0);
    itm_addattr(s_time_class, attribute_new("positiveminimum", _sym_atom, 0, fn_cast<method>(positiveminimum_get),
                                            fn_cast<method>(positiveminimum_set)));
    class_register(_sym_nobox, s_time_class);
    s_interface_class = class_new("itm_interface", nullptr, fn_cast<method>(interface_free), sizeof(itm_interface),
                                  nullptr, 0);
    class_register(_sym_nobox, s_interface_class);
    // Lets the transport code reach time_updatetimesignature, which is local to this file, through
    // a function pointer.
    g_itm_timeobj_timesig = time_updatetimesignature;
}

} // namespace

void timeobj_initclass()
{
    // May be called any number of times; time_new and itm_interface_new both do so before they
    // allocate.
    if (!s_time_class)
        time_setup();
}

itm_interface *itm_interface_get(t_object *owner)
{
    t_object *v = nullptr;
    // The interface lives in the owner's obex under the symbol "time".
    if (!owner || object_obex_lookup(owner, sym_time(), &v) != ERR_NONE || !v)
        return nullptr;
    // Something else may be stored under that symbol, so the class is checked before the cast.
    return object_class(v) == s_interface_class ? reinterpret_cast<itm_interface *>(v) : nullptr;
}

itm_interface *itm_interface_new(t_object *owner, t_symbol *transportname)
{
    timeobj_initclass();
    auto *i = static_cast<itm_interface *>(object_alloc(s_interface_class));
    if (!i)
        return nullptr;
    i->table = new std::map<t_symbol *, t_timeobject *>;
    i->transport = itm_getfromarg(owner, transportname ? transportname : gensym(""));
    itm_reference(i->transport);
    if (object_obex_store(owner, sym_time(), &i->ob) != ERR_NONE) {
        // interface_free then deletes the table and gives back the transport reference taken
        // above, so nothing is left to undo here.
        object_free(i);
        return nullptr;
    }
    return i;
}

// Parses into locals and stores them only after every test has passed. False means the object
// still holds its old value, unit and flags.
bool itm_object_setparse(t_timeobject *x, t_itm *transport, long argc, t_atom *argv)
{
    double ticks = ticks_of(x), ms = x->ms;
    t_symbol *unit = x->unit;
    t_bbu bbu{x->bars, x->beats, x->units};
    char src = 0;
    if (itm_parse(transport, argc, argv, x->flags, &ticks, &ms, &unit, &bbu, &src) != 0)
        return false;
    if (x->flags & TIME_FLAGS_POSITIVE) {
        if ((ticks < 0 || std::isnan(ticks)) && (ms < 0 || std::isnan(ms)))
            return false;
        // A value that compares below the minimum is refused, not raised: with a minimum of 10 ms,
        // setting 5 ms changes nothing.
        if (x->positiveminimum) {
            long n = 0;
            t_atom *atoms = nullptr;
            atomarray_getatoms(x->positiveminimum, &n, &atoms);
            double mticks = 0, mms = 0;
            t_symbol *munit = nullptr;
            t_bbu mbbu{};
            char msrc = 0;
            if (itm_parse(transport, n, atoms, x->flags, &mticks, &mms, &munit, &mbbu, &msrc) == 0 &&
                itm_compare_times(transport, ms, ticks, unit, mms, mticks, munit) < 0)
                return false;
        }
    }
    x->ticks = ticks;
    x->ms = ms;
    x->unit = unit;
    x->bars = static_cast<long>(bbu.bars);
    x->beats = static_cast<long>(bbu.beats);
    x->units = static_cast<long>(bbu.units);
    // The fixed flag follows the unit on every parse. It decides later whether time_schedule,
    // time_stop and the others use the plain clock or the transport.
    if (itm_isunitfixed(unit)) {
        x->flags |= TIME_FLAGS_FIXED;
        if (unit == gensym("samples")) {
            double sr = itm_getsr(transport);
            // For example, 100 ms at a rate of 48000 is kept as 4800 samples. A rate of 0 or less
            // is taken as 44100.
            x->samples = ms * (sr > 0 ? sr : 44100.0) * 0.001;
        }
    } else {
        x->flags &= ~TIME_FLAGS_FIXED;
    }
    // Remembered so that a new time signature recomputes only values that came from
    // bars.beats.units.
    if (src)
        x->flags |= TIME_FLAGS_BBUSOURCE;
    else
        x->flags &= ~TIME_FLAGS_BBUSOURCE;
    return true;
}

void itm_object_format(t_timeobject *x, long *argc, t_atom **argv)
{
    // The atoms handed back belong to the caller, who frees them with sysmem_freeptr.
    itm_format(transport_of(x), x->flags, x->unit, argc, argv, x->ms, ticks_of(x));
}

void time_reschedule(t_timeobject *x)
{
    // Schedules without quantizing, and only if the owner does not refuse.
    if (may_schedule(x))
        time_schedule(x, nullptr);
}

extern "C" {

t_timeobject *time_new(t_object *owner, t_symbol *attrname, method tick, long flags)
{
    timeobj_initclass();
    auto *x = static_cast<t_timeobject *>(object_alloc(s_time_class));
    if (!x)
        return nullptr;
    itm_interface *i = itm_interface_get(owner);
    // The first time object of an owner creates the owner's interface, on the transport that an
    // empty name stands for.
    if (!i && owner)
        i = itm_interface_new(owner, nullptr);
    // A second object with the same name replaces the first in the table; time_free allows for
    // that.
    if (i && attrname)
        (*i->table)[attrname] = x;
    if (t_itm *g = itm_getglobal())
        object_attach_byptr_register(x, g, _sym_nobox);
    if (owner)
        object_obex_storeflags(x, gensym("#S"), scheduler_fromobject(owner), 2);
    x->owner = owner;
    x->tickowner = owner;
    x->attrname = attrname;
    x->tick = tick;
    x->flags = flags;
    x->unit = gensym((flags & TIME_FLAGS_TICKSONLY) ? "ticks" : "ms");
    x->eventlist = gensym("");
    x->setclockname = gensym("");
    if (flags & TIME_FLAGS_USECLOCK) {
        // In limited mode both clocks call time_tick on the time object, which calls the tick
        // function and moves the limit on. Otherwise the clocks call the tick function on the
        // owner directly.
        bool limited = flags & TIME_FLAGS_USEQUEUE;
        void *clockowner = limited ? static_cast<void *>(x) : owner;
        method task = limited ? fn_cast<method>(time_tick) : tick;
        x->clock = clock_new(clockowner, task);
        x->eventclock = itmclock_new(static_cast<t_object *>(clockowner), &x->ob, task, nullptr,
                                     flags & TIME_FLAGS_PERMANENT);
    }
    return x;
}

t_timeobject *time_new_custom(t_object *owner, t_symbol *attrname, method tick, long flags, t_object *tickowner)
{
    t_timeobject *x = time_new(owner, attrname, tick, flags);
    if (x)
        x->tickowner = tickowner;
    return x;
}

t_timeobject *time_getnamed(t_object *owner, t_symbol *attrname)
{
    itm_interface *i = itm_interface_get(owner);
    if (!i || !attrname)
        return nullptr;
    auto it = i->table->find(attrname);
    return it == i->table->end() ? nullptr : it->second;
}

t_itm *time_getitm(t_timeobject *x)
{
    return x ? transport_of(x) : nullptr;
}

t_object *time_getowner(t_timeobject *x)
{
    // Returns the tick owner, which differs from the owner for objects made by time_new_custom.
    return x ? x->tickowner : nullptr;
}

void time_setvalue(t_timeobject *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!x)
        return;
    itm_interface *i = itm_interface_get(x->owner);
    if (!i)
        return;
    t_atom buf[64];
    // A message other than "list" carries its first word in s, so it is put back in front of the
    // arguments. The buffer holds 64 atoms: with 100 arguments, 63 are copied and argc becomes 64.
    if (s && s != _sym_list) {
        long n = argc < 63 ? argc : 63;
        atom_setsym(buf, s);
        for (long k = 0; k < n; ++k)
            buf[k + 1] = argv[k];
        argc = n + 1;
        argv = buf;
    }
    itm_object_setparse(x, i->transport, argc, argv);
    if (x->flags & TIME_FLAGS_PERMANENT)
        time_reschedule(x);
    // Runs after the parse even if that refused the input; the attribute then gets the unchanged
    // value again.
    write_listened(x);
    if (x->attrname)
        object_attr_touch(x->owner, x->attrname);
}

void time_schedule(t_timeobject *x, t_timeobject *quantize)
{
    if (!x)
        return;
    // Fixed units run on the plain clock or its setclock and ignore quantize, which is a matter of
    // transport ticks.
    if (x->flags & TIME_FLAGS_FIXED) {
        setclock_fdelay(bound_setclock(x->setclockname), x->clock, fixed_ms(x));
        return;
    }
    t_itm *transport = transport_of(x);
    if (!transport || !x->eventclock)
        return;
    double d = ticks_of(x);
    // A permanent location is a position on the transport, so the clock is set to that position
    // instead of being delayed from now.
    if ((x->flags & TIME_FLAGS_PERMANENT) && (x->flags & TIME_FLAGS_LOCATION)) {
        itmclock_set(x->eventclock, transport, nullptr, d);
        return;
    }
    long quantum = 0;
    if (quantize) {
        d = time_calcquantize(x, transport, quantize);
        quantum = static_cast<long>(ticks_of(quantize));
    }
    itmclock_delay(x->eventclock, transport, nullptr, d, quantum);
}

// Returns the delay, near the object's own, that makes the tick land on a multiple of the quantize
// value. At position 1000 with delay 480 and grid 480, the target 1480 is 3.08 steps; it goes down
// to 1440, so the delay is 440.
double time_calcquantize(t_timeobject *x, t_itm *transport, t_timeobject *quantize)
{
    double d = ticks_of(x);
    double q = ticks_of(quantize);
    // A grid of 0 means no quantizing and would otherwise be a divisor below.
    if (q == 0)
        return d;
    double t = itm_getticks(transport) + d;
    double r = t / q;
    double n = std::trunc(r);
    double f = r - n;
    // A fraction above 0.49 goes up. So does any fraction when the grid is wider than the delay,
    // as rounding down could then give a time already gone. At position 1000 with delay 120 and
    // grid 480, the target 1120 goes up to 1440, a delay of 440.
    if (f > 0.49 || (f > 0 && q > d))
        n += 1;
    double a = q * n - t;
    return d + a < 0 ? d - a : d + a;
}

void time_now(t_timeobject *x, t_timeobject *quantize)
{
    if (!x)
        return;
    if (x->flags & TIME_FLAGS_FIXED) {
        setclock_fdelay(bound_setclock(x->setclockname), x->clock, 0);
        return;
    }
    t_itm *transport = transport_of(x);
    if (!transport || !x->eventclock)
        return;
    if ((x->flags & TIME_FLAGS_PERMANENT) && (x->flags & TIME_FLAGS_LOCATION)) {
        itmclock_set(x->eventclock, transport, nullptr, 0);
        return;
    }
    double delay = 0;
    long quantum = 0;
    if (quantize) {
        // The value is set to zero for a moment so that time_calcquantize returns just the
        // distance to the next grid line: 440 at position 1000 with a grid of 480, and 0 at
        // position 960. Ticks and unit must both be put back afterwards.
        double saved = x->ticks;
        x->ticks = 0;
        // A zero value with a bbu unit would read its record.
        t_symbol *unit = x->unit;
        x->unit = gensym("ticks");
        delay = time_calcquantize(x, transport, quantize);
        x->unit = unit;
        x->ticks = saved;
        quantum = static_cast<long>(quantize->ticks);
    }
    itmclock_delay(x->eventclock, transport, nullptr, delay, quantum);
}

void time_stop(t_timeobject *x)
{
    if (!x)
        return;
    // Picks the clock by the current unit, in the same way as time_schedule.
    if (x->flags & TIME_FLAGS_FIXED)
        setclock_unset(bound_setclock(x->setclockname), x->clock);
    else
        itmclock_unset(x->eventclock);
}

// Ticks at most once per interval. With an interval of 100 ms and nextallowed at 0, a call at 0
// ticks at once, a call at 30 sets the clock for 70 ms later, and a call at 50 is dropped because
// one is pending. The clock then runs time_tick at 100.
void time_schedule_limit(t_timeobject *x, t_timeobject *quantize)
{
    if (!x || x->pending)
        return;
    if (x->flags & TIME_FLAGS_FIXED) {
        double t = 0;
        scheduler_gettime(scheduler_fromobject(&x->ob), &t);
        if (t < x->nextallowed) {
            x->pending = 1;
            clock_fdelay(x->clock, x->nextallowed - t);
            return;
        }
        x->nextallowed = t + fixed_ms(x);
        call_tick(x);
        x->pending = 0;
        return;
    }
    t_itm *transport = transport_of(x);
    if (!transport)
        return;
    double d = ticks_of(x);
    double p = itm_getticks(transport);
    if (quantize)
        d = time_calcquantize(x, transport, quantize);
    // Kept because time_tick, called by the clock, has no quantize argument but needs the same
    // grid for the next limit.
    x->limitquantize = quantize;
    // A limit this far ahead means the transport has jumped back. With nextallowed at 5000, a jump
    // to 0 and an interval of 480, 5000 exceeds 580, so the limit drops to 0 and the tick comes at
    // once instead of after a long silence.
    if (x->nextallowed > p + 100 + d)
        x->nextallowed = p;
    if (p >= x->nextallowed) {
        call_tick(x);
        x->pending = 0;
        x->nextallowed = p + d;
        return;
    }
    x->pending = 1;
    if (x->eventclock) {
        long quantum = quantize ? static_cast<long>(ticks_of(quantize)) : 0;
        x->eventclock->quantum = quantum;
        // The limit is a transport position, so the clock is set to it and not delayed by a
        // difference.
        itmclock_set(x->eventclock, transport, nullptr, x->nextallowed);
    }
}

void time_tick(t_timeobject *x)
{
    if (!x)
        return;
    // Read before the tick because the mark is cleared afterwards. While it is still set, calls of
    // time_schedule_limit from inside the tick function return at once.
    bool was_pending = x->pending;
    call_tick(x);
    x->pending = 0;
    // Only a tick that the limiter had put off starts a new interval; one set by time_schedule
    // leaves the limit alone.
    if (!was_pending)
        return;
    if (x->flags & TIME_FLAGS_FIXED) {
        double t = 0;
        scheduler_gettime(scheduler_fromobject(&x->ob), &t);
        x->nextallowed = t + fixed_ms(x);
        return;
    }
    t_itm *transport = transport_of(x);
    if (!transport)
        return;
    double d = x->limitquantize ? time_calcquantize(x, transport, x->limitquantize) : ticks_of(x);
    x->nextallowed = itm_getticks(transport) + d;
}

double time_getms(t_timeobject *x)
{
    if (!x)
        return 0;
    if (x->flags & TIME_FLAGS_FIXED)
        return fixed_ms(x);
    // Tempo-relative values are converted anew on each call, so the result can change while the
    // stored value does not.
    return itm_tickstoms(transport_of(x), ticks_of(x));
}

double time_getticks(t_timeobject *x)
{
    return ticks_of(x);
}

void time_setticks(t_timeobject *x, double ticks)
{
    // Writes the tick count alone; unit, ms and record stay. Setting 0 on a bars.beats.units value
    // therefore makes ticks_of fall back to the record.
    if (x)
        x->ticks = ticks;
}

// Reports where the transport stands within the current period, from 0 up to 1, and how much that
// grows per sample. Each output pointer may be null. For fixed units only the phase is written,
// and without a transport nothing is.
void time_getphase(t_timeobject *x, double *phase, double *slope, double *ticks)
{
    if (!x)
        return;
    if (x->flags & TIME_FLAGS_FIXED) {
        if (phase)
            *phase = 0;
        return;
    }
    t_itm *transport = transport_of(x);
    if (!transport)
        return;
    double pos = 0;
    // While an event is being handled its own position is used; otherwise the transport's source
    // is asked.
    if (transport->curevent != 0 && itm_inevent(transport)) {
        pos = transport->curevent;
    } else if (transport->source && transport->source->getticks) {
        double second = 0;
        transport->source->getticks(transport->source, transport, &pos, &second);
    }
    double period = ticks_of(x);
    long n = 4, u = 4;
    itm_gettimesignature(transport, &n, &u);
    double p = 0;
    // Exactly one bar is measured from the bar line and not from position 0, since bars of other
    // lengths may have gone before. In 3/4 a beat is 480 ticks and the bar 1440, so beat 2 plus
    // 240 units gives 720 / 1440 = 0.5.
    if (is_bbu_unit(x->unit) && x->bars == 1 && x->beats == 0 && x->units == 0) {
        double a = 1920.0 / static_cast<double>(u ? u : 4);
        long bars = 0, beat = 0;
        double units = 0;
        itm_tickstobarbeatunits(transport, pos, &bars, &beat, &units, 1);
        period = static_cast<double>(n) * a;
        p = (static_cast<double>(beat - 1) * a + units) / period;
    } else {
        p = period != 0 ? std::fmod(pos, period) / period : 0;
    }
    if (phase)
        *phase = p;
    if (ticks)
        *ticks = pos;
    if (slope) {
        *slope = 0;
        // A stopped transport or an empty period has slope 0. Otherwise the period becomes ms,
        // then seconds, then samples: 480 ticks at tempo 120 and resolution 480 last 500 ms, which
        // at 48000 gives 1/24000 per sample.
        if (itm_getstate(transport) && period != 0) {
            double sr = std::trunc(itm_getsr(transport));
            double tempo = itm_gettempo(transport);
            *slope = 1.0 / (sr * (period / (tempo * itm_getresolution() / 60000.0) / 1000.0));
        }
    }
}

void time_listen(t_timeobject *x, t_symbol *attrname)
{
    if (!x)
        return;
    t_itm *transport = transport_of(x);
    if (!transport)
        return;
    x->listenattr = attrname;
    // time_new has already attached the object to the global transport, so only another transport
    // needs attaching, and only on the first call. The one attached is remembered for time_free.
    if (!x->listening && transport != itm_getglobal()) {
        object_attach_byptr_register(x, transport, _sym_nobox);
        x->listened = transport;
    }
    x->listening = 1;
    write_listened(x);
}

void time_setclock(t_timeobject *x, t_symbol *setclockname)
{
    if (!x || !x->clock)
        return;
    // Stays at -1 if no clock is running, and then nothing is started on the new setclock.
    double remaining = -1;
    if (t_setclock *sc = bound_setclock(x->setclockname)) {
        if (clock_isset_nolock(x->clock))
            remaining = x->clock->c_nominal - setclock_fgettime(sc);
        setclock_unset(sc, x->clock);
    } else if (clock_isset_nolock(x->clock)) {
        double now = 0;
        scheduler_gettime(x->clock->c_scheduler, &now);
        remaining = x->clock->c_time - now;
    }
    x->setclockname = setclockname ? setclockname : gensym("");
    if (remaining >= 0)
        setclock_fdelay(bound_setclock(x->setclockname), x->clock, remaining);
}

void time_enable_attributes(t_timeobject *x)
{
    if (!x || !x->owner)
        return;
    t_atom disabled;
    // Fixed units use neither a grid nor a transport, so both attributes are marked disabled, and
    // enabled again once the unit is tempo-relative. Attributes the owner does not have are
    // skipped.
    atom_setlong(&disabled, (x->flags & TIME_FLAGS_FIXED) ? 1 : 0);
    for (const char *name : {"quantize", "transport"})
        if (object_attr_get(x->owner, gensym(name)))
            object_attr_attr_setvalueof(x->owner, gensym(name), _sym_disabled, 1, &disabled);
}

long time_isfixedunit(t_timeobject *x)
{
    return x && (x->flags & TIME_FLAGS_FIXED) ? 1 : 0;
}

void time_changetransport(t_timeobject *x, t_itm *oldtransport, t_itm *newtransport)
{
    if (!x)
        return;
    // The event clock is taken off before the change and not set again here; that is left to the
    // owner's "reschedule" method.
    itmclock_unset(x->eventclock);
    if (oldtransport)
        object_detach_byptr(x, oldtransport);
    if (newtransport)
        object_attach_byptr_register(x, newtransport, _sym_nobox);
    // Comes last, so that the object already gets the new transport's notifications when the owner
    // reschedules it.
    object_method(x->owner, gensym("reschedule"), x);
}

}
