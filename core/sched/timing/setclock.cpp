// The setclock object: a named time base whose client clocks fire when its
// time reaches them. Aliases (later setclocks of a taken name) act on the
// master that owns the name.
#include "zov/setclock.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/clock.h"
#include "core/sched/timing/scheduler.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps a time under a name and fires client clocks as that time reaches them. A symbol's s_thing
// leads to the master of the name, and nearly all messages go through master_of first, so aliases
// share the master's time and clients. Input reaches setclock_float, while self-ticking modes
// advance through their tick clock; both lead to fire_due, which runs the clients in time order. A
// setclock can itself be driven by another, its tick then being a client on the source's list.
// Listed setclocks are chained from the symbol "_clox", which setclock_free searches for an alias
// to take over a freed master's name.
struct _setclock {
    t_object ob;
    t_clock *tick;
    t_clock *clients; // sorted by their time in this time base (c_nominal)
    t_symbol *name;
    long mode;
    // While clients fire, this is the due time of the one being fired, so a delay set from its
    // callback counts from there.
    double time;
    double lastreal;
    double multiplier;
    // Time between the setclock's own ticks, measured on the source if there is one, else on the
    // scheduler.
    double interval;
    // Added at each tick: to the time in mul mode, to position (so in 1024ths) in interp mode.
    double increment;
    double position; // interp: time × 1024
    double lastinput;
    // Where the current interp segment starts; it runs up to segbase + lastinput - 1.
    double segbase;
    // The setclock whose time drives the tick; null for the scheduler.
    t_setclock *source;
    t_setclock *next;
    // Null in a master.
    t_setclock *master;
    t_symbol *modesym;
    void *outlet;
};

namespace {

// ticks_by_itself tests the range from MODE_EXT to MODE_SMPTE, so the number of a mode decides
// whether it rearms its own tick.
enum { MODE_NONE = 0, MODE_PASS = 1, MODE_ADD = 2, MODE_EXT = 4, MODE_INTERP = 5, MODE_MUL = 6, MODE_SMPTE = 7 };

t_class *s_setclock_class = nullptr;

t_symbol *sym_clox()
{
    static t_symbol *s = gensym("_clox");
    return s;
}

// Returns a reference into the symbol, so that assigning to it, or unlinking through its address,
// changes the head of the list itself.
t_setclock *&list_head()
{
    return *reinterpret_cast<t_setclock **>(&sym_clox()->s_thing);
}

// A name's s_thing can hold any object, so validity is tested before the class is read.
bool is_setclock(void *o)
{
    return o && object_valid(o) && object_class(o) == s_setclock_class;
}

t_setclock *master_of(t_setclock *x)
{
    while (x && x->master)
        x = x->master;
    return x;
}

double scheduler_now()
{
    return clock_returntime();
}

// Client clocks live in c_nominal (their time here) on the setclock's own
// list, after every client of equal time.
void insert_client(t_setclock *x, t_clock *c, double time)
{
    // A clock has one c_next and can be on one list only. It must leave its old list before the
    // walk, since that may be this very list.
    clock_unset(c);
    t_clock **link = &x->clients;
    while (*link && (*link)->c_nominal <= time)
        link = &(*link)->c_next;
    c->c_next = *link;
    *link = c;
    c->c_list = &x->clients;
    c->c_nominal = time;
    c->c_time = time;
}

// Fires every client due by T in order, the time moving to each.
void fire_due(t_setclock *x, double t)
{
    while (x->clients && x->clients->c_nominal <= t) {
        x->time = x->clients->c_nominal;
        // Unlinked before it fires, so the callback may set the clock again. With the time at 0
        // and t at 35, a client that starts at 10 and keeps asking for 10 more fires at 10, 20 and
        // 30, then waits at 40.
        clock_fire(clock_unlinkhead(&x->clients));
    }
}

bool ticks_by_itself(const t_setclock *x)
{
    return x->mode >= MODE_EXT && x->mode <= MODE_SMPTE;
}

// Restarts the tick clock at once: on the source at its time, else now.
void restart(t_setclock *x)
{
    // Placed at the source's present time, the tick is due at the source's next fire_due that
    // reaches it.
    if (x->source)
        insert_client(x->source, x->tick, x->source->time);
    else
        clock_fdelay(x->tick, 0);
}

// Serves as the tick clock's callback and is also called directly by setclock_float and
// setclock_set. In pass and add modes the caller has already moved the time, and only the firing
// is left to do.
void setclock_tick(t_setclock *x)
{
    double t = x->time;
    switch (x->mode) {
    case MODE_EXT:
    case MODE_SMPTE: {
        // No time source: the input is 0; a jump of more than 500 shifts
        // every client by the jump.
        double input = 0;
        double jump = input - x->time;
        // All clients move by the same amount, so the list stays sorted. With the time at 600 the
        // jump is -600, and a client at 650 moves to 50, still 50 ahead.
        if (jump > 500 || jump < -500)
            for (t_clock *c = x->clients; c; c = c->c_next)
                c->c_time = c->c_nominal += jump;
        t = input;
        break;
    }
    case MODE_INTERP:
        x->position += x->increment;
        // The time stops at the end of the segment until the next input. With segbase 110 and
        // lastinput 10 it goes no further than 119.
        t = std::min(x->segbase + x->lastinput - 1, x->position / 1024.0);
        break;
    case MODE_MUL:
        // With an interval of 5 and a multiplier of 2 the increment is 2.5, so the time runs at
        // half speed.
        t = x->time + x->increment;
        break;
    default:
        break;
    }
    fire_due(x, t);
    // fire_due leaves the time at the last client fired; it still has to go on to t.
    x->time = t;
    if (ticks_by_itself(x)) {
        if (x->source)
            insert_client(x->source, x->tick, x->source->time + x->interval);
        else
            clock_fdelay(x->tick, x->interval);
    }
}

// Used for a new name and for an alias that inherits one. An alias has no tick clock until then,
// and its own mode symbol is looked up only here.
void setup_master(t_setclock *x)
{
    x->master = nullptr;
    if (!x->tick)
        x->tick = clock_new(x, fn_cast<method>(setclock_tick));
    x->name->s_thing = x;
    x->mode = setclock_symtomode(x->modesym);
    switch (x->mode) {
    case MODE_EXT:
    case MODE_SMPTE:
        x->time = x->lastreal = 0;
        clock_fdelay(x->tick, 0);
        break;
    case MODE_MUL:
        x->time = x->lastreal = scheduler_now();
        // The multiplier cannot be 0 here: setclock_new replaces 0 by 1, and setclock_float
        // ignores it.
        x->increment = x->interval / x->multiplier;
        x->position = 0;
        clock_fdelay(x->tick, 0);
        break;
    default:
        break;
    }
}

void *setclock_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || argv->a_type != ATOM_SYMBOL) {
        object_error(nullptr, "setclock: bad arguments");
        return nullptr;
    }
    auto *x = static_cast<t_setclock *>(object_alloc(s_setclock_class));
    if (!x)
        return nullptr;
    floatin(x, 1);
    x->outlet = floatout(x);
    x->interval = 5;
    x->multiplier = argc > 2 && atom_getfloat(argv + 2) != 0 ? atom_getfloat(argv + 2) : 1.0;
    x->name = argv->a_w.w_sym;
    x->modesym = argc > 1 && argv[1].a_type == ATOM_SYMBOL ? argv[1].a_w.w_sym : gensym("");
    void *bound = x->name->s_thing;
    if (is_setclock(bound)) {
        x->master = master_of(static_cast<t_setclock *>(bound));
    } else if (bound) {
        object_error(nullptr, "%s in use", x->name->s_name);
        // Left off the list, which tells setclock_free that the name belongs to something else.
        return x;
    } else {
        setup_master(x);
    }
    x->next = list_head();
    list_head() = x;
    return x;
}

void setclock_free(t_setclock *x)
{
    // The clients belong to others: they are left unset, neither freed nor passed to the heir.
    while (t_clock *c = clock_unlinkhead(&x->clients))
        (void)c;
    if (x->tick) {
        // Takes the tick off the source's list, which would otherwise still point to a freed
        // clock.
        if (x->source)
            clock_unset(x->tick);
        object_free(x->tick);
        x->tick = nullptr;
    }
    bool listed = false;
    for (t_setclock **link = &list_head(); *link; link = &(*link)->next) {
        if (*link == x) {
            *link = x->next;
            listed = true;
            break;
        }
    }
    if (!listed || x->master)
        return;
    // The first alias takes the name over; the others follow it.
    t_setclock *heir = nullptr;
    // New setclocks go to the head of the list, so the heir is the most recently made alias.
    // setup_master binds the name to it, and the aliases further down are pointed at it.
    for (t_setclock *s = list_head(); s; s = s->next) {
        if (s->master != x)
            continue;
        if (!heir) {
            heir = s;
            setup_master(heir);
        } else {
            s->master = heir;
        }
    }
    // Without an heir the name becomes free again, unless something else has been bound to it
    // meanwhile.
    if (!heir && x->name->s_thing == x)
        x->name->s_thing = nullptr;
}

void setclock_float(t_setclock *x, double v)
{
    x = master_of(x);
    switch (x->mode) {
    case MODE_MUL:
        if (v != 0) {
            x->multiplier = v;
            x->increment = x->interval / v;
            x->position = 0;
        }
        restart(x);
        break;
    case MODE_PASS:
        x->time = v;
        setclock_tick(x);
        break;
    case MODE_ADD:
        x->time += v;
        setclock_tick(x);
        break;
    case MODE_INTERP: {
        double end = x->segbase + x->lastinput - 1;
        // Input may come before the ticks have reached the end of the segment; clients due by then
        // fire now instead of being passed over.
        fire_due(x, end);
        x->time = end + 1;
        x->lastinput = v;
        double now = scheduler_now();
        double elapsed = now - x->lastreal;
        // Spreads the new segment over the time the last one took. An input of 10 at interval 5,
        // 50 after the previous input, gives 1024, or one unit a tick, so ten ticks cover it. An
        // elapsed time of 0 or less counts as 1.
        x->increment = v * x->interval * 1024.0 / (elapsed > 0 ? elapsed : 1.0);
        x->position = 1024.0 * x->time;
        x->lastreal = now;
        x->segbase = x->time;
        restart(x);
        break;
    }
    default:
        break;
    }
}

void setclock_int(t_setclock *x, t_atom_long v)
{
    setclock_float(x, static_cast<double>(v));
}

void setclock_ft1(t_setclock *x, double v)
{
    x = master_of(x);
    x->interval = std::clamp(v, 0.001, 50000.0);
    if (x->mode == MODE_MUL) {
        // The increment depends on the interval, so it is worked out again to keep the speed the
        // same at the new tick rate.
        x->increment = x->interval / (x->multiplier != 0 ? x->multiplier : 1.0);
        x->position = 0;
    }
}

void setclock_set(t_setclock *x, double v)
{
    x = master_of(x);
    // In add mode at time 100, a float of 5 gives 105 but a set of 5 gives 5.
    if (x->mode == MODE_PASS || x->mode == MODE_ADD)
        x->time = v;
    else
        x->time += v;
    setclock_tick(x);
}

// The time is the master's, but it leaves by the outlet of the setclock that got the message.
void setclock_bang(t_setclock *x)
{
    t_setclock *m = master_of(x);
    if (m->mode != MODE_NONE)
        outlet_float(x->outlet, m->time);
}

void setclock_clock(t_setclock *x, t_symbol *name)
{
    x = master_of(x);
    if (x->mode == MODE_NONE)
        return;
    t_setclock *source = nullptr;
    if (name && name->s_name[0]) {
        // A name that is no setclock leaves the present source and tick as they were.
        if (!is_setclock(name->s_thing)) {
            object_error(&x->ob, "%s not a setclock", name->s_name);
            return;
        }
        source = static_cast<t_setclock *>(name->s_thing);
    }
    x->source = source;
    if (ticks_by_itself(x)) {
        clock_unset(x->tick);
        if (source)
            insert_client(source, x->tick, source->time);
    }
}

void setclock_reset(t_setclock *x, double v)
{
    x = master_of(x);
    if (x->mode != MODE_INTERP)
        return;
    // The next tick works out the time from position and segbase, so both move along: a v of 10
    // gives a position of 10240.
    x->position = 1024.0 * v;
    x->segbase = v;
    x->time = v;
    x->lastreal = v;
}

void setclock_assist(t_setclock *, void *, long msg, long arg, char *s)
{
    const char *text = nullptr;
    if (msg == 1)
        text = arg == 0 ? " Time Values or Adjustments" : " Time Update Interval";
    else if (msg == 2)
        text = " Current Time of Clock (bang Message)";
    if (text && s)
        std::strcpy(s, text);
}

} // namespace

extern "C" {

void c_setclock(void)
{
    if (s_setclock_class)
        return;
    t_class *c = class_new("setclock", fn_cast<method>(setclock_new), fn_cast<method>(setclock_free),
                           sizeof(t_setclock), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(setclock_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(setclock_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(setclock_ft1), "ft1", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(setclock_set), "set", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(setclock_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(setclock_clock), "clock", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(setclock_reset), "reset", ATOM_DEFAULT_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(setclock_delay), "delay", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(setclock_fdelay), "fdelay", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(setclock_unset), "unset", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(setclock_print), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(setclock_assist), "assist", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_setclock_class = c;
}

long setclock_symtomode(t_symbol *s)
{
    static const struct {
        const char *name;
        long mode;
    } modes[] = {{"", MODE_PASS},    {"pass", MODE_PASS}, {"add", MODE_ADD},    {"ext", MODE_EXT},
                 {"interp", MODE_INTERP}, {"mul", MODE_MUL},   {"smpte", MODE_SMPTE}};
    const char *name = s ? s->s_name : "";
    for (const auto &m : modes)
        if (std::strcmp(m.name, name) == 0)
            return m.mode;
    // An unknown name gives MODE_NONE, in which setclock_bang sends nothing and setclock_clock
    // returns at once.
    object_error(nullptr, "setclock: no mode %s", name);
    return MODE_NONE;
}

void setclock_fdelay(t_setclock *x, t_clock *c, double delay)
{
    if (!c)
        return;
    // A null setclock stands for the scheduler, as it does in setclock_fgettime and
    // setclock_print.
    if (!x) {
        clock_fdelay(c, delay);
        return;
    }
    x = master_of(x);
    // With the master at 40, a delay of 10 fires once its time reaches 50, however long that
    // takes.
    insert_client(x, c, x->time + delay);
}

void setclock_delay(t_setclock *x, t_clock *c, long delay)
{
    setclock_fdelay(x, c, static_cast<double>(delay));
}

// The setclock is not needed, since c_list records which list the clock is on.
void setclock_unset(t_setclock *, t_clock *c)
{
    clock_unset(c);
}

double setclock_fgettime(t_setclock *x)
{
    if (!x)
        return clock_returntime();
    t_setclock *m = master_of(x);
    switch (m->mode) {
    case MODE_PASS:
    case MODE_ADD:
    case MODE_MUL:
        return m->time;
    case MODE_EXT:
    case MODE_SMPTE:
        return 0;
    default:
        return clock_returntime();
    }
}

long setclock_gettime(t_setclock *x)
{
    // The cast drops the fraction: 12.9 reads as 12.
    return static_cast<long>(setclock_fgettime(x));
}

double setclock_getftime(t_setclock *x, double *time)
{
    double t = setclock_fgettime(x);
    if (time)
        *time = t;
    return t;
}

void setclock_print(t_setclock *x)
{
    if (!x) {
        post("system clock");
        return;
    }
    t_setclock *m = master_of(x);
    post("setclock %s at %.4f:", m->name->s_name, m->time);
    long i = 0;
    for (t_clock *c = m->clients; c; c = c->c_next, ++i) {
        // The owner is tested first, so that no class name is read from an invalid object; its
        // name is then left blank.
        const char *owner = object_valid(c->c_owner) ? object_classname(c->c_owner)->s_name : "";
        post(" %ld time %.4f fun %lx owner %s", i, c->c_nominal, reinterpret_cast<unsigned long>(c->c_fn), owner);
    }
}

}
