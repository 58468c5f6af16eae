// The three bytes of a note-on assembled by "jmidifile", beside one
// MidiMessageSequence::addEvent of the same message.
//   jmidifile_bench [benchmark options]   the timings
//   jmidifile_bench --count N bytes|juce  N note-ons and nothing else, for
//                                         bench/count-instructions
#include "app/midifile/jmidifile.h"

#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>
#include <cstring>

namespace {

// Both lists are emptied as often, so that neither grows without end.
constexpr int kClearEvery = 4096;

void note_on_bytes(t_jmidifile *x, int i)
{
    const double ms = i;
    const t_jmidifile_byte bytes[3] = {{ms, 0x90}, {ms, 0x3C}, {ms, 0x64}};
    for (const t_jmidifile_byte &b : bytes)
        jmidifile_addbyte(x, &b);
    if ((i & (kClearEvery - 1)) == kClearEvery - 1)
        jmidifile_clear(x);
}

void note_on_event(juce::MidiMessageSequence &sequence, int i)
{
    sequence.addEvent(juce::MidiMessage(0x90, 0x3C, 0x64), i / 1000.0);
    if ((i & (kClearEvery - 1)) == kClearEvery - 1)
        sequence.clear();
}

t_jmidifile *make()
{
    return static_cast<t_jmidifile *>(object_new(gensym("nobox"), gensym("jmidifile")));
}

void BM_addbyte_note_on(benchmark::State &state)
{
    t_jmidifile *x = make();
    int i = 0;
    for (auto _ : state)
        note_on_bytes(x, i++);
    object_free(x);
}
BENCHMARK(BM_addbyte_note_on);

void BM_sequence_add_event(benchmark::State &state)
{
    juce::MidiMessageSequence sequence;
    int i = 0;
    for (auto _ : state)
        note_on_event(sequence, i++);
}
BENCHMARK(BM_sequence_add_event);

}

int main(int argc, char **argv)
{
    zov_core_init(0x06);
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
        const int n = std::atoi(argv[2]);
        if (std::strcmp(argv[3], "bytes") == 0) {
            t_jmidifile *x = make();
            for (int i = 0; i < n; ++i)
                note_on_bytes(x, i);
            object_free(x);
        } else {
            juce::MidiMessageSequence sequence;
            for (int i = 0; i < n; ++i)
                note_on_event(sequence, i);
        }
        zov_core_deinit();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zov_core_deinit();
    return 0;
}
