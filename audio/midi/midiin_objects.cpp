// The MIDI input boxes. The scheduler's poll parses received packets and
// calls the hooks below, which send "input" through one named binding per
// family class; each box filters by port and channel and fires its outlets
// right to left. Raw boxes get every message's bytes.
#include "audio/midi/midicommon.h"
#include "audio/midi/midiin_objects.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_midi.h"
#include "objects/control/common/assist_text.h"
#include "objects/control/routing/through.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/eventcontext.h"
#include "zov/inlet.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/parameter_map.h"
#include "zov/refpage.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

namespace {

// Takes channel messages and raw packets from the scheduler's MIDI poll and hands them to the
// input boxes. midiin_installhooks makes the shared bindings and sets the hooks; a hook packs its
// message into atoms and sends it through a binding, whose relay outlets pass it on to the joined
// boxes. A box opens a MIDI event context, and stdin_deliver or rawin_deliver checks its state,
// port and channel before anything leaves an outlet. The bindings have to exist before a box is
// made, because join attaches it once, at creation. The kind numbers index the tables, classes and
// makers, so their orders must agree.
enum { NOTEIN, CTLIN, POLYIN, BENDIN, TOUCHIN, PGMIN, CHANNEL_KINDS };
enum { MIDIIN, XMIDIIN, SYSEXIN, RTIN, RAW_KINDS };

// State of a channel-message box. The t_midicommon part comes first, so that a pointer to the box
// also serves as a pointer to that part.
struct t_stdin {
    t_midicommon c;
    void *relay;   // attached to the binding; its one connection is the box
    void *left;
    void *middle;  // only without a number filter
    void *chanout; // only without a channel
    // Either -1, which lets all numbers through, or the one number from 0 to 127 that passes.
    t_atom_long filter;
    // Nonzero for ctlin and polyin, whose first data byte is the number and goes to the middle
    // outlet; notein sends its first byte, the pitch, to the left.
    char order;
    char zerobased;
    // Index into kChannel and s_bindings; stdin_free needs it to find the binding again.
    char kind;
};

// State of a raw box. portout stays null except for xmidiin, and code that sends to it tests for
// that.
struct t_rawin {
    t_midicommon c;
    void *relay;
    void *left;
    void *portout; // xmidiin
    // Name of the port that the last accepted message came from. Symbols are unique per name, so
    // comparing pointers is enough to notice a change.
    t_symbol *lastport;
    char kind;
};

// One row per channel class. The outlet texts run from left to right and end in null where the
// class has one data value.
struct channel_kind {
    const char *name;
    const char *binding;
    const char *outlets[3];
};

const channel_kind kChannel[CHANNEL_KINDS] = {
    {"notein", "##stdin_notein##", {" Pitch", " Velocity", " MIDI Channel"}},
    {"ctlin", "##stdin_ctlin##", {" Controller Value", " Controller Number", " MIDI Channel"}},
    {"polyin", "##stdin_polyin##", {" Key Pressure", " Key Number", " MIDI Channel"}},
    {"bendin", "##stdin_bendin##", {" Pitch Bend Amount", " MIDI Channel", nullptr}},
    {"touchin", "##stdin_touchin##", {" After Touch", " MIDI Channel", nullptr}},
    {"pgmin", "##stdin_pgmin##", {" Program Change", " MIDI Channel", nullptr}},
};

const char *const kRawNames[RAW_KINDS] = {"midiin", "xmidiin", "sysexin", "rtin"};
const char *const kRawBindings[RAW_KINDS] = {"##midiin_midiin##", "##midiin_midiin##", "##midiin_sysexin##",
                                             "##midiin_rtin##"};

// Filled by the getters at the end of the file. The make functions allocate from these slots, so a
// class has to be registered before its first box.
t_class *s_channel[CHANNEL_KINDS] = {};
t_class *s_raw[RAW_KINDS] = {};
t_through *s_bindings[CHANNEL_KINDS + 3] = {}; // the six channel ones, midiin, sysexin, rtin

t_through *channel_binding(int kind)
{
    // Null until midiin_installhooks has run.
    return s_bindings[kind];
}

t_through *raw_binding(int kind)
{
    // midiin and xmidiin share slot 6 and so get the same messages; sysexin uses slot 7 and rtin
    // slot 8.
    return s_bindings[CHANNEL_KINDS + (kind == SYSEXIN ? 1 : kind == RTIN ? 2 : 0)];
}

// A relay outlet connected to the box, attached to its binding with the
// box's scheduler.
void *join(t_object *box, t_through *binding)
{
    // The outlet is made without an owner, so the box must free it itself, which leave does.
    void *relay = outlet_new(nullptr, nullptr);
    if (!relay || !binding)
        return relay;
    // The connection is made before the relay joins the binding, so the relay already leads to the
    // box when the first message comes through.
    outlet_add(relay, box);
    through_add(binding, through_scheduler_of_new(box), relay);
    return relay;
}

void leave(t_object *box, t_through *binding, void *relay)
{
    if (!relay)
        return;
    // Undoes join in reverse: first off the binding, so that no new message enters the relay, then
    // the connection, then the relay itself.
    if (binding)
        through_rm(binding, scheduler_fromobject(box), relay);
    outlet_rm(relay, box);
    object_free(relay);
}

/* the channel-message family */

void stdin_deliver(t_stdin *x, t_midiportinfo *port, long nvalues, t_atom_long v1, t_atom_long v2, long channel)
{
    if (!x->c.m_enabled)
        return;
    // Brings m_port up to date before the tests below read it.
    midicommon_getport(&x->c);
    // A box with a port takes messages from that port alone. A box without one takes them from all
    // ports, but only in mode 1 and with m_raw clear.
    if (x->c.m_port) {
        if (port != x->c.m_port)
            return;
        // Makes the channel relative to the port: with an offset of 16, channel 18 becomes 2.
        channel -= port->offset;
    } else if (x->c.m_mode != 1 || x->c.m_raw) {
        return;
    }
    // With a port, the box's own channel is folded into 1 to 16 for the comparison: own channel 18
    // gives (18 - 1) % 16 = 1, which matches relative channel 2, since 2 - 1 = 1.
    const long own = x->c.m_channel;
    if (nvalues == 1) {
        // A box with a channel outlet reports the channel and lets all of them pass; a box without
        // one drops messages on other channels. The channel goes out first because outlets fire
        // from right to left.
        if (x->chanout)
            outlet_int(x->chanout, channel);
        else if ((channel - 1) != (own - 1) % 16)
            return;
        // Program numbers count from 1 unless zerobased is set: program byte 0 leaves as 1.
        if (x->kind == PGMIN && !x->zerobased)
            v1 += 1;
        outlet_int(x->left, v1);
        return;
    }
    // No number filter, so both values go out. The middle outlet exists here: a box made without
    // one starts with a filter, and stdin_set refuses to remove it.
    if (x->filter == -1) {
        if (x->chanout)
            outlet_int(x->chanout, channel);
        else if ((channel - 1) != (own - 1) % 16)
            return;
        // For controller 7 with value 100, order is 1: the middle outlet sends 7, then the left
        // one 100. For pitch 60 with velocity 100, order is 0: the middle sends 100, then the left
        // 60.
        outlet_int(x->middle, x->order ? v1 : v2);
        outlet_int(x->left, x->order ? v2 : v1);
        return;
    }
    // The number is tested before anything is sent, so a message for another number doesn't even
    // report its channel.
    if (v1 != x->filter)
        return;
    if (x->chanout)
        outlet_int(x->chanout, channel);
    else if (x->c.m_port ? (channel - 1) != (own - 1) % 16 : channel != own)
        return;
    // The number itself is not sent, as it is known to equal the filter. A middle outlet stays
    // silent while a filter is set.
    outlet_int(x->left, v2);
}

// Every delivery runs inside an event context of the MIDI-input kind.
template <typename F> void in_midi_context(t_object *box, F deliver)
{
    t_eventcontext *ec = eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, 0, 0, box);
    deliver();
    // The context is closed only if one was opened, which keeps begin and end paired.
    if (ec)
        eventcontext_end();
}

void stdin_input(t_stdin *x, t_symbol *, long argc, t_atom *argv)
{
    // Three atoms are port, value and channel; four or more are port, two values and channel.
    // Shorter messages are ignored.
    if (argc < 3)
        return;
    auto *port = static_cast<t_midiportinfo *>(atom_getobj(argv));
    in_midi_context(&x->c.m_ob, [&] {
        if (argc == 3)
            stdin_deliver(x, port, 1, atom_getlong(argv + 1), 0, static_cast<long>(atom_getlong(argv + 2)));
        else
            stdin_deliver(x, port, 2, atom_getlong(argv + 1), atom_getlong(argv + 2),
                          static_cast<long>(atom_getlong(argv + 3)));
    });
}

// The direct entries: "input" without atoms, for callers that hold the values.
void stdin_input1(t_stdin *x, t_midiportinfo *port, t_atom_long value, t_atom_long channel)
{
    in_midi_context(&x->c.m_ob, [&] { stdin_deliver(x, port, 1, value, 0, static_cast<long>(channel)); });
}

// Registered only for the classes with two data values; the others have just input1.
void stdin_input2(t_stdin *x, t_midiportinfo *port, t_atom_long first, t_atom_long second, t_atom_long channel)
{
    in_midi_context(&x->c.m_ob, [&] { stdin_deliver(x, port, 2, first, second, static_cast<long>(channel)); });
}

void stdin_assist(t_stdin *x, void *, long side, long index, char *text)
{
    if (side == control_assist::kInlet) {
        control_assist::write(text, " port Message Sets MIDI Input Port/Device");
        return;
    }
    const channel_kind &k = kChannel[static_cast<int>(x->kind)];
    const bool two = x->kind == NOTEIN || x->kind == CTLIN || x->kind == POLYIN;
    // Outlets that the box lacks are skipped in the numbering.
    const char *names[3] = {k.outlets[0], nullptr, nullptr};
    // The text moves with the outlets: a ctlin with a filter and a channel outlet has no middle
    // one, so index 1 gives " MIDI Channel". An index past the last outlet writes nothing.
    long n = 1;
    if (two && x->middle)
        names[n++] = k.outlets[1];
    if (x->chanout)
        names[n++] = two ? k.outlets[2] : k.outlets[1];
    if (index >= 0 && index < n && names[index])
        control_assist::write(text, "%s", names[index]);
}

void stdin_set(t_stdin *x, t_atom_long v)
{
    // 200 is limited to 127. A negative number means all controllers again, but only if the box
    // was made with a middle outlet to send their numbers to; otherwise the old filter stays.
    if (v >= 0)
        x->filter = v > 127 ? 127 : v;
    else if (x->middle)
        x->filter = -1;
}

void stdin_free(t_stdin *x)
{
    leave(&x->c.m_ob, channel_binding(x->kind), x->relay);
}

// The number filter of ctlin and polyin without a port.
t_atom_long number_filter(t_atom_long n, long count)
{
    // 128 stands for number 0, which works as a filter whatever the argument count is.
    if (n == 128)
        return 0;
    if (n >= 1 && n <= 127)
        return n;
    // A plain 0 counts as a number only if arguments were typed; with none it is just the default,
    // and all numbers pass.
    if (n == 0)
        return count > 0 ? 0 : -1;
    // Negative numbers and those above 128 mean no filter.
    return -1;
}

void *stdin_make(int kind, t_atom_long portid, t_atom_long n1, t_atom_long n2, long count, long abbrev, long found)
{
    auto *x = static_cast<t_stdin *>(object_alloc(s_channel[kind]));
    if (!x)
        return nullptr;
    // Has to be set here, as stdin_free picks the binding by it.
    x->kind = static_cast<char>(kind);
    x->order = (kind == CTLIN || kind == POLYIN) ? 1 : 0;
    x->filter = -1;
    t_atom_long channel = n1;
    // ctlin reads its number first and its channel second. polyin does so only without a port id;
    // with one, the first number is the channel and no filter is set.
    if (kind == CTLIN || (kind == POLYIN && !portid)) {
        x->filter = number_filter(n1, count);
        channel = n2;
    }
    // Must run before the outlets are chosen, because the test below reads the m_channel that it
    // leaves.
    midicommon_setup(&x->c, portid, static_cast<long>(channel), abbrev, found, 1);
    const bool two = kind == NOTEIN || kind == CTLIN || kind == POLYIN;
    // The outlets are made from right to left. A channel outlet appears when the box has no
    // channel within 1 to sysmidi_inchans().
    if (x->c.m_channel <= 0 || x->c.m_channel > sysmidi_inchans())
        x->chanout = intout(x);
    if (two && x->filter == -1)
        x->middle = intout(x);
    x->left = intout(x);
    // Joined last, so that the outlets are in place before a message can reach the box.
    x->relay = join(&x->c.m_ob, channel_binding(kind));
    return x;
}

// getmidiargs calls a maker that has no parameter for the kind, so each kind gets a function of
// its own with the number built in.
template <int K> void *stdin_new_kind(t_atom_long portid, t_atom_long n1, t_atom_long n2, long count, long abbrev,
                                      long found)
{
    return stdin_make(K, portid, n1, n2, count, abbrev, found);
}

// The template numbers are the enum values of the channel kinds, in the same order as the rows of
// kChannel.
const midicommon_newproc kChannelMakers[CHANNEL_KINDS] = {stdin_new_kind<0>, stdin_new_kind<1>, stdin_new_kind<2>,
                                                          stdin_new_kind<3>, stdin_new_kind<4>, stdin_new_kind<5>};

template <int K> void *stdin_new(t_symbol *s, long argc, t_atom *argv)
{
    // s can be null, in which case the class name from the table stands in. The 1 selects the
    // input side; the output boxes pass 0.
    return getmidiargs(kChannelMakers[K], 1, s ? s : gensym(kChannel[K].name), argc, argv);
}

template <int K> t_class *register_channel()
{
    t_class *c = class_new(kChannel[K].name, fn_cast<method>(stdin_new<K>), fn_cast<method>(stdin_free),
                           sizeof(t_stdin), nullptr, ATOM_VARARGS, 0);
    // The name must stay the same as the symbol that channel_hook sends.
    class_addmethod(c, fn_cast<method>(stdin_input), "input", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(stdin_input1), "input1", ATOM_PRIVATE, 0);
    if (K == NOTEIN || K == CTLIN || K == POLYIN)
        class_addmethod(c, fn_cast<method>(stdin_input2), "input2", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stdin_assist), "assist", ATOM_PRIVATE, 0);
    if (K == CTLIN)
        class_addmethod(c, fn_cast<method>(stdin_set), "set", ATOM_LONG, 0);
    midicommon_addmethods(c, 1);
    if (K == PGMIN) {
        midicommon_addzerobasedattr(c, offsetof(t_stdin, zerobased));
    }
    class_register(gensym("box"), c);
    run_class_registration(c);
    return c;
}

/* the raw family */

void rawin_deliver(t_rawin *x, t_midiportinfo *port, const unsigned char *bytes, long length)
{
    if (!x->c.m_enabled)
        return;
    midicommon_getport(&x->c);
    // The port must be the box's own. A box without a port takes messages from all ports in mode
    // 1; in other modes it takes only those that carry a null port.
    if (!bytes || (port != x->c.m_port && (x->c.m_port || x->c.m_mode != 1)))
        return;
    t_symbol *name = port ? port->name : nullptr;
    // The port is announced only when it changes, and before the bytes, so a patch knows the
    // source when the first byte arrives. A null or empty name is remembered but not sent, so the
    // next named port is announced again, even if it is the one from before.
    if (name != x->lastport) {
        x->lastport = name;
        if (x->portout && name && *name->s_name) {
            t_atom a;
            atom_setsym(&a, name);
            outlet_anything(x->portout, gensym("port"), 1, &a);
        }
    }
    // One int per byte, in message order: a three-byte message fires the left outlet three times,
    // all within one event context.
    for (long i = 0; i < length; ++i)
        outlet_int(x->left, bytes[i]);
}

void rawin_input(t_rawin *x, t_symbol *, long argc, t_atom *argv)
{
    // Testing m_enabled here as well spares a disabled box the event context.
    if (argc < 3 || !x->c.m_enabled)
        return;
    auto *port = static_cast<t_midiportinfo *>(atom_getobj(argv));
    auto *bytes = static_cast<unsigned char *>(atom_getobj(argv + 1));
    const long length = static_cast<long>(atom_getlong(argv + 2));
    in_midi_context(&x->c.m_ob, [&] { rawin_deliver(x, port, bytes, length); });
}

void rawin_input1(t_rawin *x, t_midiportinfo *port, unsigned char *bytes, t_atom_long length)
{
    in_midi_context(&x->c.m_ob, [&] { rawin_deliver(x, port, bytes, static_cast<long>(length)); });
}

// Repeats the remembered port name on request. It sends nothing before the first named port has
// been seen.
void rawin_lastport(t_rawin *x)
{
    if (x->portout && x->lastport && *x->lastport->s_name) {
        t_atom a;
        atom_setsym(&a, x->lastport);
        outlet_anything(x->portout, gensym("port"), 1, &a);
    }
}

void rawin_refpagename(t_rawin *, char *name)
{
    if (name)
        std::snprintf(name, REFPAGENAME_BUFSIZE, "%s", "xmidiin");
}

void rawin_assist(t_rawin *x, void *, long side, long index, char *text)
{
    if (side == control_assist::kInlet)
        control_assist::write(text, " port Message Sets MIDI Input Port/Device");
    else if (x->kind == SYSEXIN)
        control_assist::write(text, " System-Exclusive Messages");
    else if (x->kind == RTIN)
        control_assist::write(text, " Incoming MIDI Clock Messages");
    else
        control_assist::write(text, index == 0 ? " Raw MIDI Messages" : " Port Name of MIDI Input");
}

void rawin_free(t_rawin *x)
{
    leave(&x->c.m_ob, raw_binding(x->kind), x->relay);
}

void *rawin_make(int kind, t_atom_long portid, t_atom_long n1, long abbrev, long found)
{
    // No poll runs while a raw box is made: the raw hook may be delivering.
    t_systhread_mutex poll = scheduler_get_timer_critical(nullptr);
    // The mutex may be null, in which case the box is made without a lock. Lock and unlock test
    // the same pointer, and a failed allocation still reaches the unlock.
    if (poll)
        systhread_mutex_lock(poll);
    auto *x = static_cast<t_rawin *>(object_alloc(s_raw[kind]));
    if (x) {
        x->kind = static_cast<char>(kind);
        // Only midiin takes a channel argument; the other three kinds pass 0.
        midicommon_setup(&x->c, portid, kind == MIDIIN ? static_cast<long>(n1) : 0, abbrev, found, 1);
        // Made before the left outlet so that it lies to its right, matching the index order in
        // rawin_assist.
        if (kind == XMIDIIN)
            x->portout = outlet_new(x, nullptr);
        x->left = intout(x);
        x->relay = join(&x->c.m_ob, raw_binding(kind));
    }
    if (poll)
        systhread_mutex_unlock(poll);
    return x;
}

template <int K> void *rawin_new_kind(t_atom_long portid, t_atom_long n1, t_atom_long, long, long abbrev, long found)
{
    return rawin_make(K, portid, n1, abbrev, found);
}

const midicommon_newproc kRawMakers[RAW_KINDS] = {rawin_new_kind<0>, rawin_new_kind<1>, rawin_new_kind<2>,
                                                  rawin_new_kind<3>};

template <int K> void *rawin_new(t_symbol *s, long argc, t_atom *argv)
{
    return getmidiargs(kRawMakers[K], 1, s ? s : gensym(kRawNames[K]), argc, argv);
}

template <int K> t_class *register_raw()
{
    t_class *c = class_new(kRawNames[K], fn_cast<method>(rawin_new<K>), fn_cast<method>(rawin_free),
                           sizeof(t_rawin), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(rawin_input), "input", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(rawin_input1), "input1", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rawin_assist), "assist", ATOM_PRIVATE, 0);
    if (K == XMIDIIN) {
        class_addmethod(c, fn_cast<method>(rawin_lastport), "lastport", 0);
        class_addmethod(c, fn_cast<method>(rawin_refpagename), "refpagename", ATOM_PRIVATE, 0);
    }
    midicommon_addmethods(c, 1);
    class_register(gensym("box"), c);
    run_class_registration(c);
    return c;
}

/* the hooks */

long send_flags()
{
    // Host mode: the bindings keep to the poll's scheduler.
    return (zov_target_flags_get() & ZOV_TARGET_ZFD) ? 1 : 0;
}

// Turns one parsed message into "input" atoms: header[0] is the kind, header[1] the channel from
// 0, b the data bytes. For kind 1 with bytes 60 and 100 and header[1] = 0, the boxes get port, 60,
// 100, 1. The time is returned unchanged.
double channel_hook(t_object *sched, long *header, t_midiportinfo *port, unsigned char *b, double time)
{
    const long kind = header[0];
    if (kind < 0 || kind > 6 || !port)
        return time;
    // The kinds follow the order of the MIDI status bytes from 0x80 to 0xE0, so note-off and
    // note-on both lead to notein.
    static const int kBinding[7] = {NOTEIN, NOTEIN, POLYIN, CTLIN, PGMIN, TOUCHIN, BENDIN};
    // Room for the longest message: port, two values and channel.
    t_atom a[4];
    atom_setobj(a, port);
    long n = 1;
    // A note-off reaches the boxes as velocity 0; its release velocity in b[1] is dropped.
    if (kind == 0) {
        atom_setlong(a + n++, b[0]);
        atom_setlong(a + n++, 0);
    } else if (kind <= 3) {
        atom_setlong(a + n++, b[0]);
        atom_setlong(a + n++, b[1]);
    } else if (kind <= 5) {
        atom_setlong(a + n++, b[0]);
    } else {
        // Of the two pitch bend bytes only the second, more significant one is passed on, so
        // bendin reports 0 to 127 with 64 at the center.
        atom_setlong(a + n++, b[1]);
    }
    atom_setlong(a + n++, header[1] + 1);
    if (t_through *binding = channel_binding(kBinding[kind]))
        through_scheduler_sendit(binding, sched, nullptr, send_flags(), gensym("input"), n, a);
    return time;
}

double mapping_hook(long *header, t_midiportinfo *port, unsigned char *b, double time)
{
    // Events are passed on only when one of these target flags is set and the port has mapping
    // turned on.
    if (!(zov_target_flags_get() & (ZOV_TARGET_EDITOR | ZOV_TARGET_RTAPP | ZOV_TARGET_EDITOR_NODB)) || !port ||
        !port->mapping)
        return time;
    const long kind = header[0];
    // Only notes, controllers and pitch bend go to the parameter map.
    if (kind != 0 && kind != 1 && kind != 3 && kind != 6)
        return time;
    t_midi_eventnotification e{};
    e.kind = static_cast<unsigned char>(kind);
    e.data1 = b[0];
    e.data2 = b[1];
    // Counts from 0 here, unlike the channel that channel_hook sends to the boxes.
    e.channel = header[1];
    // The field carries the port's name symbol, cast to an object pointer, and not the port
    // structure.
    e.port = reinterpret_cast<t_object *>(port->name);
    e.portindex = port->abbrev;
    zovcore_parameter_map_global_midievent(&e);
    return time;
}

void free_block(void *block)
{
    sysmem_freeptr(block);
}

double raw_hook(long kind, t_object *sched, long *, t_midiportinfo *port, unsigned char *bytes, long length,
                double time)
{
    t_through *binding = kind == SCHED_MIDI_REALTIME ? s_bindings[CHANNEL_KINDS + 2]
                         : kind == SCHED_MIDI_RAW    ? s_bindings[CHANNEL_KINDS]
                         : kind == SCHED_MIDI_SYSEX  ? s_bindings[CHANNEL_KINDS + 1]
                                                     : nullptr;
    if (!binding || length <= 0 || !bytes)
        return time;
    // The bytes are copied because a delivery on another scheduler may run after this hook has
    // returned. If the allocation fails, the message is dropped whole.
    auto *block = static_cast<unsigned char *>(sysmem_newptr(length));
    if (!block)
        return time;
    std::memcpy(block, bytes, static_cast<size_t>(length));
    t_atom a[3];
    atom_setobj(a, port);
    // The boxes get the address of the copy and its length. They read it during delivery and must
    // not free or keep it, since free_block releases it.
    atom_setobj(a + 1, block);
    atom_setlong(a + 2, length);
    // The block outlives deliveries queued to other schedulers.
    through_scheduler_sendit_extended(binding, sched, nullptr, send_flags(), gensym("input"), 3, a, free_block,
                                      block);
    return time;
}

}

extern "C" {

// The first call registers the class and later calls return the stored one, so a class is not
// registered twice.
#define ZOV_MIDIIN_CHANNEL(K, fname)                                                                               \
    t_class *fname(void)                                                                                           \
    {                                                                                                              \
        if (!s_channel[K])                                                                                         \
            s_channel[K] = register_channel<K>();                                                                  \
        return s_channel[K];                                                                                       \
    }
#define ZOV_MIDIIN_RAW(K, fname)                                                                                   \
    t_class *fname(void)                                                                                           \
    {                                                                                                              \
        if (!s_raw[K])                                                                                             \
            s_raw[K] = register_raw<K>();                                                                          \
        return s_raw[K];                                                                                           \
    }

ZOV_MIDIIN_CHANNEL(NOTEIN, notein_getclass)
ZOV_MIDIIN_CHANNEL(CTLIN, ctlin_getclass)
ZOV_MIDIIN_CHANNEL(POLYIN, polyin_getclass)
ZOV_MIDIIN_CHANNEL(BENDIN, bendin_getclass)
ZOV_MIDIIN_CHANNEL(TOUCHIN, touchin_getclass)
ZOV_MIDIIN_CHANNEL(PGMIN, pgmin_getclass)
ZOV_MIDIIN_RAW(MIDIIN, midiin_getclass)
ZOV_MIDIIN_RAW(XMIDIIN, xmidiin_getclass)
ZOV_MIDIIN_RAW(SYSEXIN, sysexin_getclass)
ZOV_MIDIIN_RAW(RTIN, rtin_getclass)

void midiin_installhooks(void)
{
    // Slot 0 stands for the whole set: the bindings are made once, however often this runs, and
    // boxes already joined keep theirs.
    if (!s_bindings[0]) {
        through_initclass();
        for (int k = 0; k < CHANNEL_KINDS; ++k)
            s_bindings[k] = through_new(gensym(kChannel[k].binding));
        s_bindings[CHANNEL_KINDS] = through_new(gensym("##midiin_midiin##"));
        s_bindings[CHANNEL_KINDS + 1] = through_new(gensym("##midiin_sysexin##"));
        s_bindings[CHANNEL_KINDS + 2] = through_new(gensym("##midiin_rtin##"));
    }
    // Set after the bindings exist, so that a hook finds them from its first call. A repeated call
    // sets the same three functions again.
    sched_set_stdin_sendinput_method(channel_hook);
    sched_set_stdin_handlemapping_method(mapping_hook);
    sched_set_midiin_sendinput_method(raw_hook);
}

}
