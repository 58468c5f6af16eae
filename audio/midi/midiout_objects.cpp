// The MIDI output boxes: six that build one kind of channel message each
// (noteout, ctlout, polyout, bendout, touchout, pgmout) and midiout, which
// sends raw bytes. Without a named port the channel-message boxes pick the
// output port whose channel offset holds their channel.
#include "audio/midi/midicommon.h"
#include "audio/midi/midiout_objects.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/assist_text.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>

namespace {

// Builds MIDI messages from numbers in the inlets and sends them to a port through
// sysmidi_sendbytes. For the channel-message boxes, the right inlets only store: stdout_data keeps
// the second data value, and stdout_chan works out the status byte and, where allowed, the port. A
// number in the left inlet then sends the message with what is stored. The row of kKinds given to
// stdout_make fixes the status base, length and byte order. midiout has none of this state and
// passes its numbers on one byte at a time.
struct t_stdout {
    t_midicommon c;
    uint16_t status;
    int16_t data;
    uint8_t base;
    uint8_t count;
    uint8_t valuelast;
    char zerobased;
};

// One class of the channel-message family.
struct kind {
    const char *name;
    uint8_t base;
    uint8_t count;
    uint8_t valuelast;
    bool datainlet; // three inlets: value, data byte, channel
    const char *assist[3];
};

enum { NOTEOUT, CTLOUT, POLYOUT, BENDOUT, TOUCHOUT, PGMOUT, KINDS };

// The rows follow the enum above, which indexes them. Each status base must stay unique, because
// kind_of finds the row by it.
const kind kKinds[KINDS] = {
    {"noteout", 0x90, 3, 0, true, {" Pitch", " Velocity (0 for Note-off)", " MIDI Channel"}},
    {"ctlout", 0xB0, 3, 1, true, {" Controller Value", " Controller Number", " MIDI Channel"}},
    {"polyout", 0xA0, 3, 1, true, {" Key Pressure", " Key Number", " MIDI Channel"}},
    {"bendout", 0xE0, 3, 1, false, {" Pitch Bend Amount", " MIDI Channel", nullptr}},
    {"touchout", 0xD0, 2, 0, false, {" After Touch", " MIDI Channel", nullptr}},
    {"pgmout", 0xC0, 2, 0, false, {" Program Change", " MIDI Channel", nullptr}},
};

t_class *s_classes[KINDS] = {};
t_class *s_midiout = nullptr;

long clamp7(t_atom_long v)
{
    // Data bytes have seven bits: -5 becomes 0 and 200 becomes 127.
    return static_cast<long>(std::clamp<t_atom_long>(v, 0, 127));
}

const kind &kind_of(const t_stdout *x)
{
    for (const kind &k : kKinds)
        if (k.base == x->base)
            return k;
    return kKinds[0];
}

bool picks_by_channel(const t_midicommon *c)
{
    // True only when nothing else determines the port; otherwise a channel change must leave
    // m_port alone.
    return !c->m_chosenport && !c->m_pluginterface && !c->m_matchport && c->m_mode == -1;
}

void by_channel(t_stdout *x)
{
    // Ports are looked up by blocks of 16 channels: 1 to 16 give offset 0, 17 to 32 give 16. The
    // result can be null, so stdout_send tests it.
    x->c.m_port = sysmidi_offsettoport((x->c.m_channel - 1) & ~15L, 0);
}

void stdout_chan(t_stdout *x, t_atom_long channel)
{
    // Channels below 1 become 1 and those above the highest output channel become that one.
    const long highest = sysmidi_outchans();
    long c = channel < 2 ? 1 : (channel > highest ? highest : static_cast<long>(channel));
    x->c.m_channel = static_cast<int16_t>(c);
    // The status holds the channel within its block: channel 18 on noteout gives 0x90 + 17 % 16 =
    // 0x91, and the port is looked up at offset 16.
    x->status = static_cast<uint16_t>(x->base + ((c - 1) % 16));
    // Comes after m_channel is stored, because by_channel reads it.
    if (picks_by_channel(&x->c))
        by_channel(x);
}

void stdout_data(t_stdout *x, t_atom_long v)
{
    x->data = static_cast<int16_t>(clamp7(v));
}

void stdout_send(t_stdout *x, t_atom_long v)
{
    if (!x->c.m_enabled)
        return;
    // Brings m_port up to date before it is tested.
    midicommon_getport(&x->c);
    if (!x->c.m_port) {
        // A box that picks by channel looks its port up again at each send that finds none, so it
        // starts to work once a port for its channel exists. Other boxes drop the message.
        if (!picks_by_channel(&x->c))
            return;
        by_channel(x);
        if (!x->c.m_port)
            return;
    }
    const long value = clamp7(v);
    // ctlout with controller 7 and value 100 sends 7, then 100; noteout sends the pitch first and
    // the stored velocity second. bendout never changes its data from 0, so value 64 gives the
    // bytes 0 and 64, the center position.
    if (x->valuelast)
        sysmidi_sendbytes(x->c.m_port, x->count, x->status, x->data, value);
    else
        sysmidi_sendbytes(x->c.m_port, x->count, x->status, value, x->data);
}

void stdout_int(t_stdout *x, t_atom_long v)
{
    // Program numbers count from 1 unless the box counts from 0.
    if (x->base == 0xC0 && !x->zerobased)
        v -= 1;
    stdout_send(x, v);
}

void stdout_float(t_stdout *x, double f)
{
    // The fraction is cut off, not rounded: 60.9 sends 60.
    stdout_int(x, static_cast<t_atom_long>(f));
}

void stdout_in1(t_stdout *x, t_atom_long v)
{
    // The second inlet is the data byte on the three-inlet boxes and the channel on the others.
    if (kind_of(x).datainlet)
        stdout_data(x, v);
    else
        stdout_chan(x, v);
}

void stdout_in2(t_stdout *x, t_atom_long v)
{
    stdout_chan(x, v);
}

void stdout_assist(t_stdout *x, void *, long side, long index, char *text)
{
    const kind &k = kind_of(x);
    // Boxes without a data inlet have a null third text, so nothing is written for index 2.
    if (side == control_assist::kInlet && index >= 0 && index < 3 && k.assist[index])
        control_assist::write(text, "%s", k.assist[index]);
}

void *stdout_make(int which, t_atom_long portid, t_atom_long n1, t_atom_long n2, long count, long abbrev, long found)
{
    const kind &k = kKinds[which];
    auto *x = static_cast<t_stdout *>(object_alloc(s_classes[which]));
    if (!x)
        return nullptr;
    // Boxes with a data inlet take it from the first number, the channel next.
    t_atom_long channel = k.datainlet && which != NOTEOUT ? n2 : n1;
    midicommon_setup(&x->c, portid, static_cast<long>(channel), abbrev, found, 0);
    // The row's values must be stored before stdout_chan runs below, which builds the status from
    // base.
    x->base = k.base;
    x->count = k.count;
    x->valuelast = k.valuelast;
    // noteout keeps this 0 until its velocity inlet gets a number, so a pitch sent before that is
    // a note-on with velocity 0, which MIDI treats as a note-off.
    x->data = 0;
    // ctlout without arguments uses controller 1, while a typed 0 stays controller 0.
    if (which == CTLOUT)
        x->data = static_cast<int16_t>(count > 0 ? clamp7(n1) : 1);
    else if (which == POLYOUT)
        x->data = static_cast<int16_t>(clamp7(n1));
    // Inlets are made from right to left, so the highest number comes first.
    intin(x, k.datainlet ? 2 : 1);
    if (k.datainlet)
        intin(x, 1);
    // Limits the channel that midicommon_setup was given and sets the status and, if the box picks
    // by channel, the port.
    stdout_chan(x, channel);
    return x;
}

template <int K> void *stdout_new_kind(t_atom_long portid, t_atom_long n1, t_atom_long n2, long count, long abbrev,
                                       long found)
{
    return stdout_make(K, portid, n1, n2, count, abbrev, found);
}

// The template numbers are the enum values, so the order must match kKinds.
const midicommon_newproc kMakers[KINDS] = {stdout_new_kind<0>, stdout_new_kind<1>, stdout_new_kind<2>,
                                           stdout_new_kind<3>, stdout_new_kind<4>, stdout_new_kind<5>};

template <int K> void *stdout_new(t_symbol *s, long argc, t_atom *argv)
{
    return getmidiargs(kMakers[K], 0, s ? s : gensym(kKinds[K].name), argc, argv);
}


/* midiout */

void *midiout_make(t_atom_long portid, t_atom_long n1, t_atom_long, long, long abbrev, long found)
{
    auto *x = static_cast<t_midicommon *>(object_alloc(s_midiout));
    if (x)
        midicommon_setup(x, portid, static_cast<long>(n1), abbrev, found, 0);
    return x;
}

void *midiout_new(t_symbol *s, long argc, t_atom *argv)
{
    return getmidiargs(midiout_make, 0, s ? s : gensym("midiout"), argc, argv);
}

// Bytes go out as they are: no clamping.
void midiout_int(t_midicommon *x, t_atom_long v)
{
    if (!x->m_enabled)
        return;
    midicommon_getport(x);
    // Without a port the byte is dropped; there is no lookup by channel here.
    if (x->m_port)
        sysmidi_sendbytes(x->m_port, 1, static_cast<long>(v), 0, 0);
}

void midiout_float(t_midicommon *x, double f)
{
    midiout_int(x, static_cast<t_atom_long>(f));
}

void midiout_list(t_midicommon *x, t_symbol *, long argc, t_atom *argv)
{
    // Only integers are sent, one byte per item; floats and symbols are skipped. The list 144 60
    // 100 goes out as three single-byte sends.
    for (long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_LONG)
            midiout_int(x, atom_getlong(argv + i));
}

void midiout_info(t_midicommon *)
{
    if (sysmidi_hasdriver())
        sysmidi_listinfo();
}

void midiout_assist(t_midicommon *, void *, long side, long, char *text)
{
    if (side == control_assist::kInlet)
        control_assist::write(text, " Raw MIDI Messages");
}

// Allocates the larger t_stdout for the class and gives no free function, as these boxes keep no
// relay or memory of their own.
template <int K> t_class *register_kind(method maker)
{
    t_class *c = class_new(kKinds[K].name, maker, nullptr, sizeof(t_stdout), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(stdout_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(stdout_float), "float", ATOM_FLOAT, 0);
    // The inlets made with intin(x, 1) and intin(x, 2) deliver their numbers under the names in1
    // and in2.
    class_addmethod(c, fn_cast<method>(stdout_in1), "in1", ATOM_LONG, 0);
    if (kKinds[K].datainlet)
        class_addmethod(c, fn_cast<method>(stdout_in2), "in2", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stdout_assist), "assist", ATOM_PRIVATE, 0);
    midicommon_addmethods(c, 0);
    if (K == PGMOUT) {
        midicommon_addzerobasedattr(c, offsetof(t_stdout, zerobased));
    }
    class_register(gensym("box"), c);
    run_class_registration(c);
    return c;
}

}

extern "C" {

// Registers on the first call. stdout_make allocates from the same slot, so it relies on the
// getter having run.
#define ZOV_MIDIOUT_CLASS(K, fname)                                                                                \
    t_class *fname(void)                                                                                           \
    {                                                                                                              \
        if (!s_classes[K])                                                                                         \
            s_classes[K] = register_kind<K>(fn_cast<method>(stdout_new<K>));                                      \
        return s_classes[K];                                                                                       \
    }

ZOV_MIDIOUT_CLASS(NOTEOUT, noteout_getclass)
ZOV_MIDIOUT_CLASS(CTLOUT, ctlout_getclass)
ZOV_MIDIOUT_CLASS(POLYOUT, polyout_getclass)
ZOV_MIDIOUT_CLASS(BENDOUT, bendout_getclass)
ZOV_MIDIOUT_CLASS(TOUCHOUT, touchout_getclass)
ZOV_MIDIOUT_CLASS(PGMOUT, pgmout_getclass)

t_class *midiout_getclass(void)
{
    if (s_midiout)
        return s_midiout;
    // midiout needs no fields beyond the common ones, so its boxes have the size of t_midicommon.
    t_class *c = class_new("midiout", fn_cast<method>(midiout_new), nullptr, sizeof(t_midicommon), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiout_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiout_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(midiout_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiout_info), "info", 0);
    class_addmethod(c, fn_cast<method>(midiout_assist), "assist", ATOM_PRIVATE, 0);
    midicommon_addmethods(c, 0);
    class_register(gensym("box"), c);
    run_class_registration(c);
    s_midiout = c;
    return c;
}

}
