// The sequencer box "seq": recording bytes with their times, playback by
// its clock (at a rate and a tempo) or by external ticks, meta events,
// tempo handling and the listing. Files are in midiseq_files.cpp.
#include "audio/midi/midiseq.h"
#include "audio/midi/midiseq_state.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/assist_text.h"
#include "objects/control/common/control_common.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

t_class *s_class = nullptr;

// One MIDI clock at 120 beats per minute (24 per beat).
constexpr double kTickMs = 20.83333333;
// Sixty times kTickMs. It limits timescale in tick mode to 60, the speed of 2 beats per minute at
// 24 ticks per beat.
constexpr double kLongestTick = 1249.9999997999998;
// The text buffer of a text meta event.
constexpr size_t kTextBytes = 1023;

double now_of(t_midiseq *x)
{
    return gettime_forobject(&x->ob);
}

// Ends a system exclusive message that was still open, with 0xF7 going into the sequence while
// recording and to the byte outlet otherwise. Callers that leave recording must call this before
// they clear x->recording, or the end byte would miss the sequence.
void close_sysex(t_midiseq *x)
{
    if (!x->insysex)
        return;
    object_post(&x->ob, "incomplete sysex");
    if (x->recording)
        midiseq_addbyte(x->seq, now_of(x) - x->recstart + x->recoffset, 0xF7);
    else
        outlet_int(x->out_bytes, 0xF7);
    x->insysex = 0;
}

/* Meta events */

t_symbol *meta_name(long type)
{
    // The numbers are the meta event types of the Standard MIDI File format in decimal: 81 is
    // 0x51, 47 is 0x2F.
    switch (type) {
    case 0: return gensym("sequencenumber");
    case 1: return gensym("text");
    case 2: return gensym("copyright");
    case 3: return gensym("sequenceortrackname");
    case 4: return gensym("instrumentname");
    case 5: return gensym("lyric");
    case 6: return gensym("marker");
    case 7: return gensym("cuepoint");
    case 32: return gensym("midichannelprefix");
    case 47: return gensym("endoftrack");
    case 81: return gensym("tempo");
    case 84: return gensym("smpteoffset");
    case 88: return gensym("timesignature");
    case 89: return gensym("keysignature");
    case 127: return gensym("sequencerspecific");
    default: return gensym("unknown");
    }
}

// Callers pass at most 8 bytes, the width of the result. The bytes 07 A1 20 give 500000.
t_atom_long big_endian(const unsigned char *p, size_t n)
{
    t_atom_long v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// At most max bytes of the text, cut before a character that would not fit.
size_t utf8_cut(const unsigned char *p, size_t n, size_t max)
{
    if (n <= max)
        return n;
    // p[max] can be read because n is greater than max here. Bytes of the form 10xxxxxx continue a
    // character, so the cut moves back to a character's first byte: if a two-byte character starts
    // at 1022 and max is 1023, the cut is 1022.
    size_t cut = max;
    while (cut > 0 && (p[cut] & 0xC0) == 0x80)
        --cut;
    return cut;
}

void meta_tempo(t_midiseq *x, const unsigned char *data, size_t len)
{
    // The data is microseconds per quarter note: 500000 gives 60000000 / 500000 = 120 beats per
    // minute. Eight bytes with the top bit set come out negative and are dropped by the test below
    // as well.
    const t_atom_long f = big_endian(data, std::min<size_t>(len, 8));
    // A tempo of 0 microseconds per quarter would be infinitely fast.
    if (f <= 0)
        return;
    x->seqtempo = 60000000.0 / static_cast<double>(f);
    if (x->overridetempo) {
        // The user's tempo wins, so the factor makes up for the sequence's: tempo 120 against a
        // sequence tempo of 60 gives 2048, which plays twice as fast.
        x->tempofactor = std::max(1.0, 1024.0 * x->tempo / x->seqtempo);
        midiseq_rescale(x);
    } else if (x->seqtempo >= 1) {
        // Without the override the tempo attribute follows the sequence. Event times are already
        // in milliseconds, so the neutral factor 1024 plays them as they stand; the old value is
        // kept to tell whether the attribute changed.
        const double old = x->tempo;
        x->tempo = x->seqtempo;
        x->tempofactor = 1024;
        midiseq_rescale(x);
        midiseq_tempo_touched(x, old);
    }
}

// Expects at least the 0xFF and the type byte. Sends "meta", the type's name and then the data as
// one symbol, one number or a list of bytes, depending on the type.
void send_meta(t_midiseq *x, const unsigned char *b, long size)
{
    const long type = b[1];
    // The data length, cut to the bytes the event really has.
    size_t pos = 2, len = 0;
    // The length has seven bits per byte, high part first, and a set top bit means that more
    // follows: 81 00 is 128. Stopping once len exceeds size keeps a long run of such bytes from
    // overflowing it. pos never passes size, so the subtraction below can't wrap.
    while (pos < static_cast<size_t>(size)) {
        const unsigned char c = b[pos++];
        len = (len << 7) | (c & 0x7F);
        if (!(c & 0x80) || len > static_cast<size_t>(size))
            break;
    }
    const unsigned char *data = b + pos;
    len = std::min(len, static_cast<size_t>(size) - pos);

    t_atom small[64];
    std::vector<t_atom> big;
    t_atom *av = small;
    long ac = 0;
    atom_setsym(av + ac++, meta_name(type));
    if (len == 0) {
    } else if (type >= 1 && type <= 15) {
        char text[kTextBytes + 1];
        const size_t n = utf8_cut(data, len, kTextBytes);
        std::memcpy(text, data, n);
        text[n] = 0;
        atom_setsym(av + ac++, gensym(text));
    } else if (type == 81) {
        // The tempo is applied before the message goes out, so seqtempo already has the new value.
        // If meta_tempo rejects the data, the previous tempo is sent.
        meta_tempo(x, data, len);
        atom_setfloat(av + ac++, x->seqtempo);
    } else if (type == 0) {
        atom_setlong(av + ac++, big_endian(data, std::min<size_t>(len, 8)));
    } else {
        // Up to 63 data bytes fit on the stack beside the name. The vector starts empty, so the
        // name is written again. The limit of 32767 atoms is there because the outlet call takes
        // the count as a short.
        if (len + 1 > sizeof small / sizeof small[0]) {
            big.resize(std::min<size_t>(len, 32766) + 1);
            av = big.data();
            atom_setsym(av, meta_name(type));
        }
        for (size_t i = 0; i < len && ac < 32767; ++i)
            atom_setlong(av + ac++, data[i]);
    }
    outlet_anything(x->out_meta, gensym("meta"), static_cast<short>(ac), av);
}

/* Playback */

void send_event(t_midiseq *x, const t_jmidifile_event &e)
{
    // Meta events never reach the byte outlet, where 0xFF would mean a system reset. Those of
    // three bytes or fewer, such as end of track (FF 2F 00), send nothing.
    if (e.size > 0 && e.bytes[0] == 0xFF) {
        if (e.size > 3)
            send_meta(x, e.bytes, e.size);
        return;
    }
    for (long i = 0; i < e.size; ++i)
        outlet_int(x->out_bytes, e.bytes[i]);
}

// Plays one event and arranges the next. It runs from the clock in both modes and from
// midiseq_tick in tick mode, so it first checks that the event at x->next is due.
void midiseq_step(t_midiseq *x)
{
    if (!x->playing || !x->seq)
        return;
    t_jmidifile_event e;
    if (midiseq_event(x->seq, x->next, &e) != 0 || e.time_ms > x->current)
        return;
    const double when = e.time_ms;
    send_event(x, e);
    // What the outlets reached may have stopped playback or read a new
    // sequence: look again.
    if (!x->playing || !x->seq)
        return;
    t_jmidifile_event n;
    if (midiseq_event(x->seq, x->next + 1, &n) != 0) {
        // Cleared before the bang, so that a "start" sent in answer to the bang stays in force.
        x->playing = 0;
        outlet_bang(x->out_done);
        return;
    }
    ++x->next;
    // With the clock, the position jumps to the next event and the delay is the scaled gap: events
    // at 1000 and 1500 ms with a timescale of 0.5 are 250 ms apart. With ticks, only events inside
    // the span already ticked are put on the clock; later ones wait for the next tick.
    if (x->tickmode == 0)
        x->current = n.time_ms;
    else if (n.time_ms > x->current)
        return;
    clock_fdelay(x->clock, (n.time_ms - when) * x->timescale);
}

void midiseq_start(t_midiseq *x, t_atom_long n)
{
    double t = 0;
    // Playback should begin at the tempo attribute whatever the sequence's first tempo is: 120
    // against a first tempo of 60 gives a factor of 2048. With no first tempo the factor stays as
    // it was.
    if (midiseq_firsttempo(x->seq, &t) == 0 && t != 0)
        x->tempofactor = 1024.0 * x->tempo / t;
    // A negative n selects external ticks, 0 the normal rate of 1024 and a positive n the rate
    // itself, so 2048 is double speed.
    x->tickmode = n < 0 ? -1 : 0;
    x->rate = n >= 1 ? static_cast<double>(n) : 1024;
    midiseq_rescale(x);
    close_sysex(x);
    x->playing = 0;
    x->following = 0;
    // A delay left from earlier playback would otherwise call midiseq_step in the middle of the
    // new run.
    clock_unset(x->clock);
    t_jmidifile_event e;
    if (midiseq_event(x->seq, 0, &e) != 0)
        return;
    x->playing = 1;
    x->next = 0;
    x->current = e.time_ms;
    x->tickcount = 0;
    // The silence before the first event is kept, scaled like the other gaps. In tick mode nothing
    // is scheduled: the position already stands at the first event.
    if (x->tickmode == 0)
        clock_fdelay(x->clock, e.time_ms * x->timescale);
}

void midiseq_start_msg(t_midiseq *x, t_symbol *, long argc, t_atom *argv)
{
    midiseq_start(x, argc > 0 ? atom_getlong(argv) : 0);
}

void midiseq_bang(t_midiseq *x)
{
    midiseq_start(x, 1024);
}

void midiseq_tick(t_midiseq *x)
{
    const long now = static_cast<long>(now_of(x));
    const long previous = x->lasttick;
    // The time is noted even when the tick is not used, so the next one has an interval to
    // measure.
    x->lasttick = now;
    if (!x->playing || x->tickmode != -1)
        return;
    // The first tick after a start only marks a time; the position moves from the second on.
    if (x->tickcount++ == 0)
        return;
    const double interval = std::clamp(static_cast<double>(now - previous), 2.0, kLongestTick);
    // Each tick moves the position by a fixed 1/24 beat at 120 beats per minute, and timescale
    // spreads the events within it over the real interval. Ticks about 41.67 ms apart give a
    // timescale of 2, which is 60 beats per minute.
    x->timescale = interval / kTickMs;
    x->current += kTickMs;
    midiseq_step(x);
}

}

void midiseq_stop(t_midiseq *x)
{
    // Must come before recording is cleared, so that the closing 0xF7 of an open message is
    // recorded.
    close_sysex(x);
    x->playing = 0;
    x->recording = 0;
    x->following = 0;
    clock_unset(x->clock);
}

/* Recording */

void midiseq_int(t_midiseq *x, t_atom_long v)
{
    // 0xFE is active sensing, which devices repeat all the time; recording it would fill the
    // sequence with bytes that carry no music.
    if (!x->recording || v == 0xFE)
        return;
    const auto b = static_cast<unsigned char>(v);
    if (b == 0xF0)
        x->insysex = 1;
    else if (b == 0xF7 && x->insysex)
        x->insysex = 0;
    // The time is counted from the start of this recording, plus recoffset, which is 0 after
    // "record" and the end of the old material after "append".
    midiseq_addbyte(x->seq, now_of(x) - x->recstart + x->recoffset, b);
}

namespace {

void midiseq_float(t_midiseq *x, double f)
{
    midiseq_int(x, control_trunc(f));
}

void midiseq_record(t_midiseq *x)
{
    midiseq_clear(x->seq);
    x->recording = 1;
    x->playing = 0;
    clock_unset(x->clock);
    x->recstart = now_of(x);
    // The sequence has just been emptied, so a message still open is simply forgotten, without an
    // end byte.
    x->insysex = 0;
    x->recoffset = 0;
}

void midiseq_append(t_midiseq *x)
{
    // Closed while recording is still set, so the end byte joins the sequence before its last
    // event is looked up below.
    close_sysex(x);
    x->playing = 0;
    x->recording = 0;
    x->following = 0;
    clock_unset(x->clock);
    t_jmidifile_event e;
    const long n = midiseq_numevents(x->seq);
    // New bytes continue from the last event: if that is at 4000 ms, a byte that comes 500 ms
    // after "append" is stored at 4500. An empty sequence starts from 0.
    x->recoffset = n > 0 && midiseq_event(x->seq, n - 1, &e) == 0 ? e.time_ms : 0;
    x->recording = 1;
    x->recstart = now_of(x);
    x->insysex = 0;
}

void midiseq_clear_msg(t_midiseq *x)
{
    midiseq_clear(x->seq);
}

/* Event times */

void midiseq_delay(t_midiseq *x, t_atom_long ms)
{
    if (midiseq_numevents(x->seq) <= 0) {
        object_warn(&x->ob, "empty");
        return;
    }
    if (midiseq_setinitialdelay(x->seq, static_cast<double>(ms)) != 0)
        object_warn(&x->ob, "cannot set delay before time 0");
}

void midiseq_addeventdelay(t_midiseq *x, double ms)
{
    if (ms == 0)
        return;
    if (midiseq_numevents(x->seq) <= 0) {
        object_warn(&x->ob, "empty");
        return;
    }
    if (midiseq_delayevents(x->seq, ms) != 0)
        object_warn(&x->ob, "first event delayed before time 0");
}

void midiseq_hook(t_midiseq *x, double factor)
{
    midiseq_scaleevents(x->seq, factor);
    // The position must scale with the events. midiseq_step refuses an event later than current,
    // so with a factor above 1 an unscaled position would halt playback.
    x->current *= factor;
}

/* Listing */

void print_sysex(t_midiseq *x, long when, const t_jmidifile_event &e)
{
    object_post(&x->ob, "(%ld) -> sysex start", when);
    std::string text;
    char num[8];
    // At most 16 bytes are listed. If the end byte lies in the part left out, "247" after the dots
    // shows that the message is complete.
    const long shown = std::min<long>(e.size, 16);
    for (long i = 0; i < shown; ++i) {
        std::snprintf(num, sizeof num, "%d ", e.bytes[i]);
        text += num;
    }
    if (e.size > shown) {
        text += "... ";
        if (std::memchr(e.bytes + shown, 0xF7, static_cast<size_t>(e.size - shown)))
            text += "247";
    }
    object_post(&x->ob, " -> %s", text.c_str());
}

void midiseq_print(t_midiseq *x)
{
    const long count = midiseq_numevents(x->seq);
    if (count <= 0) {
        object_post(&x->ob, "no sequence");
        return;
    }
    object_post(&x->ob, "midiseq:");
    // True while the last sysex listed has no 0xF7. An event that starts with 0xF7 is then its
    // continuation and not a stray end marker.
    bool open = false;
    for (long i = 0; i < count && i < 16; ++i) {
        t_jmidifile_event e;
        if (midiseq_event(x->seq, i, &e) != 0)
            break;
        const long when = static_cast<long>(e.time_ms);
        const unsigned char *b = e.bytes;
        // Tested before the sizes, since a meta event may be two or three bytes long and would be
        // listed as a plain message.
        if (e.size > 0 && b[0] == 0xFF) {
            object_post(&x->ob, "(%ld) -> meta event", when);
        } else if (e.size == 2) {
            object_post(&x->ob, "(%ld) %d %d", when, b[0], b[1]);
        } else if (e.size == 3) {
            object_post(&x->ob, "(%ld) %d %d %d", when, b[0], b[1], b[2]);
        } else if (e.size <= 0) {
            object_post(&x->ob, "(%ld)-> empty", when);
        } else if (b[0] == 0xF0 || (b[0] == 0xF7 && open)) {
            print_sysex(x, when, e);
            open = !std::memchr(b, 0xF7, static_cast<size_t>(e.size));
        } else if (b[0] == 0xF7) {
            object_post(&x->ob, "(%ld) -> erroneous sysex end marker", when);
        } else {
            object_post(&x->ob, "(%ld) -> unknown event %02x", when, b[0]);
        }
    }
    if (count > 16)
        object_post(&x->ob, "...");
}

/* Tempo attributes */

t_zov_err midiseq_settempo(t_midiseq *x, void *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv) {
        // Without a value the tempo returns to 120 and the factor to neutral, and the attribute is
        // touched if that changed it.
        const double old = x->tempo;
        midiseq_tempo_reset(x);
        midiseq_rescale(x);
        midiseq_tempo_touched(x, old);
        return ERR_NONE;
    }
    const double a = atom_getfloat(argv);
    // Written this way round, the test also turns away NaN, for which every comparison is false.
    if (!(a >= 1))
        return ERR_NONE;
    // Scales the factor by the ratio of new to old tempo, so it must run before x->tempo is
    // overwritten. Going from 120 to 60 turns 1024 into 512, and at the normal rate timescale
    // becomes 2, half speed.
    x->tempofactor = std::max(1.0, a / x->tempo * x->tempofactor);
    x->tempo = a;
    midiseq_rescale(x);
    return ERR_NONE;
}

t_zov_err midiseq_setoverridetempo(t_midiseq *x, void *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return ERR_NONE;
    x->overridetempo = atom_getlong(argv) != 0;
    // Switching the override on takes effect at once. Switching it off keeps the present factor; a
    // later tempo event sets it back to 1024 in meta_tempo.
    if (x->overridetempo) {
        x->tempofactor = std::max(1.0, 1024.0 * x->tempo / x->seqtempo);
        midiseq_rescale(x);
    }
    return ERR_NONE;
}

void midiseq_assist(t_midiseq *, void *, long side, long index, char *text)
{
    static const char *const kOutlets[] = {" MIDI Data Out When Playing", " bang When Sequence Done",
                                           " MIDI Meta Messages When Playing"};
    if (side == control_assist::kInlet)
        control_assist::write(text, " MIDI Data In, Many Other Messages");
    else if (index >= 0 && index < 3)
        control_assist::write(text, "%s", kOutlets[index]);
}

void add_float_attr(t_class *c, const char *name, long flags, method setter, long offset, const char *label,
                    const char *def)
{
    class_addattr(c, attr_offset_new(name, _sym_float64, flags, nullptr, setter, offset));
    class_attr_addattr_parse(c, gensym(name), "label", _sym_symbol, 0, label);
    class_attr_addattr_parse(c, gensym(name), "default", _sym_float64, 0, def);
}

}

void midiseq_free(t_midiseq *x)
{
    // The clock goes first, so that midiseq_step can't be called once the sequence is gone.
    if (x->clock)
        object_free(x->clock);
    midiseq_sequence_free(x->seq);
    x->seq = nullptr;
}

// Fills in the parts that don't depend on the box's outlet layout. x->nometa is read here to make
// the sequence, so it must have its value before the call.
void midiseq_setup(t_midiseq *x, void *out_bytes)
{
    x->out_bytes = out_bytes;
    x->seq = midiseq_sequence_new(!x->nometa);
    x->clock = clock_new(x, fn_cast<method>(midiseq_step));
    x->filename = nullptr;
    x->rate = 1024;
    midiseq_tempo_reset(x);
    midiseq_rescale(x);
    x->next = 0;
    x->tickmode = 0;
}

// Adds the transport and file messages to a class passed in. The methods take a t_midiseq pointer,
// so objects of that class must begin with one.
void midiseq_addmethods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(midiseq_start_msg), "start", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiseq_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(midiseq_stop), "stop", 0);
    class_addmethod(c, fn_cast<method>(midiseq_record), "record", 0);
    class_addmethod(c, fn_cast<method>(midiseq_append), "append", 0);
    class_addmethod(c, fn_cast<method>(midiseq_delay), "delay", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiseq_print), "print", 0);
    class_addmethod(c, fn_cast<method>(midiseq_read_msg), "read", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiseq_write_msg), "write", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiseq_dump_msg), "dump", 0);
}

void midiseq_rescale(t_midiseq *x)
{
    // timescale is real milliseconds per millisecond of sequence time, and 1024 is neutral for
    // both factors: a tempofactor of 2048 at a rate of 512 gives 0.5 * 2 = 1. Call this after
    // changing either one.
    x->timescale = (1024.0 / x->tempofactor) * (1024.0 / x->rate);
}

// Call it after x->tempo is set, with the value from before; listeners are told only of a real
// change.
void midiseq_tempo_touched(t_midiseq *x, double old)
{
    if (x->tempo != old)
        object_attr_touch(&x->ob, gensym("tempo"));
}

void midiseq_tempo_reset(t_midiseq *x)
{
    x->tempo = 120;
    x->seqtempo = 120;
    x->tempofactor = 1024;
}

// Reading a file replaces the sequence: playback of the old one ends.
void midiseq_replace(t_midiseq *x, t_object *seq)
{
    // Playback and the clock stop before the old sequence is freed, since midiseq_step reads from
    // it. The box owns seq from here on and frees it in midiseq_free or at the next replacement.
    x->playing = 0;
    clock_unset(x->clock);
    midiseq_sequence_free(x->seq);
    x->seq = seq;
}

extern "C" {

void *midiseq_new(t_symbol *, long argc, t_atom *argv)
{
    midiseq_initclass();
    auto *x = static_cast<t_midiseq *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Outlets are made right to left, so the byte outlet, made last, is the leftmost, as
    // midiseq_assist numbers them.
    x->out_meta = outlet_new(x, nullptr);
    x->out_done = outlet_new(x, "bang");
    midiseq_setup(x, outlet_new(x, "int"));
    const long attrs = attr_args_offset(argc, argv);
    // The name is only stored at first. The file is read after attr_args_process, so the
    // attributes typed in the box are already set when the sequence loads.
    if (attrs > 0 && atom_gettype(argv) == ATOM_SYMBOL)
        x->filename = atom_getsym(argv);
    attr_args_process(x, argc, argv);
    if (x->filename)
        midiseq_read_named(x, x->filename);
    return x;
}

void midiseq_initclass(void)
{
    // midiseq_new calls this for each box, so later calls must leave the registered class alone.
    if (s_class)
        return;
    t_class *c = class_new("seq", fn_cast<method>(midiseq_new), fn_cast<method>(midiseq_free), sizeof(t_midiseq),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiseq_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiseq_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(midiseq_start_msg), "start", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiseq_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(midiseq_tick), "tick", 0);
    class_addmethod(c, fn_cast<method>(midiseq_stop), "stop", 0);
    class_addmethod(c, fn_cast<method>(midiseq_record), "record", 0);
    class_addmethod(c, fn_cast<method>(midiseq_append), "append", 0);
    class_addmethod(c, fn_cast<method>(midiseq_clear_msg), "clear", 0);
    class_addmethod(c, fn_cast<method>(midiseq_delay), "delay", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(midiseq_addeventdelay), "addeventdelay", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(midiseq_hook), "hook", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(midiseq_print), "print", 0);
    class_addmethod(c, fn_cast<method>(midiseq_read_msg), "read", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiseq_write_msg), "write", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midiseq_dump_msg), "dump", 0);
    class_addmethod(c, fn_cast<method>(midiseq_assist), "assist", ATOM_PRIVATE, 0);
    add_float_attr(c, "tempo", 0, fn_cast<method>(midiseq_settempo), offsetof(t_midiseq, tempo),
                   "Playback Tempo", "120");
    // Tells the tempo last found in the sequence. The flag keeps users from setting it; meta_tempo
    // writes the field directly.
    add_float_attr(c, "sequencetempo", ATTR_FLAG_NO_USER_SET, nullptr, offsetof(t_midiseq, seqtempo),
                   "Sequence Tempo", "120");
    class_addattr(c, attr_offset_new("overridetempo", _sym_char, 0, nullptr,
                                     fn_cast<method>(midiseq_setoverridetempo), offsetof(t_midiseq, overridetempo)));
    class_attr_addattr_parse(c, gensym("overridetempo"), "style", _sym_symbol, 0, "onoff");
    class_attr_addattr_parse(c, gensym("overridetempo"), "label", _sym_symbol, 0, "Override Sequence Tempo");
    class_attr_addattr_parse(c, gensym("overridetempo"), "default", _sym_long, 0, "0");
    class_register(gensym("box"), c);
    s_class = c;
}

}
