// A hosted plug-in's block: "perform" through the wrapper (the test VST3
// gain, stereo, 256 frames, MIDI rings given but empty) beside the same
// instance's processBlock on the same buffers alone.
//   plugin_bench [benchmark options]          the timings
//   plugin_bench --count N perform|process    N blocks of one shape, for
//                                             callgrind
#include "audio/plugins/jpluginwrapper.h"
#include "audio/plugins/jpluginwrapper_record.h"
#include "audio/plugins/plugin_perform.h"

#include "zov/kernel.h"
#include "zov/lockfreequeue.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int k_frames = 256;

struct rig {
    t_jpluginwrapper *wrapper = nullptr;
    std::vector<float> left = std::vector<float>(k_frames, 0.5f), right = std::vector<float>(k_frames, 0.5f);
    float *channels[2] = {left.data(), right.data()};
    t_lockfreequeue *in = lockfreequeue_new(64, 8);
    t_lockfreequeue *sysex = lockfreequeue_new(8, 256);
    t_lockfreequeue *out = lockfreequeue_new(64, 8);
    juce::MidiBuffer midi;
};

rig &setup()
{
    static rig r;
    static const bool made = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        juce::MessageManager::getInstance();
        jpluginwrapper_initclass();
        r.wrapper = static_cast<t_jpluginwrapper *>(
            object_new(gensym("nobox"), gensym("jpluginwrapper"), gensym("VST3"),
                       const_cast<char *>("zovtestgain.vst3"), nullptr, nullptr,
                       const_cast<char *>(ZOV_BENCH_VST3), nullptr));
        if (!r.wrapper) {
            std::fprintf(stderr, "plugin_bench: %s does not load\n", ZOV_BENCH_VST3);
            std::exit(1);
        }
        jpluginwrapper_prepare(r.wrapper, 44100, k_frames, 0);
        return true;
    }();
    (void)made;
    return r;
}

void perform(rig &r)
{
    jpluginwrapper_perform(r.wrapper, r.channels, 2, k_frames, r.in, r.sysex, r.out);
}

// What perform cannot do without: the buffer over the same channels, an
// empty MIDI buffer and the instance's block.
void process(rig &r)
{
    juce::AudioBuffer<float> buffer(r.channels, 2, k_frames);
    r.midi.clear();
    jpluginwrapper_instance(r.wrapper)->processBlock(buffer, r.midi);
}

void BM_perform(benchmark::State &state)
{
    rig &r = setup();
    for (auto _ : state)
        perform(r);
}
BENCHMARK(BM_perform);

void BM_processblock(benchmark::State &state)
{
    rig &r = setup();
    for (auto _ : state)
        process(r);
}
BENCHMARK(BM_processblock);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
        const int n = std::atoi(argv[2]);
        rig &r = setup();
        void (*shape)(rig &) = nullptr;
        if (!std::strcmp(argv[3], "perform"))
            shape = perform;
        else if (!std::strcmp(argv[3], "process"))
            shape = process;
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
