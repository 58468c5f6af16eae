// Mapping events: MIDI and key events turned into source events, learning
// in mapping mode, the value mappings, and MIDI feedback of mapped values.
#include "parameters/mapping/param_map_internal.h"

#include "core/object/messages/dispatch.h"
#include "audio/midi/sysmidi.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jgraphics.h"
#include "zov/kernel.h"
#include "zov/key.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/parameter_api.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Context codes with which parameter_map_event marks the work done for one event: this one when
// the source type is midi, the next for every other source type.
constexpr long kMidiEventCode = 2817;
constexpr long kOtherEventCode = 2818;
// Delay given to clock_fdelay when a control drove the value. parameter_map_valueof_set uses 0
// instead, so changes it reports are echoed without this wait.
constexpr double kFeedbackDelay = 200;

// The MIDI feedback of one mapped target.
struct t_midievent_outgoing {
    // Has to stay the first member: the record is allocated, freed and handed to event contexts as
    // a t_object.
    t_object ob;
    t_clock *clock;
    // Copy of the mapping record, not a pointer to it, so the timer can run after the mapping has
    // changed or gone. All null until the first caller fills it.
    t_parameter_mapinfo info;
    unsigned char status; // kept, not used by the timer
    long number;
    long velocity;
    t_atom_long channel;
    t_object *port;
    long portindex;
    t_object *patcher;
    // Filled by the event path and value changes, read by the timer.
    std::mutex *mutex;
};

// Null until param_map_event_initclass has run, which must happen before the first feedback record
// is made.
t_class *s_outgoing_class = nullptr;
std::mutex s_feedback_mutex; // the tables' feedback hashes

// The previous control change, for 14-bit pairs; MIDI entry only.
std::mutex s_previous_mutex;
t_midi_eventnotification s_previous{};
bool s_have_previous = false;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

double clamp01(double v)
{
    // std::clamp hands a NaN back unchanged because its comparisons all fail, and rounding a NaN
    // to an integer later has no defined value, so it becomes 0 here.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

// One float of a reader by name, in our own atom.
bool read_one(t_zov_err (*reader)(t_object *, t_symbol *, long *, t_atom **), t_object *patcher, t_symbol *name,
              double *out)
{
    // ac and av offer the reader room for exactly one atom on the stack. On failure *out is left
    // untouched, so callers that go on regardless keep their initial value.
    t_atom a;
    t_atom *av = &a;
    long ac = 1;
    if (reader(patcher, name, &ac, &av) != ERR_NONE || ac < 1)
        return false;
    *out = atom_getfloat(&a);
    return true;
}

bool read_value(t_object *patcher, t_symbol *name, double *out)
{
    return read_one(parameter_api_getvalue, patcher, name, out);
}

bool read_normalized(t_object *patcher, t_symbol *name, double *out)
{
    return read_one(parameter_api_getnormalizedvalue, patcher, name, out);
}

void outgoing_tick(t_midievent_outgoing *x);

void *outgoing_new(t_object *patcher)
{
    auto *x = static_cast<t_midievent_outgoing *>(object_alloc(s_outgoing_class));
    if (!x)
        return nullptr;
    x->clock = clock_new(x, fn_cast<method>(outgoing_tick));
    // With dstname and srcname null, outgoing_tick returns at once, so a record is harmless
    // between its creation and the first copy into info.
    std::memset(&x->info, 0, sizeof x->info);
    x->status = 0;
    x->number = x->velocity = 0;
    x->channel = 0;
    x->port = nullptr;
    x->portindex = 0;
    x->patcher = patcher;
    x->mutex = new std::mutex;
    return x;
}

void outgoing_free(t_midievent_outgoing *x)
{
    // The clock goes before the mutex, because its callback locks that mutex.
    if (x->clock)
        object_free(x->clock);
    delete x->mutex;
}

// Fields from the source name, for a record made by a value change.
void fields_from_name(t_midievent_outgoing *x, t_symbol *srcname)
{
    long number = 0, channel = 0;
    char word[64] = "";
    // Reads names such as "7.ctrl.1.chan.midi" into number 7, word "ctrl" and channel 1. A bend
    // name does not start with a digit, so this scan fails at once and the second pattern gets its
    // turn.
    if (std::sscanf(srcname->s_name, "%ld.%63[^.].%ld.chan", &number, word, &channel) == 3) {
        if (!std::strcmp(word, "ctrl") || !std::strcmp(word, "ctrl14")) {
            x->status = 0xB0;
            x->number = number & 0x7F;
        } else if (!std::strcmp(word, "note")) {
            x->status = 0x90;
            x->number = number & 0x7F;
            // A name carries no velocity, so a note record made without a raw event gets a middle
            // value; schedule_feedback replaces it with the received one.
            x->velocity = 64;
        }
        x->channel = channel;
    } else if (std::sscanf(srcname->s_name, "bend.%ld.chan", &channel) == 1) {
        x->status = 0xE0;
        x->channel = channel;
    }
}

t_midievent_outgoing *feedback_record(t_parameter_map *table, t_symbol *dstname, t_symbol *srcname)
{
    // Lookup and store share one lock, so two threads asking for the same target cannot both
    // create a record. There is one record per target name; the source name is parsed only on
    // creation.
    std::lock_guard lock(s_feedback_mutex);
    void *v = nullptr;
    if (hashtab_lookup(table->feedback, dstname, &v) == ERR_NONE && v)
        return static_cast<t_midievent_outgoing *>(v);
    auto *x = static_cast<t_midievent_outgoing *>(outgoing_new(table->patcher));
    if (!x)
        return nullptr;
    fields_from_name(x, srcname);
    hashtab_store(table->feedback, dstname, x);
    return x;
}

long nearest(double v)
{
    return std::lround(v);
}

// Sends each message to every indexed port that has mapping switched on. The low four bits of the
// status byte are replaced by the channel within the port's block: channel 18 on a port with
// offset 16 gives 2, so 0xB0 goes out as 0xB2.
void send_all(const unsigned char (*messages)[3], int count, t_atom_long channel)
{
    t_midiportinfo **ports = nullptr;
    long n = sysmidi_getindexedports(0, &ports);
    for (long i = 0; i < n; ++i) {
        t_midiportinfo *p = ports[i];
        if (!p->mapping)
            continue;
        // A port whose block of 16 lacks the channel gets nothing.
        t_atom_long low = channel - p->offset;
        if (low < 0 || low > 15)
            continue;
        for (int m = 0; m < count; ++m)
            sysmidi_sendbytes(p, 3, (messages[m][0] & 0xF0) | static_cast<long>(low), messages[m][1],
                              messages[m][2]);
    }
    // The array of port pointers belongs to this function after the call; the ports themselves do
    // not and are left alone.
    if (ports)
        sysmem_freeptr(ports);
}

void outgoing_tick(t_midievent_outgoing *x)
{
    t_parameter_mapinfo info;
    long number, velocity;
    t_atom_long channel;
    {
        // Everything needed is copied out under the lock and the lock is dropped, so reading the
        // parameter and sending bytes never hold up a thread that is refreshing the record.
        std::lock_guard lock(*x->mutex);
        info = x->info;
        number = x->number;
        velocity = x->velocity;
        channel = x->channel;
    }
    if (!info.dstname || !info.srcname)
        return;
    // Marks the change as this record's own, so it schedules nothing.
    eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, &x->ob);
    double v = 0;
    if (read_normalized(x->patcher, info.dstname, &v)) {
        v = clamp01(v);
        if (std::fabs(v) <= kEpsilon)
            v = 0;
        // Undoes the curve of parameter_map_default_mapping, which raises the value to the power
        // of scale: with scale 2, a parameter at 0.25 gives a control position of 0.5. Zero is
        // left out because its logarithm is minus infinity.
        if (v != 0 && std::fabs(info.scale - 1) > kEpsilon)
            v = clamp01(std::exp(std::log(v) * (1 / info.scale)));
        const char *name = info.srcname->s_name;
        unsigned char messages[2][3];
        int count = 0;
        long n = 0;
        // The dots on both sides matter: ".ctrl." does not match a ".ctrl14." name, so the 14-bit
        // case reaches its own branch below.
        if (std::strstr(name, ".ctrl.")) {
            messages[count++][0] = 0xB0;
            messages[0][1] = static_cast<unsigned char>(number & 0x7F);
            messages[0][2] = static_cast<unsigned char>(nearest(v * 127));
        } else if (std::strstr(name, ".note.")) {
            messages[count++][0] = 0x90;
            messages[0][1] = static_cast<unsigned char>(number & 0x7F);
            messages[0][2] = static_cast<unsigned char>(velocity & 0x7F);
        } else if (!std::strncmp(name, "bend.", 5)) {
            // Bend carries 14 bits, low seven first: 0.5 * 16383 rounds to 8192, sent as data
            // bytes 0 and 64.
            long w = nearest(v * 16383);
            messages[count++][0] = 0xE0;
            messages[0][1] = static_cast<unsigned char>(w & 0x7F);
            messages[0][2] = static_cast<unsigned char>((w >> 7) & 0x7F);
        } else if (std::strstr(name, ".ctrl14.") && std::sscanf(name, "%ld.", &n) == 1) {
            // The controller number comes from the name and not from the record, because after a
            // received pair the record holds data1 of the second message, which is 32 higher. The
            // high seven bits go to controller n and the low seven to n + 32, in that order, which
            // is also the order the input side pairs them in.
            long w = nearest(v * 16383);
            messages[0][0] = 0xB0;
            messages[0][1] = static_cast<unsigned char>(n & 0x7F);
            messages[0][2] = static_cast<unsigned char>((w >> 7) & 0x7F);
            messages[1][0] = 0xB0;
            messages[1][1] = static_cast<unsigned char>((n + 32) & 0x7F);
            messages[1][2] = static_cast<unsigned char>(w & 0x7F);
            count = 2;
        }
        if (count)
            send_all(messages, count, channel);
    }
    eventcontext_end();
}

// Walks outward through the nested contexts of the current call. Finding this record's scheduler
// context means the value change happened inside its own tick, and scheduling again would make
// feedback trigger itself without end.
bool inside_own_timer(t_midievent_outgoing *x)
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_SCHEDULER && ec->ec_object == &x->ob)
            return true;
    return false;
}

// The focus box: the first view of each patcher of the hierarchy is asked.
t_object *learning_focus(t_object *patcher)
{
    t_object *found = nullptr;
    param_map_each_view(
        patcher,
        [](t_object *view, void *arg) {
            // The walk over the views cannot be stopped from here, so once a box is found the
            // remaining views are simply passed over.
            auto *f = static_cast<t_object **>(arg);
            if (*f)
                return;
            *f = static_cast<t_object *>(object_method(view, sym("getlearningfocusbox")));
        },
        &found);
    return found;
}

bool same_control(t_parameter_map_source *src, t_symbol *existing, t_symbol *incoming)
{
    if (src && src->isequal) {
        using fn = long (*)(t_object *, t_symbol *, t_symbol *);
        return fn_cast<fn>(src->isequal)(src->kind, existing, incoming) != 0;
    }
    // gensym keeps one symbol per text, so comparing pointers compares names. A source type with
    // its own isequal can treat differing names as the same control.
    return existing == incoming;
}

// Step 2: true when the event was handled by learning.
bool learn(t_parameter_map *x, t_parameter_map_sourceevent *ev)
{
    // Same format as param_map_key_event builds: no modifiers and independent code -7. With a
    // focused box this key removes the mapping in every learning mode, so it cannot itself be
    // learned as a key.
    static t_symbol *const backspace = gensym("0.modifiers.-7.code.key");
    bool del = ev->srctype == pm_sym().key && ev->srcname == backspace;
    bool request = ev->srctype == x->modetype;
    if (!del && !request)
        return false;
    t_object *box = learning_focus(x->patcher);
    t_symbol *p = box ? parameter_api_getparamname(x->patcher, box) : nullptr;
    // Without a focused parameter box nothing can be learned, and the event goes on to drive
    // existing mappings.
    if (!p)
        return false;
    t_parameter_mapinfo existing{};
    bool mapped = false;
    {
        // The record is copied while the read lock is held and used only after it is released, so
        // the delete and create calls below run without this function holding the lock.
        systhread_rwlock_rdlock(x->lock);
        t_dictionary *d = param_map_subdict(x->mappings, x->modetype);
        t_object *o = nullptr;
        if (d && dictionary_getobject_ext(d, p, 0, &o) == ERR_NONE && o) {
            existing = param_map_snapshot(reinterpret_cast<t_parameter_mapinfo *>(o));
            mapped = true;
        }
        systhread_rwlock_rdunlock(x->lock);
    }
    if (del) {
        if (mapped && parameter_map_delete(&x->ob, &existing, 1) == 0)
            ev->result |= 1;
        return true;
    }
    if (mapped) {
        // The control is already mapped to this parameter, so false lets the event drive the value
        // as usual; learning again on each movement would block the control while mapping mode is
        // on.
        if (same_control(param_map_source_of(ev->srctype), existing.srcname, ev->srcname))
            return false;
        // The rest of the copied record stays as it is, so replacing the control keeps the range,
        // curve and other settings of the mapping.
        existing.srcname = ev->srcname;
        existing.flags = ev->flags;
        parameter_map_docreate(&x->ob, &existing);
        ev->result |= 1;
        return true;
    }
    if (t_parameter_mapinfo *r = parameter_map_create(&x->ob, ev->srctype, ev->srcname, p, ev->flags)) {
        parameter_map_docreate(&x->ob, r);
        sysmem_freeptr(r);
    }
    ev->result |= 1;
    return true;
}

// Pickup; false when the mapping is skipped. Updates the record's state.
bool pickup(t_parameter_map *x, t_parameter_mapinfo *r, double c, double *v)
{
    // Compares the incoming control position with the parameter's own position, both on a 0 to 1
    // scale within the mapped range, and decides whether the control may take over. When the
    // parameter cannot be read the position is still stored, so the next event has something to
    // compare with.
    double p = 0;
    t_parameter_info info{};
    if (!read_normalized(x->patcher, r->dstname, &p) ||
        parameter_api_getinfo(x->patcher, r->dstname, &info) != ERR_NONE) {
        pickup_store(r, *v, false);
        return false;
    }
    double span = info.maximum - info.minimum;
    double nmin = 0, nmax = 1;
    if (span != 0) {
        nmin = clamp01((r->min - info.minimum) / span);
        nmax = clamp01((r->zez - info.minimum) / span);
    }
    double width = nmax - nmin;
    bool caught;
    double q = 0;
    if (span == 0 || width == 0) {
        caught = true; // nothing to catch up with
    } else {
        q = clamp01((p - nmin) / width);
        // The tolerance is two steps of the control: for a full range and c = 128 it is 2 / 128,
        // about 0.016. A 14-bit source has c = 16384 and must come correspondingly closer.
        double t = 2 * width / c;
        double last = pickup_last(r);
        // While resetting, the stored position is not used and only the present one counts.
        // Otherwise the control also catches when it jumps over the target: from 0.3 to 0.6 with q
        // at 0.5 the two differences have opposite signs.
        if (pickup_resetting(r))
            caught = std::fabs(*v - q) <= t;
        else
            caught = std::fabs(last - q) <= t || std::fabs(*v - q) <= t || ((last - q) * (*v - q) < 0);
    }
    // Both are read before the store that follows, which overwrites them. The store happens on
    // every path, so a skipped event still counts as the last position.
    double last = pickup_last(r);
    bool reset = pickup_resetting(r);
    pickup_store(r, *v, false);
    if (caught)
        return true;
    // Mode 1 drops events until the control has caught the value. Mode 2 goes on to move the value
    // proportionally, except for the first event after a reset, which has no usable previous
    // position.
    if (r->pickup == 1 || reset)
        return false;
    if (std::fabs(*v - last) <= kEpsilon)
        return false;
    double scaled;
    // The value covers the same share of its remaining way as the control does of its own. On a
    // full range with q = 0.4 and a control going from 0.8 to 0.6, a quarter of the way down, the
    // result is 0.4 - 0.4 * 0.2 / 0.8 = 0.3. A zero divisor means no way is left, and the raw
    // position is used.
    if (last > *v) {
        double den = last - nmin;
        scaled = den == 0 ? *v : q - std::fabs((q - nmin) * (last - *v) / den);
    } else {
        double den = nmax - last;
        scaled = den == 0 ? *v : q + std::fabs((nmax - q) * (*v - last) / den);
    }
    *v = clamp01(scaled);
    return true;
}

// Relative encoders; false when the mapping is skipped.
bool relative(t_parameter_map *x, const t_parameter_mapinfo *r, const t_parameter_map_sourceevent *ev, double *v)
{
    // Turns the raw data value into a signed step for one of three encodings: around 0 with wrap
    // at 128, around 64, or around 16. In the first, 3 means +3 and 125 means -3. Values outside
    // the listed bands give delta 0 and the event is skipped; an unknown mode leaves the position
    // as absolute.
    long n = static_cast<long>(atom_getlong(&ev->rawvalue));
    long delta = 0;
    switch (r->relative) {
    case 1:
        if (n >= 1 && n <= 6)
            delta = n;
        else if (n >= 122 && n <= 127)
            delta = n - 128;
        break;
    case 2:
        if ((n >= 58 && n <= 63) || (n >= 65 && n <= 70))
            delta = n - 64;
        break;
    case 3:
        if ((n >= 10 && n <= 15) || (n >= 17 && n <= 22))
            delta = n - 16;
        break;
    default:
        return true;
    }
    if (!delta)
        return false;
    double xv = 0;
    if (!read_value(x->patcher, r->dstname, &xv))
        return true;
    // Faster turns move further: a delta of 1 gives a step of 1, 2 gives 4 and 3 gives 8.
    long mag = (std::labs(delta) - 1) * 4;
    double s = mag == 0 ? 1 : static_cast<double>(mag);
    if (delta < 0)
        s = -s;
    double lo = std::min(r->min, r->zez), hi = std::max(r->min, r->zez), range = hi - lo;
    // Step size follows the width of the range, then the moved value is normalized again for the
    // mapping stage. With range 0 to 127, value 64 and delta -3 the step is -8, giving 56 / 127,
    // about 0.44. A zero range would divide by zero and yields 0.
    double step = range > 20 ? s : range > 1 ? s * 0.1 : s * 0.01;
    *v = range == 0 ? 0 : clamp01((std::clamp(xv, lo, hi) - lo + step) / range);
    return true;
}

// A value worked out under the table's read lock and applied after it. It holds a snapshot of the
// record because the record itself may be gone by then.
struct pending_set {
    t_symbol *dstname;
    double value;
    t_parameter_mapinfo info;
};

// A few targets per source name are usual; more spill to the heap.
struct pending_list {
    // count stops at 8 while further entries go into more, so a nonzero count still tells whether
    // there is anything to apply. The list owns more and is handed on by pointer; a plain copy
    // would delete the vector twice.
    pending_set inline_sets[8];
    std::vector<pending_set> *more = nullptr;
    int count = 0;
    void push(const pending_set &p)
    {
        if (count < 8) {
            inline_sets[count++] = p;
            return;
        }
        if (!more)
            more = new std::vector<pending_set>;
        more->push_back(p);
    }
    ~pending_list() { delete more; }
};

struct drive_walk {
    t_parameter_map *x;
    t_parameter_map_sourceevent *ev;
    t_parameter_map_source *src;
    // Number of steps the source can resolve, 128 or 16384; pickup derives its tolerance from it.
    double c;
    pending_list *out;
};

// Takes one mapping record through pickup, relative decoding and value mapping, in that order, and
// queues the result. It runs under the table's read lock, so it never sets the parameter itself.
void drive_one(drive_walk &w, t_parameter_mapinfo *r)
{
    if (!r->active)
        return;
    double v = w.ev->value;
    if (r->pickup == 1 || r->pickup == 2) {
        if (!pickup(w.x, r, w.c, &v))
            return;
    } else {
        // The position is tracked without pickup as well, so switching pickup on later starts from
        // a real last position.
        pickup_store(r, v, false);
    }
    if ((r->flags & PARAMETER_MAP_FLAG_RELATIVE) && r->relative != 0 && !relative(w.x, r, w.ev, &v))
        return;
    double result = 0;
    if (w.src && w.src->custommap) {
        using fn = long (*)(t_object *, t_parameter_mapinfo *, double, double *);
        // Nonzero means the source produced no value, as for the release of a toggling note or
        // key. The event still counts as handled, which for keys prevents a second delivery under
        // the character name.
        if (fn_cast<fn>(w.src->custommap)(w.src->kind, r, v, &result) != 0) {
            w.ev->result |= 1;
            return;
        }
    } else {
        result = parameter_map_default_mapping(r, v);
    }
    w.out->push({r->dstname, result, param_map_snapshot(r)});
}

void schedule_feedback(t_parameter_map *x, const pending_set &p, const t_midi_eventnotification *raw)
{
    t_midievent_outgoing *f = feedback_record(x, p.dstname, p.info.srcname);
    if (!f)
        return;
    {
        std::lock_guard lock(*f->mutex);
        // The whole message is stored under one lock, so the timer never sees the mapping of one
        // event with the number or velocity of another.
        f->info = p.info;
        f->status = raw->kind;
        f->number = raw->data1;
        f->velocity = raw->data2;
        f->channel = raw->channel;
        f->port = raw->port;
        f->portindex = raw->portindex;
    }
    clock_fdelay(f->clock, kFeedbackDelay);
}

// Every table gets the same event structure, so the result bits of all tables add up in it and the
// caller reads them after the walk.
void deliver(t_parameter_map_sourceevent *ev)
{
    param_map_each_table([ev](t_object *table) { parameter_map_event(table, ev); });
}

// "%ld." and the rest, as the formats of source names write them.
struct name_text {
    // Text that does not fit is cut off silently; the loops keep the last byte free, so the buffer
    // is always terminated.
    char buf[512];
    size_t n = 0;
    void add(const char *s)
    {
        while (*s && n < sizeof buf - 1)
            buf[n++] = *s++;
        buf[n] = 0;
    }
    void add(long v)
    {
        char digits[24];
        int k = 0;
        // Negating in unsigned arithmetic also works for the smallest long, whose positive
        // counterpart does not fit in a long. Digits are produced last first and written out in
        // reverse; the do loop makes 0 yield one digit.
        unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            digits[k++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0 && n < sizeof buf - 1)
            buf[n++] = '-';
        while (k && n < sizeof buf - 1)
            buf[n++] = digits[--k];
        buf[n] = 0;
    }
};

// Tables of patchers inside the patcher-hosting audio object take no
// events. Asked once, when a table first has something to do.
bool hosted(t_parameter_map *x)
{
    // A negative in_zovtilde means not asked yet; afterwards it holds 0 or 1. A table without a
    // patcher counts as not hosted.
    if (x->in_zovtilde < 0)
        x->in_zovtilde = x->patcher && object_parameter_is_in_zovtilde(x->patcher) == 1 ? 1 : 0;
    return x->in_zovtilde == 1;
}

// Recognizes notes by exclusion: whatever is not a controller, a 14-bit pair or a bend is treated
// as a note.
bool is_notes(t_symbol *srcname)
{
    const char *s = srcname->s_name;
    return !std::strstr(s, ".ctrl.") && !std::strstr(s, ".ctrl14.") && std::strncmp(s, "bend.", 5) != 0;
}

}

void param_map_event_initclass()
{
    if (s_outgoing_class)
        return;
    s_outgoing_class = class_new("parameter_map_midievent_outgoing", fn_cast<method>(outgoing_new),
                                 fn_cast<method>(outgoing_free), sizeof(t_midievent_outgoing), nullptr,
                                 ATOM_OBJECT, 0);
    class_register(_sym_nobox, s_outgoing_class);
}

void param_map_feedback_free_all(t_parameter_map *x)
{
    if (!x->feedback)
        return;
    // The same lock as in feedback_record, so clearing cannot fall between its lookup and its
    // store. The hash stays and can be filled again.
    std::lock_guard lock(s_feedback_mutex);
    hashtab_clear(x->feedback);
}

// Offers a key under two names: first modifiers with key code, then, if no table handled that, the
// character alone. Press and release both pass through, as 1 and 0, so a momentary mapping can
// return on release.
void param_map_key_event(bool down, const t_zov_keyevent *k)
{
    t_parameter_map_source *src = param_map_source_of(pm_sym().key);
    if (!k || !src)
        return;
    // A negative independent code takes precedence over the key code; for example -7 without
    // modifiers gives "0.modifiers.-7.code.key", the name learn compares with.
    t_atom_long code = k->ke_independent < 0 ? k->ke_independent : k->ke_keycode;
    t_atom_long modifiers = k->ke_modifiers & 15;
    char name[512];
    std::snprintf(name, sizeof name, "%lld.modifiers.%lld.code.key", static_cast<long long>(modifiers),
                  static_cast<long long>(code));
    t_parameter_map_sourceevent ev{};
    ev.srctype = pm_sym().key;
    ev.srcname = gensym(name);
    ev.rawevent = nullptr;
    atom_setlong(&ev.rawvalue, down ? 1 : 0);
    ev.value = down ? 1.0 : 0.0;
    ev.source = &src->ob;
    ev.flags = src->flags;
    ev.result = 0;
    deliver(&ev);
    if (ev.result == 1)
        return;
    std::snprintf(name, sizeof name, "%lld.char.key", static_cast<long long>(k->ke_character));
    ev.srcname = gensym(name);
    // Cleared before the second round so that the result reflects this name only.
    ev.result = 0;
    deliver(&ev);
}

extern "C" {

void parameter_map_global_midievent(t_midi_eventnotification *n)
{
    if (!n || (n->kind != 0 && n->kind != 1 && n->kind != 3 && n->kind != 6))
        return;
    t_parameter_map_source *src = param_map_source_of(pm_sym().midi);
    long number = n->data1;
    // A note-off counts as value 0 whatever velocity it carries, so it reads as a release.
    long value = n->kind == 0 ? 0 : n->data2;
    long msb = 0;
    const char *word = "ctrl";
    {
        // Guards only the pairing state and is released before deliver, where patches may react to
        // new values.
        std::lock_guard lock(s_previous_mutex);
        if (n->kind == 3) {
            // A controller from 32 up completes a pair when the previous message was the
            // controller 32 below it on the same port and channel. Controller 7 with 64, then 39
            // with 5, becomes "7.ctrl14" with (64 * 128 + 5) / 16383, about 0.5. The first message
            // has by then already been delivered as plain "7.ctrl".
            if (number >= 32 && s_have_previous && s_previous.kind == 3 && s_previous.data1 == number - 32 &&
                s_previous.port == n->port && s_previous.portindex == n->portindex &&
                s_previous.channel == n->channel) {
                word = "ctrl14";
                number = s_previous.data1;
                msb = s_previous.data2;
            }
            // Above 95 there is no controller 32 higher, so such a message cannot begin a pair.
            s_have_previous = number <= 95;
            if (s_have_previous)
                s_previous = *n;
        } else {
            s_have_previous = false;
            word = n->kind == 6 ? "bend" : "note";
        }
    }
    // Placed after the pairing step so the previous message stays up to date even when no midi
    // source is registered.
    if (!src)
        return;
    // "%ld.%s.%ld.chan.midi", "%s.%ld.chan.midi", with ".%ld.port" before
    // ".midi" for a numbered port; written by hand, as every event does it.
    name_text name;
    if (n->kind != 6) {
        name.add(number);
        name.add(".");
    }
    name.add(word);
    name.add(".");
    name.add(static_cast<long>(n->channel));
    name.add(".chan.");
    if (n->portindex) {
        name.add(static_cast<long>(n->portindex));
        name.add(".port.");
    }
    name.add("midi");
    t_parameter_map_sourceevent ev{};
    ev.srctype = pm_sym().midi;
    ev.srcname = gensym(name.buf);
    ev.rawevent = n;
    atom_setlong(&ev.rawvalue, value);
    // Index 4 is the 1 of "ctrl14", and for "ctrl" the terminating zero, so one character tells
    // them apart.
    if (n->kind == 3 && word[4] == '1')
        ev.value = static_cast<double>(((msb * 128) + (value & 0x7F)) & 0x3FFF) / 16383.0;
    else if (n->kind == 3)
        ev.value = static_cast<double>(value) / 127.0;
    else if (n->kind == 6)
        ev.value = static_cast<double>(((n->data2 * 128) + (n->data1 & 0x7F)) & 0x3FFF) / 16383.0;
    else
        ev.value = value ? 1.0 : 0.0;
    ev.source = &src->ob;
    ev.flags = n->kind == 3 || n->kind == 6 ? src->flags : 3;
    ev.result = 0;
    deliver(&ev);
}

void parameter_map_event(t_object *table, t_parameter_map_sourceevent *ev)
{
    t_parameter_map *x = param_map_table(table);
    if (!x || !ev || !ev->srctype || !ev->srcname || (zov_target_flags_get() & 0x08))
        return;
    // Learning comes first: an event it takes must not also move parameters. Events it declines
    // fall through to the mappings.
    if (x->mode && !hosted(x) && learn(x, ev))
        return;
    if (!x->mappings)
        return;
    t_parameter_map_source *src = param_map_source_of(ev->srctype);
    pending_list out;
    drive_walk w{x, ev, src, 128, &out};
    long code = ev->srctype == pm_sym().midi ? kMidiEventCode : kOtherEventCode;
    // Held while records are looked up and evaluated, because the cached dictionary and the
    // records belong to the table. Several readers can be here at once, which is why the cache has
    // a mutex of its own.
    systhread_rwlock_rdlock(x->lock);
    t_dictionary *targets = nullptr;
    bool cached = false;
    {
        std::lock_guard lock(*x->cache_mutex);
        if (x->cache_type == ev->srctype && x->cache_name == ev->srcname) {
            targets = x->cache_dict;
            cached = true;
        }
    }
    if (!cached) {
        // Path by source: mappings, source type, sources, source name. learn and
        // parameter_map_valueof_set use the other index, which finds a record by target name
        // directly under the source type.
        targets = param_map_subdict(param_map_subdict(param_map_subdict(x->mappings, ev->srctype), pm_sym().sources),
                                    ev->srcname);
        // A miss is kept too (a null dictionary): every change that could
        // make it wrong sets or clears the cache.
        std::lock_guard lock(*x->cache_mutex);
        x->cache_type = ev->srctype;
        x->cache_name = ev->srcname;
        x->cache_dict = targets;
    }
    if (targets && hosted(x))
        targets = nullptr;
    if (targets) {
        if (ev->srctype == pm_sym().midi &&
            (std::strstr(ev->srcname->s_name, "ctrl14") || std::strstr(ev->srcname->s_name, "bend")))
            w.c = 16384;
        // The context carries the event: a patch reacting to the value can
        // tell which control drove it.
        eventcontext_begin(EVENTCONTEXT_CLASS_MAPPING, code, 0, reinterpret_cast<t_object *>(ev));
        param_map_each_record(targets, [&w](t_parameter_mapinfo *r) { drive_one(w, r); });
        eventcontext_end();
    }
    systhread_rwlock_rdunlock(x->lock);
    // Set outside the lock: a patch reacting to the value may free or rename
    // a mapped box, which changes the table.
    bool feedback = ev->srctype == pm_sym().midi && ev->rawevent && out.count && sysmidi_has_outgoing_mapping();
    auto apply = [&](const pending_set &p) {
        eventcontext_begin(EVENTCONTEXT_CLASS_MAPPING, code, 0, reinterpret_cast<t_object *>(ev));
        t_atom a;
        atom_setfloat(&a, p.value);
        // Feedback is scheduled only when the value was accepted, but the event counts as handled
        // either way, since a mapping matched it.
        if (parameter_api_setvalue(x->patcher, p.dstname, 1, &a) == ERR_NONE && feedback)
            schedule_feedback(x, p, ev->rawevent);
        ev->result |= 1;
        eventcontext_end();
    };
    for (int i = 0; i < out.count; ++i)
        apply(out.inline_sets[i]);
    if (out.more)
        for (const pending_set &p : *out.more)
            apply(p);
}

double parameter_map_default_mapping(t_parameter_mapinfo *r, double value)
{
    if (!r)
        return value;
    // Snaps a tiny value to exact zero, so that the curve below can be skipped for it.
    double v = std::fabs(value) <= kEpsilon ? 0 : value;
    if (r->steps == 1) {
        v = v > 0 ? 1 : v;
    } else if (r->steps > 1) {
        // Rounds to the nearest of steps equal parts, then applies the curve, then the range. With
        // steps 4, scale 2 and a range of 0 to 100, 0.6 becomes 0.5, then 0.25, then 25. A min
        // above zez simply runs the other way.
        double q = 1.0 / static_cast<double>(r->steps);
        v = q * std::round(v / q);
    }
    if (v != 0 && std::fabs(r->scale - 1) > kEpsilon)
        v = std::exp(std::log(v) * r->scale);
    return r->min + (r->zez - r->min) * v;
}

long parameter_map_default_trigger(t_parameter_mapinfo *r, double value, double *output)
{
    if (!r || !output)
        return -1;
    // Releases matter only to trigger 1, which returns to min; the other modes act on the press
    // and report -1, meaning no value.
    bool release = std::fabs(value) <= kEpsilon;
    double x = 0;
    switch (r->trigger) {
    case 0:
        // Toggles to the end of the range farther from the current value: with 0 and 100, a
        // parameter at 20 goes to 100. At exactly the middle it goes to min.
        if (release || !read_value(r->patcher, r->dstname, &x))
            return -1;
        *output = std::fabs(x - r->min) < std::fabs(x - r->zez) ? r->zez : r->min;
        return 0;
    case 1:
        *output = release ? r->min : r->zez;
        return 0;
    case 2: {
        t_parameter_info info{};
        if (release || parameter_api_getinfo(r->patcher, r->dstname, &info) != ERR_NONE ||
            !read_value(r->patcher, r->dstname, &x))
            return -1;
        if (info.type == 0) {
            *output = std::fabs(x - r->min) < std::fabs(x - r->zez) ? r->zez : r->min;
            return 0;
        }
        if (info.type != 1 && info.type != 2)
            return -1;
        // Steps by one from min towards zez and wraps to min: with min 0 and zez 3, a value of 3
        // would become 4 and goes back to 0. With min 3 and zez 0 it counts down and wraps from 0
        // to 3.
        if (std::fabs(r->min - r->zez) <= kEpsilon)
            *output = x;
        else if (r->min < r->zez)
            *output = x + 1 > r->zez ? r->min : x + 1;
        else
            *output = x - 1 < r->zez ? r->min : x - 1;
        return 0;
    }
    case 3:
        if (release || !read_value(r->patcher, r->dstname, &x))
            return -1;
        *output = x;
        return 0;
    default:
        return -1;
    }
}

long parameter_map_source_midi_custommap(t_object *, t_parameter_mapinfo *r, double value, double *output)
{
    if (!r || !output)
        return 1;
    // Notes act like buttons and use the trigger modes; controllers and bends are continuous and
    // use the range mapping. -1 from the trigger becomes 1, the nonzero result that tells
    // drive_one to set nothing.
    if (r->srcname && is_notes(r->srcname))
        return parameter_map_default_trigger(r, value, output) == 0 ? 0 : 1;
    *output = parameter_map_default_mapping(r, value);
    return 0;
}

long parameter_map_source_key_custommap(t_object *, t_parameter_mapinfo *r, double value, double *output)
{
    return parameter_map_default_trigger(r, value, output) == 0 ? 0 : 1;
}

long parameter_map_enablemapping(t_object *table, t_symbol *srctype, long on)
{
    t_parameter_map *x = param_map_table(table);
    // The type is checked only when switching on, so switching off works with any type, null
    // included.
    if (!x || (on && !parameter_map_global_verify_srctype(srctype)))
        return -1;
    x->mode = on ? 1 : 0;
    x->modetype = on ? srctype : nullptr;
    if (on && srctype == pm_sym().midi)
        sysmidi_openports(nullptr);
    // Red remains if the call below does not fill in a colour for the source type.
    double rgba[4] = {1, 0, 0, 1};
    if (on)
        parameter_map_global_getsourcecolor(srctype, rgba);
    t_jrgba colour = {rgba[0], rgba[1], rgba[2], rgba[3]};
    struct args {
        long on;
        t_symbol *type;
        t_jrgba *colour;
    } a{on ? 1 : 0, srctype, &colour};
    param_map_each_view(
        x->patcher,
        [](t_object *view, void *arg) {
            auto *a = static_cast<args *>(arg);
            object_method(view, gensym("mappingenabled"), reinterpret_cast<void *>(a->on), a->type, a->colour);
        },
        &a);
    if (on)
        object_notify(x, gensym("updatefilter"), srctype);
    return 0;
}

long parameter_map_mappingenabled(t_object *object, t_symbol *srctype, long on)
{
    return parameter_map_enablemapping(parameter_map_gettable(object, 1), srctype, on);
}

void parameter_map_setlearning_forparameter(t_object *object, t_symbol *longname)
{
    t_parameter_map *x = param_map_table(parameter_map_gettable(object, 0));
    if (!x || !x->mode)
        return;
    // A null longname passes a null box to the views. Nothing happens unless the table is in
    // mapping mode.
    t_object *box = longname ? parameter_api_box_fromparamname(x->patcher, longname) : nullptr;
    param_map_each_view(
        x->patcher, [](t_object *view, void *b) { object_method(view, gensym("setlearningfocusbox"), b); }, box);
}

void parameter_map_valueof_set(t_object *object, t_symbol *longname)
{
    t_parameter_map *x = param_map_table(parameter_map_gettable(object, 0));
    if (!x || !longname)
        return;
    t_parameter_mapinfo copy{};
    bool mapped = false;
    systhread_rwlock_rdlock(x->lock);
    t_dictionary *d = param_map_subdict(x->mappings, pm_sym().midi);
    t_object *o = nullptr;
    if (d && dictionary_getobject_ext(d, longname, 0, &o) == ERR_NONE && o) {
        copy = param_map_snapshot(reinterpret_cast<t_parameter_mapinfo *>(o));
        mapped = true;
    }
    systhread_rwlock_rdunlock(x->lock);
    if (!mapped || !sysmidi_has_outgoing_mapping())
        return;
    t_midievent_outgoing *f = feedback_record(x, longname, copy.srcname);
    if (!f)
        return;
    {
        std::lock_guard lock(*f->mutex);
        // Only the mapping is refreshed; number, velocity and channel stay as the last event or
        // the source name set them.
        f->info = copy;
    }
    // The copy above is stored even inside the record's own tick; only the new scheduling is left
    // out, which breaks the feedback loop.
    if (inside_own_timer(f))
        return;
    clock_fdelay(f->clock, 0);
}

}
