// midiparse splits a stream of MIDI bytes into channel messages, one
// outlet per kind; midiformat builds the bytes of each kind from values at
// one inlet per kind. Both also pass whole messages as "midievent".
#include "audio/midi/midiparse_objects.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/assist_text.h"
#include "objects/control/common/control_common.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>

namespace {

// a mod n, never negative (C's % keeps the sign of a).
t_atom_long midi_mod(t_atom_long a, t_atom_long n)
{
    // n must be positive. With a = -1 and n = 16 the remainder is -1 and the result 15, so callers
    // can use the result directly as data bits.
    const t_atom_long r = a % n;
    return r < 0 ? r + n : r;
}

// The pitch-bend resolutions of "hires".
enum : long { kHiresCoarse = 0, kHiresFloat = 1, kHiresFixed = 2 };

// Both boxes take the help text of their bend inlet or outlet from here, so it follows the value
// hires has when the text is asked for.
const char *midi_bend_text(long hires)
{
    switch (hires) {
    case kHiresFloat:
        return "Pitch Bend (-1 to 1)";
    case kHiresFixed:
        return "Pitch Bend (-8192 to 8191)";
    default:
        return "Pitch Bend (0-127)";
    }
}

// type names the storage of the field at offset and must match its width: midiparse passes "long"
// for a t_atom_long, midiformat "char" for a char. A wrong pair would read or write the
// neighbouring bytes.
void midi_add_hires_attr(t_class *c, const char *type, long offset)
{
    class_addattr(c, attr_offset_new("hires", gensym(type), 0, nullptr, nullptr, offset));
    t_symbol *const hires = gensym("hires");
    class_attr_addattr_parse(c, hires, "basic", _sym_long, 0, "1");
    class_attr_addattr_parse(c, hires, "category", _sym_symbol, 0, "Behavior");
    class_attr_addattr_parse(c, hires, "style", _sym_symbol, 0, "enumindex");
    // With the enumindex style the stored value is the position in this list, so the order must
    // stay that of kHiresCoarse, kHiresFloat and kHiresFixed.
    class_attr_addattr_parse(c, hires, "enumvals", _sym_atom, 0,
                             "\"Off (0-127)\" \"Float (-1 to 1)\" \"14-bit Fixed (-8192 to 8191)\"");
    class_attr_addattr_parse(c, hires, "label", _sym_symbol, 0, "High-resolution Pitch Bend");
    class_attr_addattr_parse(c, hires, "introduced", _sym_symbol, 0, "7.2.0");
    class_attr_addattr_parse(c, hires, "default", _sym_long, 0, "0");
}

t_symbol *midievent_sym()
{
    static t_symbol *const s = gensym("midievent");
    return s;
}

/* midiparse */

enum { kNote, kPoly, kControl, kProgram, kTouch, kBend, kChannel, kEvent, kParseOutlets };

// The parser's state between bytes. status outlives a finished message, while first is filled only
// between the two data bytes of a three-byte message. out is indexed by the enum above, which runs
// from the leftmost outlet to the rightmost.
struct t_midiparse {
    t_object ob;
    void *out[kParseOutlets];
    t_atom_long status; // -1: none yet
    t_atom_long first;  // -1: the first data byte is awaited
    t_atom_long hires;
};

t_class *s_midiparse = nullptr;

void send_pair(void *out, t_atom_long a, t_atom_long b)
{
    t_atom av[2];
    atom_setlong(av, a);
    atom_setlong(av + 1, b);
    outlet_list(out, nullptr, 2, av);
}

// "midievent" and the channel, which go out before the value.
void send_head(t_midiparse *x, short count, t_atom_long d)
{
    t_atom av[3];
    atom_setlong(av, x->status);
    // With a count of 2 (program change and aftertouch) there is no stored first byte, and d
    // itself is the only data byte.
    if (count == 3) {
        atom_setlong(av + 1, x->first);
        atom_setlong(av + 2, d);
    } else {
        atom_setlong(av + 1, d);
    }
    outlet_anything(x->out[kEvent], midievent_sym(), count, av);
    // The low four bits hold the channel from 0, shown from 1: status 147 (0x93) gives 147 % 16 +
    // 1 = 4.
    outlet_int(x->out[kChannel], x->status % 16 + 1);
}

// Here d is the second data byte, the high seven bits of the bend, and x->first the low seven. The
// coarse setting sends the high part alone.
void send_bend(t_midiparse *x, t_atom_long d)
{
    if (x->hires == kHiresCoarse) {
        outlet_int(x->out[kBend], d);
        return;
    }
    // The centre is d = 64, first = 0: f = 8192 and h = 0. The two halves have different lengths,
    // so each has its own divisor: f = 0 gives -8192 / 8192 = -1.0 and f = 16383 gives 8191 / 8191
    // = 1.0.
    const t_atom_long f = d * 128 + x->first;
    const t_atom_long h = f - 8192;
    if (x->hires == kHiresFixed)
        outlet_int(x->out[kBend], h);
    else
        outlet_float(x->out[kBend], static_cast<double>(h) / (f > 8191 ? 8191.0 : 8192.0));
}

// Takes one byte of the stream per call. A status byte is only stored; output happens when the
// last data byte of a message arrives, with the event and the channel ahead of the value.
void midiparse_int(t_midiparse *x, t_atom_long v)
{
    if (v >= 128) {
        // Every status byte counts: a real-time byte ends a channel message.
        x->status = v & 0xFF;
        // A message whose second data byte has not come is dropped here, so its first byte can't
        // be paired with data of the new status.
        x->first = -1;
        return;
    }
    // No status yet gives a negative kind, system status one above 6.
    const t_atom_long kind = ((x->status & ~t_atom_long{15}) - 0x80) / 16;
    if (kind < 0 || kind > 6)
        return;
    // Values below 128, negative ones included, are folded into 0 to 127: -1 becomes 127.
    const t_atom_long d = midi_mod(v, 128);
    // Program change (0xC0) and aftertouch (0xD0) have one data byte, so the message is complete
    // at once and x->first stays at -1.
    if (kind == 4 || kind == 5) {
        send_head(x, 2, d);
        outlet_int(x->out[kind == 4 ? kProgram : kTouch], d);
        return;
    }
    // d is never negative after midi_mod, so -1 can't be mistaken for a stored byte.
    if (x->first == -1) {
        x->first = d;
        return;
    }
    send_head(x, 3, d);
    switch (kind) {
    // Note-off goes out as a pair with velocity 0. Its release velocity appears only in the
    // "midievent" message.
    case 0:
        send_pair(x->out[kNote], x->first, 0);
        break;
    case 1:
        send_pair(x->out[kNote], x->first, d);
        break;
    case 2:
        send_pair(x->out[kPoly], x->first, d);
        break;
    case 3:
        send_pair(x->out[kControl], x->first, d);
        break;
    default:
        send_bend(x, d);
        break;
    }
    // Only the data byte is forgotten. The status stays for running status: 144 60 100 62 100
    // gives two note-ons, the second without a status byte of its own.
    x->first = -1;
}

void midiparse_float(t_midiparse *x, double f)
{
    midiparse_int(x, control_trunc(f));
}

// Forgets the status too, so data bytes are ignored until the next status byte.
void midiparse_bang(t_midiparse *x)
{
    x->status = -1;
    x->first = -1;
}

void midiparse_assist(t_midiparse *x, void *, long side, long index, char *text)
{
    static const char *const kOutlets[kParseOutlets] = {
        "Note-on and Note-off (list: Pitch, Velocity)", "Poly Key Pressure (list: Key, Value)",
        "Control Change (list: Controller Number, Value)", "Program Change", "Aftertouch", nullptr,
        "MIDI Channel", "midievent Message"};
    if (side == control_assist::kInlet) {
        control_assist::write(text, " MIDI Message Input");
    } else if (index >= 0 && index < kParseOutlets) {
        // The table has a null entry at kBend because that text depends on hires; it must not
        // reach the "%s".
        control_assist::write(text, "%s", index == kBend ? midi_bend_text(x->hires) : kOutlets[index]);
    }
}

void *midiparse_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_midiparse *>(object_alloc(s_midiparse));
    if (!x)
        return nullptr;
    // The defaults go in before attr_args_process, so that a hires given in the box's arguments
    // replaces them.
    x->status = -1;
    x->first = -1;
    x->hires = kHiresCoarse;
    // Outlets are made right to left.
    x->out[kEvent] = outlet_new(x, nullptr);
    x->out[kChannel] = outlet_new(x, "int");
    x->out[kBend] = outlet_new(x, nullptr);
    x->out[kTouch] = outlet_new(x, "int");
    x->out[kProgram] = outlet_new(x, "int");
    x->out[kControl] = outlet_new(x, "list");
    x->out[kPoly] = outlet_new(x, "list");
    x->out[kNote] = outlet_new(x, "list");
    attr_args_process(x, argc, argv);
    return x;
}

/* midiformat */

enum { kNoteOff, kPolyStatus, kNoteOn, kControlStatus, kProgramStatus, kTouchStatus, kBendStatus, kStatuses };
// Indexed by the enum above, where poly pressure (0xA0) comes before note-on (0x90). The order is
// not numeric, and both lists must change together.
constexpr unsigned char kStatusBase[kStatuses] = {0x80, 0xA0, 0x90, 0xB0, 0xC0, 0xD0, 0xE0};
constexpr long kFormatInlets = 7;
constexpr long kBendInlet = 5;
constexpr long kChannelInlet = 6;

// status holds a ready status byte for each message kind with the channel already in it, so
// sending needs no channel arithmetic. The proxies belong to the box and are released in
// midiformat_free.
struct t_midiformat {
    t_object ob;
    void *bytes;
    void *event;
    void *proxies[kFormatInlets];
    t_atom_long inletnum;
    unsigned char status[kStatuses];
    char hires;
};

t_class *s_midiformat = nullptr;

// "midievent" first, then the bytes one by one.
void send_message(t_midiformat *x, int which, t_atom_long a, t_atom_long b, short count)
{
    // The bytes are worked out before anything is sent. A channel change made by something
    // connected to the event outlet therefore affects the next message, not the rest of this one.
    // Data is wrapped into 0 to 127, not clipped: 128 becomes 0. With a count of 2, b is not used.
    const t_atom_long bytes[3] = {x->status[which], midi_mod(a, 128), midi_mod(b, 128)};
    t_atom av[3];
    for (short i = 0; i < count; ++i)
        atom_setlong(av + i, bytes[i]);
    outlet_anything(x->event, midievent_sym(), count, av);
    for (short i = 0; i < count; ++i)
        outlet_int(x->bytes, bytes[i]);
}

void set_channel(t_midiformat *x, t_atom_long n)
{
    // Channels count from 1 and wrap: 1 gives low bits 0, 16 gives 15, 17 gives 0 again, and 0
    // gives 15, which is channel 16.
    const auto low = static_cast<unsigned char>(midi_mod(n - 1, 16));
    for (int i = 0; i < kStatuses; ++i)
        x->status[i] = static_cast<unsigned char>(kStatusBase[i] | low);
}

void midiformat_in1(t_midiformat *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2)
        return;
    const t_atom_long pitch = atom_getlong(argv);
    const t_atom_long second = atom_getlong(argv + 1);
    // A third value is a release velocity and counts only after a velocity of 0. On channel 1, "60
    // 0 64" gives 128 60 64, while "60 0" gives 144 60 0, a note-on with velocity 0.
    if (argc == 3 && second == 0 && atom_getlong(argv + 2) > 0)
        send_message(x, kNoteOff, pitch, atom_getlong(argv + 2), 3);
    else
        send_message(x, kNoteOn, pitch, second, 3);
}

void pair_message(t_midiformat *x, int which, long argc, t_atom *argv)
{
    // Lists of fewer than two values send nothing; values after the second are ignored.
    if (argc >= 2)
        send_message(x, which, atom_getlong(argv), atom_getlong(argv + 1), 3);
}

void midiformat_in2(t_midiformat *x, t_symbol *, long argc, t_atom *argv)
{
    pair_message(x, kPolyStatus, argc, argv);
}

void midiformat_in3(t_midiformat *x, t_symbol *, long argc, t_atom *argv)
{
    pair_message(x, kControlStatus, argc, argv);
}

void midiformat_in4(t_midiformat *x, t_atom_long v)
{
    send_message(x, kProgramStatus, v, 0, 2);
}

void midiformat_in5(t_midiformat *x, t_atom_long v)
{
    send_message(x, kTouchStatus, v, 0, 2);
}

void midiformat_in7(t_midiformat *x, t_atom_long n)
{
    set_channel(x, n);
}

// v must lie in -8192 to 8191, which the callers see to. Adding 8192 makes it 0 to 16383, sent low
// seven bits first: 0 gives the data bytes 0 and 64, 8191 gives 127 and 127.
void send_bend14(t_midiformat *x, t_atom_long v)
{
    send_message(x, kBendStatus, midi_mod(v + 8192, 128), midi_mod((v + 8192) / 128, 128), 3);
}

void bend_float(t_midiformat *x, double f)
{
    // In the two integer settings the float becomes an integer first. The coarse one fills only
    // the high data byte and leaves the low one at 0, so 64 is the centre.
    if (x->hires != kHiresFloat) {
        const t_atom_long v = control_trunc(f);
        if (x->hires == kHiresFixed)
            send_bend14(x, std::clamp<t_atom_long>(v, -8192, 8191));
        else
            send_message(x, kBendStatus, 0, std::clamp<t_atom_long>(v, 0, 127), 3);
        return;
    }
    // The reverse of the scaling in send_bend: -1.0 reaches -8192 and 1.0 reaches 8191, with input
    // beyond these limits held there. For example, 0.5 * 8191 = 4095.5 is rounded up to 4096.
    const double v = f < 0 ? std::max(f, -1.0) * 8192 : std::min(f, 1.0) * 8191;
    // Halves away from zero, with the largest double below one half so
    // that values just under a half stay down.
    send_bend14(x, control_trunc(v < 0 ? v - 0.49999999999999994 : v + 0.49999999999999994));
}

// In the float setting an integer is read on the -1 to 1 scale too, so 1 means fully up and not
// one step above the centre.
void bend_int(t_midiformat *x, t_atom_long v)
{
    if (x->hires == kHiresCoarse)
        send_message(x, kBendStatus, 0, std::clamp<t_atom_long>(v, 0, 127), 3);
    else if (x->hires == kHiresFixed)
        send_bend14(x, std::clamp<t_atom_long>(v, -8192, 8191));
    else
        bend_float(x, static_cast<double>(v));
}

// The typed inlets right of the bend inlet hand their numbers on as the
// messages of their inlet; only the bend inlet takes "int" and "float".
void midiformat_int(t_midiformat *x, t_atom_long v)
{
    // Inlets count from 0 but the inN methods from 1, so inlet 3 goes to midiformat_in4. Numbers
    // at the three list inlets fall to the default and are ignored.
    switch (proxy_getinlet(x)) {
    case 3:
        midiformat_in4(x, v);
        break;
    case 4:
        midiformat_in5(x, v);
        break;
    case kBendInlet:
        bend_int(x, v);
        break;
    case kChannelInlet:
        midiformat_in7(x, v);
        break;
    default:
        break;
    }
}

void midiformat_float(t_midiformat *x, double f)
{
    // The bend inlet must get the float uncut, or every value between -1 and 1 would lose its
    // fraction.
    if (proxy_getinlet(x) == kBendInlet)
        bend_float(x, f);
    else
        midiformat_int(x, control_trunc(f));
}

void midiformat_list(t_midiformat *x, t_symbol *s, long argc, t_atom *argv)
{
    switch (proxy_getinlet(x)) {
    case 0:
        midiformat_in1(x, s, argc, argv);
        break;
    case 1:
        midiformat_in2(x, s, argc, argv);
        break;
    case 2:
        midiformat_in3(x, s, argc, argv);
        break;
    default:
        break;
    }
}

void midiformat_inletinfo(t_midiformat *, void *, long index, char *t)
{
    // Marks the channel inlet as cold: a number there changes the stored status bytes and sends
    // nothing.
    if (t && index == kChannelInlet)
        *t = 1;
}

void midiformat_assist(t_midiformat *x, void *, long side, long index, char *text)
{
    static const char *const kInlets[kFormatInlets] = {
        " Note-on or Note-off (list: Pitch, Velocity)", " Poly Key Pressure (list: Key, Value)",
        " Control Change (list: Controller Number, Value)", " Program Change", " After Touch", nullptr,
        " Set MIDI Channel"};
    if (side == control_assist::kInlet) {
        if (index >= 0 && index < kFormatInlets)
            control_assist::write(text, "%s", index == kBendInlet ? midi_bend_text(x->hires) : kInlets[index]);
    } else {
        control_assist::write(text, "%s", index == 0 ? " MIDI Message Output" : "midievent Message Output");
    }
}

void midiformat_free(t_midiformat *x)
{
    for (void *p : x->proxies)
        if (p)
            object_free(p);
}

void *midiformat_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_midiformat *>(object_alloc(s_midiformat));
    if (!x)
        return nullptr;
    const long attrs = attr_args_offset(argc, argv);
    // Only an integer ahead of the attribute arguments sets the channel. A missing argument or a 0
    // means channel 1, whereas a 0 at the channel inlet wraps to 16.
    t_atom_long channel = attrs > 0 && atom_gettype(argv) == ATOM_LONG ? atom_getlong(argv) : 0;
    set_channel(x, channel == 0 ? 1 : channel);
    x->hires = 0;
    // The class has no inlet of its own (class_setnoinlet), so all seven are proxies. They share
    // inletnum, and their index is what proxy_getinlet returns in the int, float and list methods.
    for (long i = 0; i < kFormatInlets; ++i)
        x->proxies[i] = proxy_append(x, i, &x->inletnum);
    x->event = outlet_new(x, nullptr);
    x->bytes = outlet_new(x, "int");
    attr_args_process(x, argc, argv);
    return x;
}

}

extern "C" {

t_class *midiparse_getclass(void)
{
    // The class is built once. midiparse_new allocates from s_midiparse, so the pointer must be
    // set before a box is made.
    if (s_midiparse)
        return s_midiparse;
    t_class *c = class_new("midiparse", fn_cast<method>(midiparse_new), nullptr, sizeof(t_midiparse), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiparse_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiparse_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(midiparse_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(midiparse_assist), "assist", ATOM_PRIVATE, 0);
    midi_add_hires_attr(c, "long", offsetof(t_midiparse, hires));
    class_register(gensym("box"), c);
    run_class_registration(c);
    s_midiparse = c;
    return c;
}

t_class *midiformat_getclass(void)
{
    if (s_midiformat)
        return s_midiformat;
    t_class *c = class_new("midiformat", fn_cast<method>(midiformat_new), fn_cast<method>(midiformat_free),
                           sizeof(t_midiformat), nullptr, ATOM_VARARGS, 0);
    // Without this call the box would have a default inlet beside the seven proxies, and the inlet
    // numbers would no longer fit the constants.
    class_setnoinlet(c);
    class_addmethod(c, fn_cast<method>(midiformat_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiformat_in1), "in1", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiformat_in2), "in2", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiformat_in3), "in3", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiformat_in4), "in4", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiformat_in5), "in5", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiformat_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiformat_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(midiformat_in7), "in7", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiformat_inletinfo), "inletinfo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(midiformat_assist), "assist", ATOM_PRIVATE, 0);
    midi_add_hires_attr(c, "char", offsetof(t_midiformat, hires));
    class_register(gensym("box"), c);
    run_class_registration(c);
    s_midiformat = c;
    return c;
}

}
