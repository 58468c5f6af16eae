// The synthesizer against its voice block, timed in the same run at 48 kHz
// with 64-sample vectors: one sounding note against one voice block alone
// (target 1.5x), 32 sounding voices against one voice block alone (8.5x),
// and the device's perform with one note, parameters settled, against a
// bare loop over the same block's tick (1.05x). Wall times drift on a
// shared machine; for instructions:
//   valgrind --tool=callgrind --toggle-collect='*device_vectors*'
//     --toggle-collect='*reference_vectors*' build/opt/bench/veltra_bench
// and '*synth_samples*', '*lone_samples*' for the synthesizer's ratios.
// The real-time factors carry no threshold.
#include "bench_timing.h"
#include "externals/devices/veltra/veltra_tilde.h"

#include "zov/kernel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace kelmara::blocks::veltra;
namespace midi = kelmara::midi;

constexpr float kRate = 48000.0f;
constexpr long kVs = 64;
constexpr int kLength = 4096;

using bench_timing::seconds;

// The device's defaults where they shape the cost, long notes.
void settle(Veltra &v)
{
    v.setOscillator1Gain(0.5f);
    v.setOscillator2Gain(0.5f);
    v.setOscillator2Type(OscillatorTypes::QuadraticSine);
    v.setEnvelope1AttackTime(0.001f);
    v.setEnvelope1SustainLevel(0.7f);
    v.setFilterFrequency(20000.0f);
    v.setStereoVoiceDepth(0.0f);
    v.setUnisonVoiceDepth(0.0f);
    v.setMonoVoiceDepth(0.0f);
}

// One voice block as the synthesizer holds it, with one lane sounding.
struct LoneBlock {
    std::unique_ptr<Veltra> owner = std::make_unique<Veltra>(kRate);
    VeltraVoiceBlock &block = owner->voiceManager.voiceBlocks[0];
    LoneBlock()
    {
        settle(*owner);
        owner->onMidi(midi::NoteOn{60, 100.0f, 1000});
    }
};

__attribute__((noinline)) float synth_samples(Veltra &v, int n)
{
    float sink = 0;
    for (int i = 0; i < n; ++i)
        sink += v.tick().left;
    return sink;
}

__attribute__((noinline)) Vec4 lone_samples(VeltraVoiceBlock &b, int n)
{
    Vec4 sink{};
    for (int i = 0; i < n; ++i)
        sink += b.tick();
    return sink;
}

void BM_synthesizer_against_one_voice_block(benchmark::State &state)
{
    const int notes = static_cast<int>(state.range(0));
    auto synth = std::make_unique<Veltra>(kRate);
    settle(*synth);
    for (int n = 0; n < notes; ++n)
        synth->onMidi(midi::NoteOn{36 + n, 100.0f, 1000 + static_cast<std::uint64_t>(n)});
    LoneBlock lone;
    double whole = 0, one = 0;
    float sink = 0;
    Vec4 lanes{};
    for (auto _ : state) {
        whole += seconds([&] { sink += synth_samples(*synth, kLength); });
        one += seconds([&] { lanes += lone_samples(lone.block, kLength); });
        benchmark::DoNotOptimize(sink);
        benchmark::DoNotOptimize(lanes);
    }
    const double samples = double(state.iterations()) * kLength;
    state.counters["ratio"] = whole / one;
    state.counters["realtime_factor"] = samples / kRate / whole;
}
BENCHMARK(BM_synthesizer_against_one_voice_block)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_idle_block_against_a_sounding_one(benchmark::State &state)
{
    LoneBlock lone;
    VeltraVoiceBlock &idle = lone.owner->voiceManager.voiceBlocks[1];
    double ticking = 0, resting = 0;
    Vec4 sink{};
    for (auto _ : state) {
        ticking += seconds([&] {
            for (int i = 0; i < kLength; ++i)
                sink += lone.block.tick();
        });
        resting += seconds([&] {
            for (int i = 0; i < kLength; ++i)
                sink += idle.tickInactive();
        });
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ratio"] = resting / ticking;
}
BENCHMARK(BM_idle_block_against_a_sounding_one)->Unit(benchmark::kMicrosecond);

class bench_veltra : public veltra_tilde {
public:
    void setup()
    {
        set_signal_parameters(kRate, kVs);
        (*messages().at("dspsetup"))(orv::min::atoms{}, -1);
    }
    void byte(long b) { (*messages().at("int"))(orv::min::atoms{orv::min::make_atom(static_cast<t_atom_long>(b))}, 0); }
};

struct outputs {
    std::vector<double> left = std::vector<double>(kVs), right = std::vector<double>(kVs);
    double *outs[2] = {left.data(), right.data()};
    orv::min::audio_bundle bundle() { return {outs, 2, kVs}; }
};

bench_veltra &device()
{
    static bench_veltra *d = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return new bench_veltra;
    }();
    return *d;
}

__attribute__((noinline)) void device_vectors(bench_veltra &d, outputs &o, long n)
{
    for (long v = 0; v < n; ++v)
        d(orv::min::audio_bundle{nullptr, 0, kVs}, o.bundle());
}

__attribute__((noinline)) void reference_vectors(Veltra &b, outputs &o, long n)
{
    for (long v = 0; v < n; ++v)
        for (long i = 0; i < kVs; ++i) {
            const auto y = b.tick();
            o.left[static_cast<size_t>(i)] = static_cast<double>(y.left);
            o.right[static_cast<size_t>(i)] = static_cast<double>(y.right);
        }
}

void BM_device_perform_against_its_block(benchmark::State &state)
{
    bench_veltra &d = device();
    d.setup();
    outputs o;
    for (long b : {144, 60, 100})
        d.byte(b);
    for (int v = 0; v < 100; ++v) // the defaults settle, the note sounds
        d(orv::min::audio_bundle{nullptr, 0, kVs}, o.bundle());
    double perform = 0, bare = 0;
    for (auto _ : state) {
        perform += seconds([&] { device_vectors(d, o, 64); });
        bare += seconds([&] { reference_vectors(d.block(), o, 64); });
        benchmark::DoNotOptimize(o.left.data());
    }
    state.counters["ratio"] = perform / bare;
    state.counters["realtime_factor"] = double(state.iterations()) * 64 * kVs / kRate / perform;
}
BENCHMARK(BM_device_perform_against_its_block)->Unit(benchmark::kMicrosecond);

} // namespace
