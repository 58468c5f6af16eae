// The score follower "follow": a sequencer whose played bytes come back
// through a note parser of its own, and which compares played pitches with
// the notes expected next, passing over wrong, missing and extra notes
// within a skip limit and a window of score time.
#include "objects/control/score/follow.h"

#include "audio/midi/midiseq_state.h"
#include "core/object/messages/dispatch.h"
#include "objects/control/common/assist_text.h"
#include "objects/control/common/control_common.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kPending = 16;

struct pending_note {
    int64_t time; // whole milliseconds of score time
    short pitch;  // 0: empty
};

struct t_follow {
    t_midiseq seq; // first: the sequencer's messages act on it
    void *out_note;
    void *out_pitch;
    void *bytes;  // the sequencer's byte outlet, connected to hidden alone
    void *hidden; // "int" into "in1"
    short skip;
    short window;
    char octave;
    t_atom_long note;
    double eventtime;
    double lastmatch;
    pending_note pending[kPending];
    char parse; // 0 waiting for a note-on status, 1 for a pitch, 2 for a velocity
    unsigned char held;
};

t_class *s_class = nullptr;

bool is_score_note(const t_jmidifile_event &e)
{
    return e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
}

long pitch_of(const t_jmidifile_event &e)
{
    return e.size > 1 ? e.bytes[1] : 0;
}

bool matches(const t_follow *x, long expected, t_atom_long played)
{
    return expected == played || (x->octave && (expected == played + 12 || expected == played - 12));
}

void clear_pending(t_follow *x)
{
    for (pending_note &p : x->pending)
        p = {0, 0};
}

// One note further: the index stops at the next score note or past the
// last event.
void follow_fwd(t_follow *x)
{
    t_midiseq &s = x->seq;
    if (s.next >= midiseq_numevents(s.seq)) {
        object_post(x, "still end of score");
        return;
    }
    ++x->note;
    t_jmidifile_event e;
    while (midiseq_event(s.seq, ++s.next, &e) == 0) {
        x->eventtime = e.time_ms;
        if (is_score_note(e))
            return;
    }
}

void follow_follow(t_follow *x, t_atom_long n)
{
    midiseq_stop(&x->seq);
    clear_pending(x);
    x->seq.next = -1;
    x->note = -1;
    x->eventtime = 0;
    x->lastmatch = 0;
    x->seq.following = 1;
    follow_fwd(x);
    for (t_atom_long i = 0; i < n; ++i)
        follow_fwd(x);
    outlet_int(x->out_note, x->note);
}

// A late copy of a note passed over earlier is absorbed; slots older than
// the window are dropped on the way.
bool absorb_pending(t_follow *x, t_atom_long p)
{
    for (pending_note &slot : x->pending) {
        if (slot.pitch == 0)
            continue;
        if (x->lastmatch - static_cast<double>(slot.time) >= x->window) {
            slot = {0, 0};
            continue;
        }
        if (matches(x, slot.pitch, p)) {
            slot = {0, 0};
            return true;
        }
    }
    return false;
}

// The notes skipped by this search, oldest first, then those still held.
void merge_pending(t_follow *x, const pending_note *skipped, int count)
{
    pending_note merged[kPending] = {};
    int n = 0;
    const int first = count > kPending ? count - kPending : 0;
    for (int i = first; i < count; ++i)
        merged[n++] = skipped[i % kPending];
    for (const pending_note &slot : x->pending)
        if (slot.pitch != 0 && n < kPending)
            merged[n++] = slot;
    std::copy(merged, merged + kPending, x->pending);
}

void follow_int(t_follow *x, t_atom_long p)
{
    t_midiseq &s = x->seq;
    if (s.recording) {
        midiseq_int(&s, 0x90);
        midiseq_int(&s, p & 127);
        midiseq_int(&s, 60);
        return;
    }
    if (!s.following || absorb_pending(x, p))
        return;
    const long saved_next = s.next;
    const t_atom_long saved_note = x->note;
    const double saved_time = x->eventtime;
    t_jmidifile_event e;
    if (midiseq_event(s.seq, s.next, &e) != 0)
        return;
    long skipped = 0;
    bool started = false;
    double deadline = 0;
    pending_note newly[kPending] = {};
    int count = 0;
    for (;;) {
        if (started && x->eventtime > deadline)
            break;
        if (!is_score_note(e))
            object_error(x, "follow_check");
        const long pitch = pitch_of(e);
        if (matches(x, pitch, p)) {
            x->lastmatch = x->eventtime;
            merge_pending(x, newly, count);
            follow_fwd(x);
            for (t_atom_long n = saved_note + 1; n <= x->note; ++n)
                outlet_int(x->out_note, n);
            return;
        }
        if (!started && ++skipped > x->skip) {
            started = true;
            deadline = std::trunc(x->eventtime + x->window);
        }
        newly[count % kPending] = {static_cast<int64_t>(x->eventtime), static_cast<short>(pitch)};
        ++count;
        follow_fwd(x);
        if (midiseq_event(s.seq, s.next, &e) != 0)
            break;
    }
    s.next = saved_next;
    x->note = saved_note;
    x->eventtime = saved_time;
}

void follow_float(t_follow *x, double f)
{
    follow_int(x, control_trunc(f));
}

void follow_next(t_follow *x)
{
    clear_pending(x);
    t_midiseq &s = x->seq;
    t_jmidifile_event e;
    if (!s.following) {
        object_error(x, "next: need to turn on follow");
    } else if (midiseq_event(s.seq, s.next, &e) == 0) {
        if (!is_score_note(e))
            object_error(x, "follow_next");
        for (long i = 0; i < std::min(e.size, 3L); ++i)
            outlet_int(x->bytes, e.bytes[i]);
        follow_fwd(x);
    } else {
        object_post(x, "end of score");
    }
    x->lastmatch = 0;
    outlet_int(x->out_note, x->note);
}

// Running status: a data byte after a velocity is the next pitch.
void follow_in1(t_follow *x, t_atom_long v)
{
    const auto b = static_cast<unsigned char>(v);
    if (b & 0x80) {
        x->parse = (b & 0xF0) == 0x90 ? 1 : 0;
    } else if (x->parse == 1) {
        x->held = b;
        x->parse = 2;
    } else if (x->parse == 2) {
        x->parse = 1;
        outlet_int(x->out_pitch, x->held & 127);
    }
}

void follow_assist(t_follow *, void *, long side, long index, char *text)
{
    if (side == control_assist::kInlet)
        control_assist::write(text, " MIDI Pitch Input, Many Other Messages");
    else if (index == 0)
        control_assist::write(text, " Number of Note In Score");
    else if (index == 1)
        control_assist::write(text, " MIDI Pitch Output");
}

void follow_free(t_follow *x)
{
    if (x->bytes && x->hidden)
        outlet_rm(x->bytes, x->hidden);
    if (x->hidden)
        object_free(x->hidden);
    if (x->bytes)
        object_free(x->bytes);
    midiseq_free(&x->seq);
}

void read_arguments(t_follow *x, long argc, t_atom *argv)
{
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL && atom_getsym(argv) == gensym("-o")) {
        x->octave = 1;
        ++argv;
        --argc;
    }
    if (argc > 0) {
        if (atom_gettype(argv) != ATOM_SYMBOL)
            object_error(x, "bad filename");
        else if (midiseq_locate(&x->seq, atom_getsym(argv)) != 0)
            object_error(x, "couldn't read %s", atom_getsym(argv)->s_name);
    }
    if (argc > 1) {
        if (atom_gettype(argv + 1) == ATOM_LONG)
            x->skip = static_cast<short>(std::max<t_atom_long>(0, atom_getlong(argv + 1)));
        else
            object_error(x, "third arg needs an integer");
    }
    if (argc > 2) {
        if (atom_gettype(argv + 2) == ATOM_LONG)
            x->window = static_cast<short>(atom_getlong(argv + 2));
        else
            object_error(x, "fourth arg needs an integer");
    }
}

void *follow_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_follow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->out_pitch = outlet_new(x, "int");
    x->out_note = outlet_new(x, "int");
    x->hidden = inlet4(nullptr, x, "int", "in1");
    x->bytes = outlet_new(nullptr, "int");
    if (x->bytes && x->hidden)
        outlet_add(x->bytes, x->hidden);
    x->seq.nometa = 1;
    midiseq_setup(&x->seq, x->bytes);
    x->skip = 2;
    x->window = 150;
    read_arguments(x, argc, argv);
    return x;
}

}

extern "C" void follow_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("follow", fn_cast<method>(follow_new), fn_cast<method>(follow_free), sizeof(t_follow),
                           nullptr, ATOM_VARARGS, 0);
    midiseq_addmethods(c);
    class_addmethod(c, fn_cast<method>(follow_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(follow_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(follow_follow), "follow", ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(follow_next), "next", 0);
    class_addmethod(c, fn_cast<method>(follow_in1), "in1", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(follow_assist), "assist", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    s_class = c;
}
