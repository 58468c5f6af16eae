// Clock sources: the built-in "internal" source that extrapolates a
// transport's position from its reference point, and named sources whose
// slots other code fills in and that notify their transports.
#include "core/sched/timing/itm_private.h"

#include "core/object/messages/dispatch.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Null until itm_clocksource_initclass runs; itm_clocksource_getnamed returns null for every name
// before that.
t_class *s_source_class = nullptr;

std::map<t_symbol *, t_itm_clocksource *> &source_table()
{
    // Created on first use and never deleted, so the table outlives the destruction of static
    // objects at exit.
    static auto *table = new std::map<t_symbol *, t_itm_clocksource *>;
    return *table;
}

// The audio engine's sample rate when one is bound to "dsp"; else the
// output stays, except in the host program for sources other than "dova".
void builtin_getsr(t_itm_clocksource *src, t_itm *, double *sr)
{
    auto *dsp = static_cast<t_object *>(gensym("dsp")->s_thing);
    if (dsp && object_valid(dsp)) {
        t_atom rv{};
        // A failed call leaves sr as the caller preset it.
        if (object_method_typed(dsp, gensym("getsr"), 0, nullptr, &rv) == ERR_NONE)
            *sr = atom_getfloat(&rv);
        return;
    }
    if ((zov_target_flags_get() & ZOV_TARGET_ZFD) && src->name != gensym("dova"))
        *sr = 0;
}

void internal_getticks(t_itm_clocksource *, t_itm *x, double *a, double *ticks)
{
    // While one of the transport's events runs on this thread, the event's own position is
    // reported, so what it reads does not drift with the time its code takes. Other threads get
    // the extrapolated position. Since curevent 0 means no event, an event at position 0 also
    // takes the extrapolated branch.
    double p = x->curevent != 0 && itm_inevent(x) ? x->curevent : itm_internal_position(x, itm_now(x));
    *a = p;
    *ticks = p;
}

long internal_getstate(t_itm_clocksource *, t_itm *x)
{
    return x->state;
}

void internal_gettempo(t_itm_clocksource *, t_itm *x, double *bpm)
{
    *bpm = x->internaltempo;
}

void internal_gettimesignature(t_itm_clocksource *, t_itm *x, long *beats, long *unit)
{
    *beats = x->beatsperbar;
    *unit = x->beatunit;
}

// Until other code fills its slots, a named source reports position 0, state 0, 127 bpm and 4/4.
void named_getticks(t_itm_clocksource *, t_itm *, double *a, double *ticks)
{
    *a = 0;
    *ticks = 0;
}

long named_getstate(t_itm_clocksource *, t_itm *)
{
    return 0;
}

void named_gettempo(t_itm_clocksource *, t_itm *, double *bpm)
{
    *bpm = 127.0;
}

void named_gettimesignature(t_itm_clocksource *, t_itm *, long *beats, long *unit)
{
    *beats = 4;
    *unit = 4;
}

t_itm_clocksource *source_new(t_symbol *name)
{
    auto *src = static_cast<t_itm_clocksource *>(object_alloc(s_source_class));
    if (!src)
        return nullptr;
    src->getticks = named_getticks;
    src->getstate = named_getstate;
    src->name = name;
    src->userword = 0;
    src->gettempo = named_gettempo;
    src->gettimesignature = named_gettimesignature;
    src->getsr = builtin_getsr;
    // Registered under a unique symbol, not under its own name; finding a source by name goes
    // through the table.
    object_register(_sym_nobox, symbol_unique(), src);
    // emplace would keep an older entry of the same name, so a caller has to know that the name is
    // new; itm_clocksource_getnamed looks it up first.
    source_table().emplace(name, src);
    return src;
}

} // namespace

static_assert(sizeof(t_itm_clocksource) == 88, "a clock source is 88 bytes");

void itm_clocksource_initclass()
{
    s_source_class = class_new("itm_clocksource", nullptr, nullptr, sizeof(t_itm_clocksource), nullptr, 0);
    class_register(_sym_nobox, s_source_class);
    // Starts as an ordinary named source, then has four slots replaced; getsr stays builtin_getsr.
    // Being in the table, it is also found and listed by name.
    t_itm_clocksource *src = source_new(gensym("internal"));
    if (!src)
        return;
    src->getticks = internal_getticks;
    src->getstate = internal_getstate;
    src->gettempo = internal_gettempo;
    src->gettimesignature = internal_gettimesignature;
    s_itm_internal_source = src;
}

void itm_clocksource_attach(t_itm *x, t_itm_clocksource *src)
{
    if (src)
        object_attach_byptr(x, src);
}

void itm_clocksource_detach(t_itm *x, t_itm_clocksource *src)
{
    if (src)
        object_detach_byptr(x, src);
}

extern "C" {

t_itm_clocksource *itm_clocksource_getnamed(t_symbol *name, long create)
{
    if (!s_source_class || !name)
        return nullptr;
    auto &table = source_table();
    if (auto it = table.find(name); it != table.end())
        return it->second;
    return create ? source_new(name) : nullptr;
}

void itm_getclocksources(long *count, t_symbol ***names)
{
    if (!count || !names)
        return;
    // The array belongs to the caller. Its order follows the symbols' addresses, because the map
    // is keyed by pointer, so it is not alphabetical.
    itm_namearray(source_table(), count, names);
}

}
