// One synthesizer voice block with four lanes sounding (saw and quadratic
// sine, noise on, filter through, default modulation) at 48 kHz, against its
// own parts timed in the same run: the ratio counters are the figures that
// matter; the real-time factors carry no threshold.

#include "bench_timing.h"
#include "externals/devices/veltra/voice_block.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace kelmara::blocks::veltra;

// Measures a four-lane voice block in batches of 4096 samples against three yardsticks: a lone
// filter, a direct call to one tick specialisation, and the inactive tick. Each benchmark
// alternates its two loops within one iteration and adds up their times separately, so slow drift
// of the machine touches both sides of the ratio alike. Outputs are summed into a sink that is
// marked as used, which keeps the compiler from removing the work.
constexpr int blockLength = 4096;
constexpr float kRate = 48000.0f;

using bench_timing::seconds;

// The block is built from state and declared after it, so it is destroyed first and state outlives
// it.
struct Voices {
    State state{kRate};
    std::unique_ptr<VeltraVoiceBlock> block;

    // Order matters: the parameters are in state before the block is constructed from it, and init
    // and wakeup run before any gate. No gate is ever released, so the notes stay held throughout
    // the timing.
    Voices()
    {
        state.oscillator2.setType(OscillatorTypes::QuadraticSine);
        state.mixer.setOscillator1Gain(0.5f);
        state.mixer.setOscillator2Gain(0.5f);
        state.mixer.setNoiseGain(0.2f);
        state.envelope1.setAttackTime(0.005f);
        state.envelope1.setDecayTime(0.5f);
        state.envelope1.setSustainLevel(0.7f);
        state.envelope1.setReleaseTime(0.3f);
        state.filter.setLpFrequency(2000.0f);
        state.filter.setLpResonance(0.4f);
        block = std::make_unique<VeltraVoiceBlock>(state);
        block->init();
        block->wakeup();
        const int notes[] = {48, 55, 60, 64};
        // One note per lane, with the lane number also passed as the last field of the note data,
        // so the four values are distinct; lane 2 gets note 60.
        for (unsigned long lane = 0; lane < 4; ++lane)
            block->processGateOn(lane, kelmara::blocks::NoteData{notes[lane], 0.8f, lane});
    }
};

// What the filter sees: the through-filter sum, clamped and scaled as the tick does.
std::vector<Vec4> filterInputs()
{
    // Computed ahead of time so that the sines are not charged to the filter. Each lane has its
    // own frequency: 130, 190, 250 and 310 Hz.
    std::vector<Vec4> x;
    for (int i = 0; i < blockLength; ++i) {
        const float t = float(i) / kRate;
        Vec4 v;
        for (int l = 0; l < 4; ++l)
            v.loadAtIndex(0.5f * std::sin(6.2831853f * (130.0f + 60.0f * l) * t), l);
        // At amplitude 0.5 the clamp leaves the values alone, and the scaling brings them within
        // 0.125 either side of zero.
        x.push_back(clamp4(v, Vec4(-1.6f), Vec4(0.8f)) * 0.25f);
    }
    return x;
}

void BM_voice_tick_against_its_filter_step(benchmark::State &state)
{
    Voices voices;
    VeltraFilter<true> filter(kRate);
    // Same cutoff and resonance as Voices sets; change them together.
    filter.cutoff = 2000.0f;
    filter.resonance = 0.4f;
    const auto inputs = filterInputs();
    double tick = 0, step = 0;
    Vec4 sink{};
    for (auto _ : state) {
        tick += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += voices.block->tick();
        });
        step += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += filter.tick(inputs[std::size_t(i)]);
        });
        benchmark::DoNotOptimize(sink);
    }
    // For example, one iteration with 4.096 ms in tick gives 1000 ns per sample. Its 4096 samples
    // are 85.3 ms of sound, so the block factor is about 20.8 and the voice factor, counting four
    // voices, about 83.3.
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = tick / step;
    state.counters["tick_ns_per_sample"] = tick / samples * 1e9;
    state.counters["filter_ns_per_sample"] = step / samples * 1e9;
    state.counters["realtime_factor_block"] = samples / kRate / tick;
    state.counters["realtime_factor_voice"] = 4 * samples / kRate / tick;
}
BENCHMARK(BM_voice_tick_against_its_filter_step)->Unit(benchmark::kMicrosecond);

void BM_switcher_against_direct_call(benchmark::State &state)
{
    // Two separately built but equal sets, so neither loop advances the other's oscillators and
    // envelopes.
    Voices switched, direct;
    double through = 0, called = 0;
    Vec4 sink{};
    for (auto _ : state) {
        through += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += switched.block->tick();
        });
        called += seconds([&] {
            // The template arguments have to name the configuration that tick selects at run time.
            // Voices sets only the second oscillator's type, so the saw and the filter type rest
            // on the defaults of State.
            for (int i = 0; i < blockLength; ++i)
                sink += direct.block->tickInternal<OscillatorTypes::Saw, OscillatorTypes::QuadraticSine,
                                                   FilterTypes::SallenKey, false, false, false>();
        });
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ratio"] = through / called;
}
BENCHMARK(BM_switcher_against_direct_call)->Unit(benchmark::kMicrosecond);

void BM_inactive_against_active(benchmark::State &state)
{
    // Both sets have their notes gated on; the idle one is resting only because tickInactive is
    // called on it directly.
    Voices active, idle;
    double ticking = 0, resting = 0;
    Vec4 sink{};
    for (auto _ : state) {
        ticking += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += active.block->tick();
        });
        resting += seconds([&] {
            for (int i = 0; i < blockLength; ++i)
                sink += idle.block->tickInactive();
        });
        benchmark::DoNotOptimize(sink);
    }
    // Resting over ticking, so smaller is better: 0.1 means an inactive block costs a tenth of a
    // sounding one.
    state.counters["ratio"] = resting / ticking;
}
BENCHMARK(BM_inactive_against_active)->Unit(benchmark::kMicrosecond);

} // namespace
