// MIDI through the kernel: a 3-byte note-on queued by a driver, taken and
// parsed as the scheduler's poll does and delivered to a notein with three
// receivers, beside the same "input" sent through notein's binding alone;
// and a noteout "int" to a loopback port beside the same sysmidi_sendbytes
// alone (the loopback records what it is sent and sends nothing back).
//   midi_input_bench [benchmark options]       the timings
//   midi_input_bench --count N packet|binding|noteout|sendbytes
//                                              N of one shape, for
//                                              bench/count-instructions
#include "allocation_counter.h"

#include "audio/midi/midi_objects.h"
#include "audio/midi/sysmidi.h"
#include "core/sched/timing/sched_midi.h"
#include "core/sched/timing/scheduler.h"
#include "core/sched/timing/systimer.h"
#include "objects/control/routing/through.h"
#include "support/zovloopmidi.h"
#include "zov/atom.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long s_sent = 0;

void count_send(t_sysmididriver *, t_midiportinfo *, long, long, long, long)
{
    ++s_sent;
}

struct rig {
    t_sysmididriver driver{};
    t_midiportinfo *in = nullptr;
    t_midiportinfo *out = nullptr;
    t_object *notein = nullptr;
    t_object *noteout = nullptr;
    t_object *sink = nullptr;
    t_through *binding = nullptr;
    void *cord = nullptr; // an int outlet into noteout's left inlet, as a number box's cord is
};

void *sink_int(t_object *, t_atom_long)
{
    return nullptr;
}

rig &setup()
{
    static rig r;
    if (r.notein)
        return r;
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    // The bench takes the packets itself: no timer thread to race it.
    systimer_stop();
    systimer_setmanualclock(true);
    sysmidi_createinstance();
    zov_internals_midi_init();
    r.driver.d_name = gensym("benchmidi");
    r.driver.d_send = count_send;
    r.in = sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("bench"), &r.driver, 1, 1);
    r.out = zov_test::zovloopmidi_port("benchout", 0);
    zov_test::zovloopmidi_setloopback(false);
    t_class *c = class_new("midibenchsink", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(sink_int)), "int", ATOM_LONG, 0);
    class_register(gensym("nobox"), c);
    r.sink = static_cast<t_object *>(object_alloc(c));
    r.notein = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("notein"), 0, nullptr));
    for (long i = 0; i < 3; ++i)
        outlet_add(outlet_nth(r.notein, i), r.sink);
    t_atom port;
    atom_setsym(&port, gensym("benchout"));
    r.noteout = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("noteout"), 1, &port));
    r.binding = through_new(gensym("##stdin_notein##"));
    r.cord = outlet_new(nullptr, "int");
    outlet_add(r.cord, r.noteout);
    return r;
}

const unsigned char kNote[3] = {0x90, 60, 100};

// What the poll does with one waiting packet.
void packet(rig &r)
{
    sysmidi_enqbigpacket(r.in, kNote, 3, 0, 0);
    t_sysmidi_packetheader h;
    t_sysmidi_packetdata d;
    if (sysmidi_rcvpacket(&h, &d) == 0)
        sched_midipacket_scheduler_impl(h.port, d.block ? d.block : d.bytes, static_cast<long>(h.length), nullptr, 1,
                                        h.time);
}

void binding(rig &r)
{
    t_atom a[4];
    atom_setobj(a, r.in);
    atom_setlong(a + 1, 60);
    atom_setlong(a + 2, 100);
    atom_setlong(a + 3, 1);
    through_scheduler_sendit(r.binding, g_global_scheduler, nullptr, 0, gensym("input"), 4, a);
}

void noteout(rig &r)
{
    outlet_int(r.cord, 60);
}

void sendbytes(rig &r)
{
    sysmidi_sendbytes(r.out, 3, 0x90, 60, 0);
}

void BM_packet_to_notein(benchmark::State &state)
{
    rig &r = setup();
    packet(r); // the ring has grown
    const long before = s_allocations.load();
    for (auto _ : state)
        packet(r);
    state.counters["allocations"] = static_cast<double>(s_allocations.load() - before) /
                                    static_cast<double>(state.iterations());
}
BENCHMARK(BM_packet_to_notein);

void BM_input_through_binding(benchmark::State &state)
{
    rig &r = setup();
    for (auto _ : state)
        binding(r);
}
BENCHMARK(BM_input_through_binding);

void BM_noteout_int(benchmark::State &state)
{
    rig &r = setup();
    for (auto _ : state)
        noteout(r);
}
BENCHMARK(BM_noteout_int);

void BM_sendbytes(benchmark::State &state)
{
    rig &r = setup();
    for (auto _ : state)
        sendbytes(r);
}
BENCHMARK(BM_sendbytes);

}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
        const int n = std::atoi(argv[2]);
        rig &r = setup();
        packet(r);
        void (*shape)(rig &) = nullptr;
        if (!std::strcmp(argv[3], "packet"))
            shape = packet;
        else if (!std::strcmp(argv[3], "binding"))
            shape = binding;
        else if (!std::strcmp(argv[3], "noteout"))
            shape = noteout;
        else if (!std::strcmp(argv[3], "sendbytes"))
            shape = sendbytes;
        if (!shape)
            return 2;
        for (int i = 0; i < n; ++i)
            shape(r);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
