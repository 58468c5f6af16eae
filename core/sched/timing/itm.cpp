// Transports: creation and lookup by name, the position rule, tempo, time
// signature, seek, pause and resume, notifications from clock sources and
// the plug-sync record.
#include "core/sched/timing/itm_private.h"

#include "core/object/messages/dispatch.h"

#include "core/sched/timing/itm_attr.h"
#include "core/sched/timing/scheduler.h"
#include "core/sched/timing/timeobj_private.h"
#include "zov/attr.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/setclock.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>

namespace {

// itm_new returns null while this is null, and itm_initclass takes a non-null value to mean that
// setup has already run.
t_class *s_itm_class = nullptr;
t_itm *s_global = nullptr;
// Ticks per quarter note, the scale of the position and rate calculations.
double s_resolution = 480.0;
t_symbol *s_default_source_name = nullptr;

// Name → the first transport made with it.
std::map<t_symbol *, t_itm *> &name_table()
{
    // Allocated once and left undestroyed, so a transport freed during program exit can still look
    // itself up.
    static auto *table = new std::map<t_symbol *, t_itm *>;
    return *table;
}

t_symbol *sym_internal()
{
    static t_symbol *s = gensym("internal");
    return s;
}

bool is_default_name(t_symbol *s)
{
    // Null, the empty symbol and "<default>" all count as no name given.
    return !s || s == gensym("") || s == gensym("<default>");
}

void plugsync_init(itm_plugsync *r, t_itm *x)
{
    // Fields not set below stay zero. The update pointer lets whoever holds the record refresh it
    // by calling itm_syncproc on it.
    std::memset(r, 0, sizeof *r);
    r->beatsperbar = 4;
    r->beatunit = 4;
    r->quarterperbeat = 1.0f;
    r->update = itm_syncproc;
    r->transport = x;
}

// ---- Attributes ----

t_zov_err sr_get(t_itm *x, t_object *, long *ac, t_atom **av)
{
    return itm_attr_outfloat(ac, av, itm_getsr(x));
}

t_zov_err refuse_set(t_itm *, t_object *, long, t_atom *)
{
    return ERR_FAILED;
}

t_zov_err tempo_get(t_itm *x, t_object *, long *ac, t_atom **av)
{
    return itm_attr_outfloat(ac, av, itm_gettempo(x));
}

t_zov_err tempo_set(t_itm *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    double v = atom_getfloat(av);
    // A refused tempo posts an error but still reports ERR_NONE, and the transport keeps its rate.
    if (v <= 0) {
        error("cannot set master clock tempo negative or zero");
        return ERR_NONE;
    }
    if (v == x->tempoattr)
        return ERR_NONE;
    // The position has to be read while the old rate still holds. A transport at tick 960 after
    // 1000 ms at 120 bpm would otherwise be recomputed at 60 bpm as tick 480 and jump back.
    double p = itm_position(x);
    // Only the internal source takes its tempo from this field; with another source the rates
    // below come from what that source reports.
    if (itm_isinternal(x))
        x->internaltempo = v;
    // The new anchor pair: from here on, elapsed time counts from now at the new rate, on top of
    // the position already reached.
    x->refpos = p;
    x->reftime = itm_now(x);
    itm_updaterates(x);
    if (x->state)
        itm_repoke(x);
    x->tempoattr = v;
    return ERR_NONE;
}

t_zov_err clocksource_get(t_itm *x, t_object *, long *ac, t_atom **av)
{
    return itm_attr_outsym(ac, av, x->sourcename ? x->sourcename : gensym(""));
}

t_zov_err clocksource_set(t_itm *x, t_object *, long ac, t_atom *av)
{
    t_symbol *s = ac > 0 && av ? atom_getsym(av) : gensym("");
    t_itm_clocksource *src = (s == gensym("") || s == gensym("default"))
                                 ? itm_clocksource_getnamed(s_default_source_name, 1)
                                 : itm_clocksource_getnamed(s, 1);
    // An unknown name or the source already in use leaves the transport untouched, its stored
    // source name included.
    if (!src || src == x->source)
        return ERR_NONE;
    // Read under the old source; p1 below is read under the new one, and the pair tells itm_seek
    // how far the switch moved the position.
    double p0 = itm_position(x);
    // The internal source is neither attached nor detached. This test looks at x->source, so it
    // must come before the new source is assigned.
    if (!itm_isinternal(x))
        itm_clocksource_detach(x, x->source);
    if (src != s_itm_internal_source)
        itm_clocksource_attach(x, src);
    x->source = src;
    // Stored as given: after "default" or an empty symbol the attribute reads back that symbol,
    // not the name of the source it led to.
    x->sourcename = s;
    // Comes after the switch, because itm_sourcetempo asks whatever x->source points to.
    object_attr_setfloat(x, gensym("tempo"), itm_sourcetempo(x));
    double p1 = itm_position(x);
    itm_seek(x, 1, p0, p1);
    itm_updaterates(x);
    return ERR_NONE;
}

t_zov_err externalsync_get(t_itm *x, t_object *, long *ac, t_atom **av)
{
    return itm_attr_outlong(ac, av, itm_isinternal(x) ? 0 : 1);
}

// ---- Notifications from the clock source ----

void set_running(t_itm *x, bool running)
{
    // Anchored before the state changes, since the internal position depends on x->state. Stopped
    // at tick 960 with a reftime of 1000, a start at 5000 ms with the state set first would count
    // the 4000 stopped ms and give 4800 at 0.96 ticks per ms.
    x->refpos = itm_position(x);
    x->reftime = itm_now(x);
    if (running) {
        itm_updaterates(x);
        // Set before the seek, which repokes the transport only when it is running. Seeking from p
        // to p leaves the position where it is.
        x->state = 1;
        double p = itm_position(x);
        itm_seek(x, 1, p, p);
        object_notify(x, gensym("start"), nullptr);
    } else {
        x->state = 0;
        itm_stoponeshot(x);
        object_notify(x, gensym("stop"), nullptr);
    }
}

void timesignature_anchored(t_itm *x, long beats, long unit, long anchorbar, double anchorticks);

void apply_timesig(t_itm *x, const t_itm_timesig_notify *r)
{
    if (r)
        timesignature_anchored(x, static_cast<long>(r->beats), static_cast<long>(r->unit),
                               static_cast<long>(r->bar), r->ticks);
}

void *itm_notify(t_itm *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    t_object *current = scheduler_get();
    // A notification is acted on only when the current scheduler is the transport's own or the
    // global one; otherwise it is dropped.
    if (current != x->scheduler && current != g_global_scheduler)
        return nullptr;
    if (msg == gensym("updatestate")) {
        // Here data is only a flag: null stops, any other pointer starts, and it is not
        // dereferenced.
        set_running(x, data != nullptr);
    } else if (msg == gensym("tempo")) {
        if (data)
            object_attr_setfloat(x, gensym("tempo"), *static_cast<double *>(data));
    } else if (msg == gensym("seek")) {
        if (data) {
            auto *d = static_cast<double *>(data);
            // The data is a pair of doubles, old ticks then new ticks. Passing 0 clears the bar
            // offset.
            itm_seek(x, 0, d[0], d[1]);
        }
    } else if (msg == gensym("timesigchanged")) {
        apply_timesig(x, static_cast<t_itm_timesig_notify *>(data));
    } else if (msg == gensym("notifymult") && data) {
        // One message can carry several changes, chosen by bits: 2 state, 1 tempo, 4 seek, 8 time
        // signature. The signature must follow the seek, because the seek zeroes baroffset and
        // would wipe out the anchor just computed; flags of 12 rely on this order.
        auto *m = static_cast<t_itm_multi_notify *>(data);
        if (m->flags & 2)
            set_running(x, m->state != nullptr);
        if (m->flags & 1)
            object_attr_setfloat(x, gensym("tempo"), m->tempo);
        if (m->flags & 4)
            itm_seek(x, 0, m->oldticks, m->newticks);
        if (m->flags & 8)
            apply_timesig(x, m->timesig);
    }
    return nullptr;
}

void *to_plugsync_info(t_itm *x, void *record)
{
    // Gives the caller's record its defaults and its link to this transport; live values arrive
    // only when the record's update function runs.
    if (record)
        plugsync_init(static_cast<itm_plugsync *>(record), x);
    return nullptr;
}

long has_seek_notification(t_itm *)
{
    return 1;
}

// ---- Time signature ----

void timesignature_anchored(t_itm *x, long b, long u, long anchorbar, double anchorticks)
{
    long bar = 0;
    long beat = 0;
    double units = 0;
    double t = anchorticks;
    // The pair -1 and -1.0 means "anchor at the current position". The conversion runs before the
    // new signature is stored, and the beat is then made zero-based, as the formula below needs.
    if (anchorbar == -1 && anchorticks == -1.0) {
        t = itm_position(x);
        itm_bbu_fromticks(x, t, &bar, &beat, &units, true);
        beat -= 1;
    } else {
        bar = anchorbar;
    }
    // Length of one new beat in ticks, 240 for a unit of 8. Left-over ticks beyond a beat are
    // carried: 300 becomes one more beat and 60 ticks. Exactly 240 stays as it is, since it adds
    // 1.0 to the sum below either way.
    double l = 4.0 / (u ? u : 1) * 480.0;
    while (units > l) {
        units -= l;
        beat += 1;
    }
    // The offset, in beats of the new signature, between the bar count wanted at the anchor and
    // the beats elapsed since tick 0. For 3/4 at bar 5, tick 7680, it is (5 - 1) * 3 - 16 = -4, so
    // beat 16 counts as beat 12, the start of bar 5.
    x->baroffset = units / l + static_cast<double>((bar - 1) * b + beat) - (t / 480.0) * u / 4.0;
    bool changed = b != x->beatsperbar || (u ? u : 1) != x->beatunit;
    x->beatsperbar = b;
    x->beatunit = u ? u : 1;
    // The offset above is renewed on every call, but listeners hear of it only when the signature
    // itself differs.
    if (changed) {
        object_notify(x, gensym("timesigchanged"), nullptr);
        itm_updatepermtimesignature(x);
        x->timesigchanged = 1;
    }
}

// ---- Lifecycle ----

void itm_free(t_itm *x)
{
    // The vector is shared by all transports of one name. The table entry must point to a live
    // member, because itm_new and itm_getnamed reach the vector through it, so a freed entry hands
    // over to the next in line.
    if (std::vector<t_itm *> *same = x->samename) {
        same->erase(std::remove(same->begin(), same->end(), x), same->end());
        auto &table = name_table();
        auto it = table.find(x->name);
        if (it != table.end() && it->second == x) {
            if (same->empty())
                table.erase(it);
            else
                it->second = same->front();
        }
        // The last transport of the name deletes the vector, after its table entry is gone.
        if (same->empty())
            delete same;
        x->samename = nullptr;
    }
    if (x->source && !itm_isinternal(x))
        itm_clocksource_detach(x, x->source);
    itm_events_free(x);
    sysmem_freeptr(x->plugsync);
    x->plugsync = nullptr;
}

void itm_setup()
{
    t_class *c = class_new("itm", fn_cast<method>(itm_new), fn_cast<method>(itm_free), sizeof(t_itm), nullptr,
                           ATOM_SYMBOL, ATOM_OBJECT, ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(itm_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(to_plugsync_info), "to_plugsync_info", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(has_seek_notification), "hasseeknotification", ATOM_PRIVATE, 0);
    itm_addattr(c, attribute_new("sr", _sym_float64, 0, fn_cast<method>(sr_get), fn_cast<method>(refuse_set)));
    itm_addattr(c, attribute_new("tempo", _sym_float64, 0, fn_cast<method>(tempo_get), fn_cast<method>(tempo_set)));
    itm_addattr(c, attribute_new("clocksource", _sym_symbol, 0, fn_cast<method>(clocksource_get),
                                 fn_cast<method>(clocksource_set)));
    itm_addattr(c, attr_offset_new("resetbarcount", _sym_char, 0, nullptr, nullptr, offsetof(t_itm, resetbarcount)));
    itm_addattr(c, attribute_new("externalsync", _sym_char, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                 fn_cast<method>(externalsync_get), nullptr));
    class_register(_sym_nobox, c);
    s_itm_class = c;
}

} // namespace

t_itm_clocksource *s_itm_internal_source = nullptr;

bool itm_inevent(t_itm *x)
{
    // Walks the whole chain of contexts, so code called from within a nested event still counts as
    // inside this transport's event.
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_TRANSPORT && ec->ec_object == &x->ob)
            return true;
    return false;
}

bool itm_isinternal(t_itm *x)
{
    return x->source == s_itm_internal_source;
}

double itm_now(t_itm *x)
{
    double now = 0;
    scheduler_gettime(x->scheduler, &now);
    return now;
}

// Inside one of the transport's own events the answer is the event's tick, so a callback sees its
// exact due position. A curevent of 0 means none, and then the source is asked; a source without
// getticks gives 0.
double itm_position(t_itm *x)
{
    if (x->curevent != 0 && itm_inevent(x))
        return x->curevent;
    double a = 0;
    double ticks = 0;
    if (x->source && x->source->getticks)
        x->source->getticks(x->source, x, &a, &ticks);
    return ticks;
}

// Like itm_position, but the internal source is evaluated at the caller's time. For other sources
// the given time has no effect.
double itm_position_at(t_itm *x, double now)
{
    if (x->curevent != 0 && itm_inevent(x))
        return x->curevent;
    if (itm_isinternal(x))
        return itm_internal_position(x, now);
    return itm_position(x);
}

double itm_internal_position(t_itm *x, double now)
{
    // With refpos 480, reftime 1000 and 0.96 ticks per ms, a running transport at 1500 ms stands
    // at 500 * 0.96 + 480 = 960. A stopped one stays at refpos.
    return x->state ? (now - x->reftime) * x->ticksperms + x->refpos : x->refpos;
}

double itm_sourcetempo(t_itm *x)
{
    double bpm = 0;
    if (x->source && x->source->gettempo)
        x->source->gettempo(x->source, x, &bpm);
    // The fallback to 120 also keeps itm_updaterates from dividing by zero.
    return bpm > 0 ? bpm : 120.0;
}

// Refreshes the cached rates, so it must follow a change of tempo or source. At 120 bpm and 480
// ticks per quarter, ticksperms is 0.96 and mspertick about 1.04.
void itm_updaterates(t_itm *x)
{
    double t = itm_sourcetempo(x);
    x->ticksperms = t * s_resolution / 60000.0;
    x->mspertick = 60000.0 / (t * s_resolution);
}

extern "C" {

void itm_initclass(void)
{
    if (s_itm_class)
        return;
    s_resolution = 480.0;
    itmclock_class();
    timeobj_initclass();
    c_setclock();
    itm_setup();
    itm_clocksource_initclass();
    // Set before the global transport is made, which copies it as its source name.
    s_default_source_name = sym_internal();
    s_global = itm_new(sym_internal(), g_global_scheduler, nullptr);
    if (s_global) {
        gensym("##plugsync_host##")->s_thing = s_global->plugsync;
        // These two extra references keep balanced itm_reference and itm_dereference pairs from
        // bringing the count down to where the global transport is freed.
        s_global->refcount += 2;
    }
}

t_itm *itm_new(t_symbol *name, t_object *scheduler, t_symbol *sourcename)
{
    if (!s_itm_class)
        return nullptr;
    auto *x = static_cast<t_itm *>(object_alloc(s_itm_class));
    if (!x)
        return nullptr;
    x->name = name ? name : sym_internal();
    x->scheduler = scheduler ? scheduler : g_global_scheduler;
    x->eventspertick = 300;
    x->internaltempo = 120.0;
    x->tempoattr = 120.0;
    x->beatsperbar = 4;
    x->beatunit = 4;
    x->permtarget = -1.0;
    x->plugsync = static_cast<itm_plugsync *>(sysmem_newptrclear(sizeof(itm_plugsync)));
    // When memory runs short the transport is still made, with a null plugsync.
    if (x->plugsync)
        plugsync_init(x->plugsync, x);
    object_obex_storeflags(x, gensym("#S"), x->scheduler, 2);
    itm_events_init(x);
    bool named = sourcename && !is_default_name(sourcename);
    x->source = named ? itm_clocksource_getnamed(sourcename, 1) : s_itm_internal_source;
    x->sourcename = named ? sourcename : s_default_source_name;
    // Needs x->source, which supplies the tempo.
    itm_updaterates(x);
    auto &table = name_table();
    auto it = table.find(x->name);
    if (it == table.end()) {
        // The first transport of a name creates the shared vector and becomes the table entry;
        // later ones borrow the vector through it.
        x->samename = new std::vector<t_itm *>;
        table.emplace(x->name, x);
    } else {
        x->samename = it->second->samename;
    }
    x->samename->push_back(x);
    // Registered under a unique symbol, since several transports can share x->name.
    object_register(_sym_nobox, symbol_unique(), x);
    if (!itm_isinternal(x))
        itm_clocksource_attach(x, x->source);
    return x;
}

t_itm *itm_getglobal(void)
{
    return s_global;
}

t_itm *itm_getnamed(t_symbol *name, t_object *scheduler, t_symbol *defaultsource, long create)
{
    // A default name falls back to the default source's name, and to "internal" when that is a
    // default too.
    if (is_default_name(name))
        name = is_default_name(defaultsource) ? sym_internal() : defaultsource;
    t_object *s = scheduler ? scheduler : g_global_scheduler;
    auto &table = name_table();
    if (auto it = table.find(name); it != table.end()) {
        // Name and scheduler must both match, so one name can stand for a separate transport on
        // each scheduler.
        for (t_itm *x : *it->second->samename)
            if (x->scheduler == s)
                return x;
    }
    return create ? itm_new(name, s, defaultsource) : nullptr;
}

t_itm *itm_getfromarg(t_object *o, t_symbol *name)
{
    t_object *s = o ? scheduler_fromobject(o) : nullptr;
    // Only a plugcontext of 1 selects the object's own scheduler; this starting value, kept when
    // no plug interface is found, leads to the global one.
    long plugcontext = 2;
    if (s) {
        if (t_object *owner = scheduler_getowner(s)) {
            t_object *plug = nullptr;
            if (object_obex_lookup(owner, gensym("##pluginterface##"), &plug) == ERR_NONE && plug)
                plugcontext = static_cast<long>(object_attr_getlong(plug, gensym("plugcontext")));
        }
    }
    t_symbol *defsource = nullptr;
    t_object *patcher = nullptr;
    if (o && object_obex_lookup(o, gensym("#P"), &patcher) == ERR_NONE && patcher)
        object_obex_lookupsym(patcher, gensym("##defaultclocksourcename##"), &defsource);
    return itm_getnamed(name, plugcontext == 1 && s ? s : g_global_scheduler, defsource, 1);
}

void itm_reference(t_itm *x)
{
    if (x)
        ++x->refcount;
}

void itm_dereference(t_itm *x)
{
    if (!x)
        return;
    // A count of 0 or 1 frees the transport, so one that was not referenced goes at the first
    // dereference.
    if (x->refcount <= 1) {
        x->refcount = 0;
        object_free(x);
        return;
    }
    --x->refcount;
}

t_symbol *itm_getname(t_itm *x)
{
    return x ? x->name : nullptr;
}

long itm_getstate(t_itm *x)
{
    // Asks the source rather than reading x->state; without a getstate function the transport
    // counts as stopped.
    if (!x || !x->source || !x->source->getstate)
        return 0;
    return x->source->getstate(x->source, x);
}

double itm_getticks(t_itm *x)
{
    return x ? itm_position(x) : 0.0;
}

double itm_gettime(t_itm *x)
{
    double now = 0;
    scheduler_gettime(x ? x->scheduler : nullptr, &now);
    return now;
}

double itm_gettempo(t_itm *x)
{
    return x ? itm_sourcetempo(x) : 120.0;
}

double itm_getsr(t_itm *x)
{
    double sr = 0;
    if (x && x->source && x->source->getsr)
        x->source->getsr(x->source, x, &sr);
    return sr > 0 ? sr : 44100.0;
}

void itm_gettimesignature(t_itm *x, long *beats, long *unit)
{
    // 4/4 stands unless the source supplies a signature. Either output pointer may be null.
    long b = 4;
    long u = 4;
    if (x && x->source && x->source->gettimesignature)
        x->source->gettimesignature(x->source, x, &b, &u);
    if (beats)
        *beats = b;
    if (unit)
        *unit = u;
}

void itm_settimesignature(t_itm *x, long beats, long unit)
{
    if (x)
        timesignature_anchored(x, beats, unit, -1, -1.0);
}

void itm_seek(t_itm *x, long keepbaroffset, double oldticks, double newticks)
{
    if (!x)
        return;
    double cur = itm_position(x);
    // An old position of 0 is taken as not given and replaced by the current one, which must be
    // read before the anchor moves.
    if (oldticks == 0 && cur > 0)
        oldticks = cur;
    x->reftime = itm_now(x);
    x->refpos = newticks;
    x->permwindowend = newticks;
    // itm_position answers from curevent here, so without this the rest of the callback would
    // still see the position from before the seek.
    if (x->curevent != 0 && itm_inevent(x))
        x->curevent = newticks;
    if (!keepbaroffset)
        x->baroffset = 0;
    itm_seekevents(x, oldticks, newticks);
    if (x->state) {
        itm_repoke(x);
        x->seekflag = 1;
    }
    // Sent last, so that listeners find the new position and offset in place.
    object_notify(x, gensym("seek"), nullptr);
}

void itm_pause(t_itm *x)
{
    // Only the internal source can be paused from here; a transport on another source follows that
    // source's notifications.
    if (x && itm_isinternal(x))
        set_running(x, false);
}

void itm_resume(t_itm *x)
{
    if (x && itm_isinternal(x))
        set_running(x, true);
}

void itm_sync(t_itm *x)
{
    if (!x)
        return;
    // Folds the elapsed time into refpos without moving the position. The order matters, because
    // the position is worked out from the old reftime.
    x->refpos = itm_position(x);
    x->reftime = itm_now(x);
}

void itm_setresolution(double ticksperquarter)
{
    if (ticksperquarter > 0)
        s_resolution = ticksperquarter;
}

double itm_getresolution(void)
{
    return s_resolution;
}

void itm_syncproc(void *record)
{
    auto *r = static_cast<itm_plugsync *>(record);
    if (!r || !r->transport)
        return;
    t_itm *x = r->transport;
    r->zeroed[0] = r->zeroed[1] = 0;
    r->flags = 0;
    r->state = itm_getstate(x);
    long n = 4;
    long u = 4;
    itm_gettimesignature(x, &n, &u);
    r->beatsperbar = n;
    r->beatunit = u;
    // Quarter notes per beat: 0.5 for a unit of 8.
    r->quarterperbeat = 4.0f / static_cast<float>(u ? u : 1);
    double p = itm_position(x);
    long bar = 0;
    long beat = 0;
    double units = 0;
    itm_bbu_fromticks(x, p, &bar, &beat, &units, true);
    // Ticks become quarter notes here and in the remainder below: tick 1200 at a resolution of 480
    // gives 2.5.
    r->quarters = p / s_resolution;
    r->bar = bar;
    r->beat = beat;
    r->remainder = units / s_resolution;
    r->flags |= 0x1E;
    double t = itm_sourcetempo(x);
    double sr = 0;
    if (x->source && x->source->getsr)
        x->source->getsr(x->source, x, &sr);
    // The constant is 60 * 44100, so a source without a sample rate is treated as running at
    // 44100. At 120 bpm that gives 22050 samples per quarter.
    r->samplesperquarter = (sr <= 0 ? 2646000.0 : 60.0 * sr) / t;
    r->tempo = t;
}

}
