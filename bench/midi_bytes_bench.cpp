// The MIDI byte boxes: midiparse taking note-ons byte by byte beside the
// three outlet calls it makes per message, and seq playing 3-byte events
// by its clock beside a clock that sends three ints and sets itself again.
// Every outlet goes into one receiving object.
//   midi_bytes_bench [benchmark options]   the timings
//   midi_bytes_bench --count N parse|outlets|seq|clock
//                                          N of one shape, for
//                                          bench/count-instructions
#include "app/midifile/jmidifile.h"
#include "audio/midi/midiparse_objects.h"
#include "audio/midi/midiseq.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_testing.h"

#include "zov/atom.h"
#include "zov/clock.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Events in the sequence whatever the count, so that set-up is the same.
constexpr long kEvents = 40000;

// One count shared by every sink. play_seq and play_clock clear it just before they advance time
// and check_played reads it afterwards, so only one run may be in progress.
long s_ints = 0;

void *sink_int(t_object *, t_atom_long)
{
    ++s_ints;
    return nullptr;
}

// Every event played sent its three bytes.
int check_played(long n)
{
    if (s_ints == 3 * n)
        return 0;
    std::fprintf(stderr, "%ld bytes for %ld events\n", s_ints, n);
    return 1;
}

// Takes lists, bangs and other messages without counting them, so that s_ints holds plain ints
// only.
void *sink_message(t_object *, t_symbol *, long, t_atom *)
{
    return nullptr;
}

t_object *make_sink()
{
    // The static runs its initialiser on the first call only, so the class is registered once
    // however many sinks are made. The caller frees the object returned.
    static t_class *c = [] {
        t_class *k = class_new("midibytes_bench_sink", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, fn_cast<method>(sink_int), "int", ATOM_LONG, 0);
        class_addmethod(k, fn_cast<method>(sink_message), "list", ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(sink_message), "anything", ATOM_VARARGS, 0);
        class_addmethod(k, fn_cast<method>(sink_message), "bang", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

void connect_all(t_object *x, t_object *sink)
{
    for (long i = 0; i < outlet_count(x); ++i)
        outlet_add(outlet_nth(x, i), sink);
}

// The members are set in the order written, so both objects exist before the constructor body
// connects them. The "int" method is fetched once and then called directly, which keeps the lookup
// out of what note() costs.
struct parse_rig {
    t_object *sink = make_sink();
    t_object *parse = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("midiparse"), 0, nullptr));
    void (*take)(t_object *, t_atom_long) = nullptr;
    parse_rig()
    {
        connect_all(parse, sink);
        // The pointer goes through void (*)() to reach its real signature, which has to match the
        // method: an object and a t_atom_long, with nothing returned.
        take = reinterpret_cast<void (*)(t_object *, t_atom_long)>(
            reinterpret_cast<void (*)()>(zgetfn(parse, gensym("int"))));
    }
    ~parse_rig()
    {
        // The sending object goes before the sink its outlets point at.
        object_free(parse);
        object_free(sink);
    }
    void note()
    {
        // A status byte of 0x90 is a note-on for channel 1; key 60 and velocity 100 complete the
        // message, so the three calls together make one parsed note.
        take(parse, 0x90);
        take(parse, 60);
        take(parse, 100);
    }
};

// The outlets midiparse fires for a note: "midievent", the channel, the list.
struct sender {
    // Has to stay the first member, because object_alloc's result is used as a sender and &x->ob
    // is passed on as the object.
    t_object ob;
    void *note;
    void *channel;
    void *event;
};

struct outlets_rig {
    t_object *sink = make_sink();
    sender *x;
    t_atom event[3];
    t_atom pair[2];
    outlets_rig()
    {
        static t_class *c = [] {
            t_class *k = class_new("midibytes_bench_sender", nullptr, nullptr, sizeof(sender), nullptr, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        x = static_cast<sender *>(object_alloc(c));
        // The outlets are made in the order in which note() fires them: event, channel, note. This
        // one has no fixed type, which lets clock_task send plain ints through it as well.
        x->event = outlet_new(x, nullptr);
        x->channel = outlet_new(x, "int");
        x->note = outlet_new(x, "list");
        connect_all(&x->ob, sink);
        atom_setlong(event, 0x90);
        atom_setlong(event + 1, 60);
        atom_setlong(event + 2, 100);
        atom_setlong(pair, 60);
        atom_setlong(pair + 1, 100);
    }
    ~outlets_rig()
    {
        object_free(x);
        object_free(sink);
    }
    void note()
    {
        static t_symbol *const midievent = gensym("midievent");
        outlet_anything(x->event, midievent, 3, event);
        outlet_int(x->channel, 1);
        outlet_list(x->note, nullptr, 2, pair);
    }
};

// A text-format file of note-ons 1 ms apart.
std::string write_events()
{
    char name[] = "/tmp/midi_bytes_bench_XXXXXX.txt";
    // The 4 is the length of ".txt", which mkstemps leaves in place while it replaces the six X's
    // before it.
    const int fd = mkstemps(name, 4);
    if (fd < 0)
        return {};
    close(fd);
    std::ofstream f(name);
    // Event i falls at i milliseconds, so event 5 is the line "5 144 60 100;", where 144 is 0x90
    // in decimal.
    for (long i = 0; i < kEvents; ++i)
        f << i << " 144 60 100;\n";
    return name;
}

// Plays the first n events of the file by advancing the scheduler by hand. Returns 0 if 3 * n ints
// arrived and 1 otherwise; n has to stay within kEvents, as the file holds no more.
int play_seq(long n)
{
    const std::string file = write_events();
    if (file.empty())
        return 1;
    t_object *sink = make_sink();
    auto *seq = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("seq"), 0, nullptr));
    if (!seq)
        return 1;
    connect_all(seq, sink);
    t_atom a;
    atom_setsym(&a, gensym(file.c_str()));
    typedmess(seq, gensym("read"), 1, &a);
    // Comes before the unlink, so that a read left waiting in a queue still finds the file.
    sched_testing_pump();
    unlink(file.c_str());
    typedmess(seq, gensym("bang"), 0, nullptr);
    // Cleared after the bang, so that only what is played while time advances is counted.
    s_ints = 0;
    // The half millisecond keeps the end away from an event's own time. With n = 3 the clock stops
    // at 2.5, past the events at 0, 1 and 2 and short of the one at 3: 9 bytes.
    sched_testing_advance(static_cast<double>(n) - 0.5);
    object_free(seq);
    object_free(sink);
    return check_played(n);
}

struct clock_rig {
    sender *x;
    t_clock *clock;
};

// Global because clock_task ignores its argument and finds its outlet and its clock here.
// play_clock fills it before the clock is first set.
clock_rig s_clock_rig;

void clock_task(void *)
{
    outlet_int(s_clock_rig.x->event, 144);
    outlet_int(s_clock_rig.x->event, 60);
    outlet_int(s_clock_rig.x->event, 100);
    // Set again after the three sends, 1 ms on, which gives the same spacing as the events in the
    // file.
    clock_fdelay(s_clock_rig.clock, 1);
}

int play_clock(long n)
{
    outlets_rig out;
    s_clock_rig = {out.x, clock_new(out.x, fn_cast<method>(clock_task))};
    s_ints = 0;
    // The first run is due at 0 and the others at 1, 2 and so on, so advancing by n - 0.5 gives n
    // runs, as in play_seq.
    clock_fdelay(s_clock_rig.clock, 0);
    sched_testing_advance(static_cast<double>(n) - 0.5);
    // The clock has set itself again for time n, so it is stopped before it is freed. Its owner
    // lives on until "out" is destroyed on return.
    clock_unset(s_clock_rig.clock);
    object_free(s_clock_rig.clock);
    return check_played(n);
}

void BM_midiparse_note(benchmark::State &state)
{
    parse_rig r;
    for (auto _ : state)
        r.note();
}
BENCHMARK(BM_midiparse_note);

void BM_midiparse_outlets(benchmark::State &state)
{
    outlets_rig r;
    for (auto _ : state)
        r.note();
}
BENCHMARK(BM_midiparse_outlets);

void setup()
{
    // The kernel comes first, since the lines after it register classes with it.
    zov_core_init(0x06);
    jmidifile_register();
    midiparse_getclass();
    midiseq_initclass();
    sched_testing_begin();
}

}

int main(int argc, char **argv)
{
    setup();
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
        const long n = std::atol(argv[2]);
        const std::string shape = argv[3];
        int result = 0;
        if (shape == "parse") {
            // The rig lives in this block only, so its objects are freed before the scheduler and
            // the kernel are shut down below.
            parse_rig r;
            for (long i = 0; i < n; ++i)
                r.note();
        } else if (shape == "outlets") {
            outlets_rig r;
            for (long i = 0; i < n; ++i)
                r.note();
        } else if (shape == "seq") {
            result = play_seq(n);
        } else if (shape == "clock") {
            result = play_clock(n);
        } else {
            std::fprintf(stderr, "unknown shape %s\n", shape.c_str());
            result = 2;
        }
        sched_testing_end();
        zov_core_deinit();
        return result;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sched_testing_end();
    zov_core_deinit();
    return 0;
}
