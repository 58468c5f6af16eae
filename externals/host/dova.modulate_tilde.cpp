// dova.modulate~: a device's signal or numbers as the modulation source of
// one host parameter, written as timed records into the host's parameter
// buffer on the audio thread.
#include "dova_api.h"
#include "dova_client.h"
#include "modulate_scan.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/audio.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/inlet.h"
#include "zov/itm.h"
#include "zov/jpatcher_api.h"
#include "zov/lockfreequeue.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/parameter.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <new>
#include <string>

namespace {

// Lies far outside the [-1, 1] input range, so it cannot equal a sent value. Storing it in
// lastsent makes the next value differ and go out, even when it is the same number as before.
constexpr float kNone = 2147483648.0f; // no value yet
// Added to the host's slot index to form the record key: index 4 becomes 3000004. A key below the
// base, such as -1, means no slot.
constexpr t_atom_long kSlotBase = 3000000;
constexpr int kBatch = 32;
// Bits of modulate_state::state. map_to sets the first two around its request, modulate_number
// sets the third, and the perform routines set the whole back to 0 once the change is done.
enum : unsigned char { kChangeBegun = 1, kChangeDone = 2, kValueDuringChange = 4 };

struct queued_value {
    double value;
    double ramp; // ms
};

// Shared between the message threads and the audio thread: relaxed atomics
// of the widths the values have, so neither side reads a torn value.
struct modulate_state {
    // These members need constructors, which object_alloc does not run, so the box holds a pointer
    // to this struct and modulate_new creates it with new.
    dova_client client;
    t_symbol *regname = nullptr;
    t_object *pluginterface = nullptr;
    t_object *hubholder = nullptr;
    std::atomic<float> lastsent{kNone};
    std::atomic<float> current{kNone};
    std::atomic<t_atom_long> slotkey{-1};
    std::atomic<unsigned char> state{0};
    std::atomic<int> smoothing_changed{0};
    std::atomic<int> depth_changed{0};
    bool loaded = false;
    bool mapped = false;
    t_atom_long paramid = 0;
    double samplerate = 44100;
    // Samples left before a new value may be sent, so that a running ramp is not cut short. The
    // perform routines count it down.
    long countdown = 0;
    // Pairs of value and ramp, pushed by the list message and popped on the audio thread.
    t_lockfreequeue *queue = nullptr;
    t_itm *itm = nullptr;
};

struct t_dova_modulate {
    t_zaudio_object z;
    void *obex;
    modulate_state *st;
    double smoothing;
    float depth;
    t_atom_long persistence;
    t_atom_long lastindex;
    void *outlet;
};

t_class *s_class;
// Attached, but readiness is not part of the check, so modulate_id_do and send_depth ask the
// device for "ready" themselves.
const dova_check_rules kRules{false, true, false};

template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Goes from 0 to 1 and reports whether this call did it. Several raises before a take count as
// one.
bool raise(std::atomic<int> &flag)
{
    int expected = 0;
    return flag.compare_exchange_strong(expected, 1, std::memory_order_seq_cst);
}

// Goes from 1 to 0 and returns true to a single taker, so one change is acted on once.
bool take(std::atomic<int> &flag)
{
    int expected = 1;
    return flag.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
}

// The length of 999999 samples in ms, about 22676 at 44100 Hz, or a fixed 22000 when there is no
// itm.
double max_time(const t_dova_modulate *x)
{
    return x->st->itm ? itm_sampstoms(x->st->itm, 999999) : 22000;
}

void send_status(t_dova_modulate *x, const char *what, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    outlet_anything(x->outlet, gensym(what), 1, &a);
}

void send_depth(t_dova_modulate *x)
{
    modulate_state &s = *x->st;
    if (!dova_client_check(s.client, kRules) || !object_attr_getlong(s.client.device, gensym("ready")))
        return;
    t_atom av[2], rv;
    // The device wants the plain slot index, so the base is taken off again: 3000004 goes out as
    // 4.
    atom_setlong(av, s.slotkey.load(std::memory_order_relaxed) - kSlotBase);
    atom_setfloat(av + 1, x->depth);
    object_method_typed(s.client.device, gensym("set_modulation_depth"), 2, av, &rv);
}

void map_to(t_dova_modulate *x, t_atom_long id)
{
    modulate_state &s = *x->st;
    const t_atom_long previous = s.paramid;
    // Set before the request, so the audio thread can tell that values from now on may belong to
    // another parameter.
    s.state.fetch_or(kChangeBegun, std::memory_order_relaxed);
    // Stored before the request: a register_timeable_error arriving during it sets paramid to 0
    // and mapped to false, and a later assignment here would undo that.
    s.paramid = id;
    s.mapped = true;
    const std::string text = std::to_string(id);
    dova_client_request(s.client, kRules, "mod_set_id", text.c_str());
    s.state.fetch_or(kChangeDone, std::memory_order_relaxed);
    // The depth is sent when a parameter is taken on from the unmapped state. A depth of 1 is the
    // starting value and is left out.
    if (id != 0 && previous == 0 && x->depth != 1)
        send_depth(x);
}

void modulate_id_do(t_dova_modulate *x, t_symbol *, long ac, t_atom *av)
{
    modulate_state &s = *x->st;
    if (!s.client.device || !object_attr_getlong(s.client.device, gensym("ready"))) {
        object_warn(&x->z.z_ob,
                    "Dova API is not initialized, use dova.thisdevice to determine when initialization is complete");
        send_status(x, "mapped", 0);
        return;
    }
    if (ac < 1)
        return;
    map_to(x, atom_getlong(av));
}

void modulate_id(t_dova_modulate *x, t_symbol *s, long ac, t_atom *av)
{
    defer(x, as_method(modulate_id_do), s, static_cast<short>(ac), av);
}

void modulate_getid_do(t_dova_modulate *x)
{
    dova_client_request(x->st->client, kRules, "mod_get_id", "");
}

void modulate_getid(t_dova_modulate *x)
{
    // A known id is answered at once. Otherwise the host is asked, and its mod_id reply sends the
    // status from modulate_sendmessage.
    if (x->st->mapped && x->st->paramid != 0)
        send_status(x, "id", x->st->paramid);
    else
        defer(x, as_method(modulate_getid_do), nullptr, 0, nullptr);
}

void modulate_resend(t_dova_modulate *x)
{
    // Maps the same id again. Since the previous id is not 0, map_to does not send the depth this
    // time.
    if (x->st->paramid != 0 && x->persistence == 0)
        map_to(x, x->st->paramid);
}

void modulate_number(t_dova_modulate *x, double v)
{
    modulate_state &s = *x->st;
    // A number that arrives while the parameter is changing is meant for the new one. The flag
    // tells modulate_perform_control to keep it instead of discarding it with the old value.
    if (s.state.load(std::memory_order_relaxed) != 0) {
        s.state.fetch_or(kValueDuringChange, std::memory_order_relaxed);
        s.lastsent.store(kNone, std::memory_order_relaxed);
    }
    // With numbers as input a new depth takes effect here: the next number is sent even if it
    // equals the last one.
    if (take(s.depth_changed))
        s.lastsent.store(kNone, std::memory_order_relaxed);
    s.current.store(static_cast<float>(v), std::memory_order_relaxed);
}

void modulate_int(t_dova_modulate *x, t_atom_long v)
{
    modulate_number(x, static_cast<double>(v));
}

void modulate_float(t_dova_modulate *x, double v)
{
    modulate_number(x, v);
}

void modulate_list(t_dova_modulate *x, t_symbol *, long ac, t_atom *av)
{
    if (ac != 2)
        return;
    // The ramp is held between 0 and max_time, so with the fixed limit a ramp of 30000 ms becomes
    // 22000.
    queued_value q{atom_getfloat(av), std::clamp(static_cast<double>(atom_getfloat(av + 1)), 0.0, max_time(x))};
    lockfreequeue_push(x->st->queue, &q); // a full queue drops the value
}

void modulate_index(t_dova_modulate *x, t_atom_long index)
{
    x->st->slotkey.store(index < 0 ? -1 : index + kSlotBase, std::memory_order_relaxed);
}

void modulate_loadbang(t_dova_modulate *x)
{
    modulate_state &s = *x->st;
    // Reached both from the deferred call in modulate_new and from a loadbang message; the flag
    // makes the second one do nothing.
    if (s.loaded)
        return;
    t_object *patcher = nullptr;
    object_obex_lookup(x, gensym("#P"), &patcher);
    if (patcher) {
        t_object *holder = jpatcher_get_hubholder(patcher);
        object_method(holder, gensym("gethub"), reinterpret_cast<void *>(1));
        t_object *pi = nullptr;
        if (object_obex_lookup(holder, gensym("##pluginterface##"), &pi) == ERR_NONE)
            s.pluginterface = pi;
        t_object *table = nullptr;
        // The table is shared through the hub holder: the first object to find none creates it,
        // and later ones add themselves under their unique regname.
        if (object_obex_lookup(holder, gensym("_modulate_hash"), &table) != ERR_NONE || !table) {
            table = reinterpret_cast<t_object *>(hashtab_new(0));
            object_obex_store(holder, gensym("_modulate_hash"), table);
        }
        hashtab_storeflags(reinterpret_cast<hashtab *>(table), s.regname, x, 1);
        // Kept so that modulate_free can find the same table and remove its key.
        s.hubholder = holder;
    }
    s.loaded = true;
}

t_atom_long modulate_sendmessage(t_dova_modulate *x, const char *selector, const char *text)
{
    if (!selector)
        return -1;
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text ? text : "");
    modulate_state &s = *x->st;
    // Code 0 confirms the mapping. Any other code drops the parameter, and 1, 4 and 6 also give a
    // warning. In both cases mapped goes out before id.
    if (ac > 0 && std::strcmp(selector, "register_timeable_error") == 0) {
        const t_atom_long code = atom_getlong(av);
        s.mapped = code == 0;
        if (code != 0) {
            s.paramid = 0;
            if (code == 1)
                object_warn(&x->z.z_ob, "set id: only accepts objects of type DeviceParameter");
            else if (code == 6)
                object_warn(&x->z.z_ob, "parameter already controlled by another dova.modulate~");
            else if (code == 4)
                object_warn(&x->z.z_ob, "parameter does not support mapping from a dova.modulate~");
        }
        send_status(x, "mapped", s.mapped ? 1 : 0);
        send_status(x, "id", s.paramid);
    } else if (ac > 0 && std::strcmp(selector, "mod_id") == 0) {
        s.paramid = atom_getlong(av);
        s.mapped = s.paramid != 0;
        send_status(x, "id", s.paramid);
    }
    // atom_setparse allocates the atoms, so they are freed here after both kinds of reply.
    if (av)
        sysmem_freeptr(av);
    return 0;
}

t_zov_err modulate_notify(t_dova_modulate *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    modulate_state &s = *x->st;
    if (!sender || sender != s.client.device)
        return ERR_NONE;
    if (msg == gensym("free"))
        dova_client_forget(s.client);
    else if (msg == gensym("resend_DovaAPI_ids"))
        defer_low(x, as_method(modulate_resend), nullptr, 0, nullptr);
    else if (msg == gensym("deviceready") || msg == gensym("deviceready_nobang"))
        send_depth(x);
    return ERR_NONE;
}

// The records of one perform call, written 32 at a time.
struct record_batch {
    explicit record_batch(t_object *out) : output(out) {}
    t_object *output;
    t_param_automation_event records[kBatch];
    long count = 0;
    void add(double time, t_atom_long key, float value, double ramp)
    {
        t_param_automation_event &e = records[count++];
        // Clears the fields that are not set below, as the array on the stack starts with
        // undefined contents.
        std::memset(&e, 0, sizeof e);
        e.time = time;
        e.index = key;
        e.value = value;
        e.ramp = ramp;
        // A full batch is written at once, so 70 records go out as 32, 32 and 6. There is no flush
        // at destruction: each perform routine must call it for the rest.
        if (count == kBatch)
            flush();
    }
    void flush()
    {
        if (count > 0)
            parambuffer_write(output, 1, count, records);
        count = 0;
    }
};

// The common start of both routines; false when nothing is to be written.
bool begin_vector(t_dova_modulate *x, double f, double &time, t_atom_long &key, t_object *&output)
{
    modulate_state &s = *x->st;
    // A shorter smoothing takes effect during a running hold. At 44100 Hz with 4410 samples left,
    // a change to 10 ms cuts the wait to 441; a longer smoothing leaves it as it is.
    if (take(s.smoothing_changed))
        s.countdown = std::min(s.countdown, static_cast<long>(f * x->smoothing));
    key = s.slotkey.load(std::memory_order_relaxed);
    // No slot or no plug-in interface means there is nowhere to write, so the vector is skipped
    // and time and output stay unset.
    if (key < kSlotBase || !s.pluginterface)
        return false;
    time = 0;
    audiobuffer_server_getschedtime(pluginterface_audiobuffer(s.pluginterface), &time);
    output = pluginterface_automationoutput_audio(s.pluginterface);
    return true;
}

void drain(modulate_state &s, record_batch &batch, double time, t_atom_long key, double f)
{
    queued_value q;
    while (lockfreequeue_pop(s.queue, &q) == 0) {
        // Queued values all get the vector's start time and bypass the hold. The last ramp popped
        // sets the new one: 50 ms at 44100 Hz gives 2205 samples.
        batch.add(time, key, modulate_limited(q.value), q.ramp);
        s.countdown = static_cast<long>(q.ramp * f);
    }
}

void modulate_perform_signal(t_dova_modulate *x, t_object *, double **ins, long, double **, long, long frames, long,
                             void *)
{
    modulate_state &s = *x->st;
    const double f = 0.001 * s.samplerate;
    double time;
    t_atom_long key;
    t_object *output;
    if (!begin_vector(x, f, time, key, output))
        return;
    // Smoothing is cut to whole ms in signal mode: 2.7 counts as 2, and the hold at 44100 Hz is
    // then 88 samples.
    const double smoothing = static_cast<double>(static_cast<long>(x->smoothing));
    const long hold = static_cast<long>(f * smoothing);
    // Once the new parameter is in place, forgetting the last sent value makes the signal's
    // present level go out to it.
    if (s.state.load(std::memory_order_relaxed) & kChangeDone) {
        s.state.store(0, std::memory_order_relaxed);
        s.lastsent.store(kNone, std::memory_order_relaxed);
    }
    if (take(s.depth_changed))
        s.lastsent.store(kNone, std::memory_order_relaxed);
    record_batch batch(output);
    // The queue comes first, so a list's ramp holds back signal values found in the same vector.
    drain(s, batch, time, key, f);
    float c = s.lastsent.load(std::memory_order_relaxed);
    const double rate = s.samplerate;
    modulate_scan(ins[0], frames, c, s.countdown, hold, [&](long j, float v) {
        // The sample position becomes an offset in ms: sample 441 at 44100 Hz is stamped 10 ms
        // after the vector's start.
        batch.add(time + static_cast<double>(j) * 1000.0 / rate, key, v, smoothing);
    });
    // The scan takes c as the last sent value and updates it; storing it lets the next vector
    // carry on from there.
    s.lastsent.store(c, std::memory_order_relaxed);
    batch.flush();
}

void modulate_perform_control(t_dova_modulate *x, t_object *, double **, long, double **, long, long frames, long,
                              void *)
{
    modulate_state &s = *x->st;
    const double f = 0.001 * s.samplerate;
    double time;
    t_atom_long key;
    t_object *output;
    if (!begin_vector(x, f, time, key, output))
        return;
    const long hold = static_cast<long>(f * x->smoothing);
    record_batch batch(output);
    const unsigned char state = s.state.load(std::memory_order_relaxed);
    bool send = true;
    if (state != 0) {
        // With no number received during the change, the old value must not reach the new
        // parameter, so nothing is sent until the next number. With one received, current is kept
        // and goes out when the change is done.
        if (!(state & kValueDuringChange)) {
            s.current.store(kNone, std::memory_order_relaxed);
            s.lastsent.store(kNone, std::memory_order_relaxed);
        }
        if (state & kChangeDone)
            s.state.store(0, std::memory_order_relaxed);
        else
            send = false;
    }
    if (send) {
        const float current = s.current.load(std::memory_order_relaxed);
        const float v = modulate_limited(current);
        // The comparison uses the limited value, so numbers that limit to the same value go out
        // once. current is tested against kNone separately, because the limited form of it would
        // look like a real value.
        if (v != s.lastsent.load(std::memory_order_relaxed) && s.countdown < frames && current != kNone) {
            batch.add(time, key, v, x->smoothing);
            s.lastsent.store(v, std::memory_order_relaxed);
            // A hold of 88 samples with 64-frame vectors drops to 24 after this vector. That is
            // less than 64, so the next vector may send again.
            s.countdown = hold;
        }
        s.countdown = std::max(0L, s.countdown - frames);
        // Drained after the countdown is reduced, so a queued ramp is held for its full length
        // from here on.
        drain(s, batch, time, key, f);
    }
    batch.flush();
}

void modulate_dsp64(t_dova_modulate *x, t_object *chain, short *count, double samplerate, long, long)
{
    modulate_state &s = *x->st;
    // Clamped again because the limit depends on the itm's sample conversion, which may have
    // changed since the attribute was set.
    x->smoothing = std::clamp(x->smoothing, 0.0, max_time(x));
    dova_client_check(s.client, kRules);
    s.countdown = 0;
    // Without a perform routine in the chain the object is silent, and no later check is needed on
    // the audio thread.
    if (!s.pluginterface || object_attr_getlong(s.pluginterface, gensym("plugcontext")) != 1)
        return;
    s.samplerate = samplerate;
    // count[0] tells whether a signal is connected to the first inlet. The choice is made when the
    // chain is built, not per vector.
    dsp_add64(chain, &x->z.z_ob,
              reinterpret_cast<t_perfroutine64>(count[0] ? modulate_perform_signal : modulate_perform_control), 0,
              nullptr);
}

void modulate_assist(t_dova_modulate *, void *, long kind, long i, char *text)
{
    static const char *inlets[] = {"value (signal/float) clipped to [-1, 1]", "id in"};
    if (kind == 1 && i >= 0 && i < 2)
        std::strcpy(text, inlets[i]);
    else if (kind == 2 && i == 0)
        std::strcpy(text, "status");
}

t_zov_err set_smoothing(t_dova_modulate *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0) {
        // The value is stored before the flag is raised, so the audio thread that takes the flag
        // works with the new smoothing.
        x->smoothing = std::clamp(static_cast<double>(atom_getfloat(av)), 0.0, max_time(x));
        raise(x->st->smoothing_changed);
    }
    return ERR_NONE;
}

t_zov_err set_depth(t_dova_modulate *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1)
        return ERR_NONE;
    const float d = std::clamp(static_cast<float>(atom_getfloat(av)), 0.0f, 1.0f);
    // An unchanged depth causes no request and no resend. A changed one is stored first because
    // send_depth reads the field.
    if (d != x->depth) {
        x->depth = d;
        send_depth(x);
        raise(x->st->depth_changed);
    }
    return ERR_NONE;
}

t_zov_err get_lastindex(t_dova_modulate *x, t_object *, long *ac, t_atom **av)
{
    // Computed from the slot key, not from the lastindex field: -1 without a slot, otherwise the
    // index the host gave.
    const t_atom_long key = x->st->slotkey.load(std::memory_order_relaxed);
    if (dova_answer_one(ac, av) != ERR_NONE)
        return ERR_FAILED;
    atom_setlong(*av, key < kSlotBase ? -1 : key - kSlotBase);
    return ERR_NONE;
}

t_zov_err set_nothing(t_dova_modulate *, t_object *, long, t_atom *)
{
    return ERR_NONE;
}

void *modulate_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_dova_modulate *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Everything below, the attribute setters included, goes through st, so it is created first.
    // modulate_free accepts a null st.
    x->st = new (std::nothrow) modulate_state;
    if (!x->st) {
        object_free(x);
        return nullptr;
    }
    modulate_state &s = *x->st;
    s.client.owner = &x->z.z_ob;
    inlet_new(x, "id");
    z_dsp_setup(&x->z, 1);
    s.regname = symbol_unique();
    object_register(gensym("box"), s.regname, x);
    // Defaults are set before attr_args_process, so that attributes typed in the box replace them.
    // The itm is fetched before it as well, because set_smoothing needs max_time.
    x->smoothing = 1;
    x->depth = 1;
    long available = 1;
    set_persistent_mapping_availability(&x->z.z_ob, &available);
    x->persistence = available;
    s.itm = itm_getfromarg(&x->z.z_ob, gensym(""));
    if (s.itm) {
        itm_reference(s.itm);
        object_attach_byptr_register(x, s.itm, gensym("nobox"));
    }
    x->outlet = outlet_new(x, nullptr);
    s.queue = lockfreequeue_new(64, sizeof(queued_value));
    attr_args_process(x, ac, av);
    // Registration with the hub is put off until after this constructor has returned.
    defer_low(x, as_method(modulate_loadbang), nullptr, 0, nullptr);
    return x;
}

void modulate_free(t_dova_modulate *x)
{
    // The object must leave the DSP chain first, because the perform routines use st and the
    // queue, which are freed below.
    z_dsp_free(&x->z);
    if (!x->st)
        return;
    modulate_state &s = *x->st;
    if (s.loaded && s.hubholder) {
        t_object *table = nullptr;
        if (object_obex_lookup(s.hubholder, gensym("_modulate_hash"), &table) == ERR_NONE && table)
            hashtab_chuckkey(reinterpret_cast<hashtab *>(table), s.regname);
    }
    s.client.freeing = true;
    dova_client_forget(s.client);
    if (s.itm) {
        // Undoes modulate_new in reverse: detach from the itm, then give up the reference taken
        // there.
        object_detach_byptr(x, s.itm);
        itm_dereference(s.itm);
    }
    if (s.queue)
        lockfreequeue_free(s.queue);
    object_unregister(x);
    delete x->st;
    x->st = nullptr;
}

} // namespace

extern "C" ZOV_API void ext_main(void *)
{
    s_class = class_new("dova.modulate~", as_method(modulate_new), as_method(modulate_free), sizeof(t_dova_modulate),
                        nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(s_class, offsetof(t_dova_modulate, obex));
    class_dspinit(s_class);
    class_addmethod(s_class, as_method(modulate_int), "int", ATOM_LONG, 0);
    class_addmethod(s_class, as_method(modulate_float), "float", ATOM_FLOAT, 0);
    class_addmethod(s_class, as_method(modulate_list), "list", ATOM_VARARGS, 0);
    class_addmethod(s_class, as_method(modulate_id), "id", ATOM_VARARGS, 0);
    class_addmethod(s_class, as_method(modulate_getid), "getid", 0);
    // Private, so it is not a message for patch cords: the index is handed over by a direct call.
    class_addmethod(s_class, as_method(modulate_index), "index", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(modulate_loadbang), "loadbang", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(modulate_dsp64), "dsp64", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(modulate_sendmessage), "api_sendmessage", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(modulate_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(modulate_assist), "assist", ATOM_PRIVATE, 0);
    t_symbol *f64 = gensym("float64"), *f32 = gensym("float32"), *sym = gensym("symbol"), *lng = gensym("long");
    class_addattr(s_class, attr_offset_new("smoothing", f64, 0, nullptr, as_method(set_smoothing),
                                           offsetof(t_dova_modulate, smoothing)));
    class_attr_addattr_parse(s_class, gensym("smoothing"), "label", sym, 0, "\"Smoothing (ms)\"");
    // Saved with the patcher, so the value is set again through set_smoothing when the patcher is
    // loaded.
    class_attr_addattr_parse(s_class, gensym("smoothing"), "save", lng, 0, "1");
    class_addattr(s_class,
                  attr_offset_new("depth", f32, 0, nullptr, as_method(set_depth), offsetof(t_dova_modulate, depth)));
    class_attr_addattr_parse(s_class, gensym("depth"), "label", sym, 0, "\"Depth [0., 1.]\"");
    class_attr_addattr_parse(s_class, gensym("depth"), "save", lng, 0, "1");
    dova_client_add_persistence(s_class, offsetof(t_dova_modulate, persistence));
    // Read only: the slot index the host gave, not for users to set.
    class_addattr(s_class, attr_offset_new("lastindex", gensym("atom_long"), ATTR_FLAG_NO_USER_SET,
                                           as_method(get_lastindex), as_method(set_nothing),
                                           offsetof(t_dova_modulate, lastindex)));
    class_attr_addattr_parse(s_class, gensym("lastindex"), "invisible", lng, 0, "1");
    class_register(gensym("box"), s_class);
}
