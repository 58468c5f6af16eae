// The modulation block's tick against a plain loop doing the same work
// without virtual calls (the phase step, one basic-shapes evaluation and
// two attenuverter steps), and the modal bank's tick against a plain loop
// of 32 trapezoidal band-pass steps on eight four-lane vectors with the
// same coefficient update every 32 samples, each in the same run: the
// "ratio" counters are the figures that matter (targets 1.5 and 1.3).

#include "bench_timing.h"
#include "externals/devices/modulators/blocks/pland/modal_resonator.h"
#include "externals/devices/modulators/blocks/pland/modulation_block.h"
#include "externals/dsp/fast_math.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using bench_timing::seconds;
using namespace kelmara::blocks::pland;

// A tenth of a second at 48 kHz. Timing a whole block at once keeps the cost of reading the clock
// small beside the 4,800 ticks.
constexpr int blockLength = 4800;

void BM_modulation_block_tick_against_plain_loop(benchmark::State &state)
{
    ModulationBlock block(48000.0f);
    block.setGenerator(ModGeneratorType::BasicShapes);
    block.setFrequency(3.0f);
    block.setMacro1(0.2f);
    block.setMacro2(0.3f);
    block.setTransformerType(0, ModTransformerType::Attenuverter);
    block.setTransformerType(1, ModTransformerType::Attenuverter);
    block.setTransformerAmount(0, 0.1f);
    block.setTransformerAmount(1, 0.2f);

    // The plain loop has its own generator and attenuverters, set to the same values as the
    // block's, so neither side disturbs the other's state.
    BasicShapesModGenerator shapes;
    shapes.setMacro1(0.2f);
    shapes.setMacro2(0.3f);
    Attenuverter a1, a2;
    a1.setMacro(0.1f);
    a2.setMacro(0.2f);
    float phase = 0;
    const float increment = 3.0f / 48000.0f;

    double ours = 0, plain = 0;
    // Takes in every output of both loops and is handed to DoNotOptimize at the end, so that the
    // compiler cannot drop the work.
    float sink = 0;
    for (auto _ : state) {
        ours += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                const auto o = block.tick();
                sink += o.generator + o.transformed;
            }
        });
        plain += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                // The generator sees the phase as it was before the step. The increment is
                // 0.0000625, a cycle of 16,000 samples, so a single subtraction is enough to wrap
                // it.
                const float p = phase;
                phase += increment;
                if (phase >= 1.0f)
                    phase -= 1.0f;
                const float g = shapes.tick(p);
                // Each attenuverter's input is held to -1..1, the second one's too, and both get
                // the same phase as the generator.
                const float o1 = a1.tick(std::clamp(g, -1.0f, 1.0f), p);
                const float o2 = a2.tick(std::clamp(o1, -1.0f, 1.0f), p);
                sink += g + o2;
            }
        });
    }
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    // Both sides are timed in turn within each pass, so a change in the machine's speed touches
    // both and largely cancels here. Below 1 would mean the block is the faster.
    state.counters["ratio"] = ours / plain;
    state.counters["ns_per_sample"] = ours / samples * 1e9;
    state.counters["ns_per_sample_plain"] = plain / samples * 1e9;
}
BENCHMARK(BM_modulation_block_tick_against_plain_loop);

void BM_modal_bank_tick_against_plain_loop(benchmark::State &state)
{
    using Vec4 = ModalFilterBank::Vec4;
    PlandModalResonator<ResonatorModel::Plate> plate(48000.0f);
    plate.frequency = 110.0f;
    plate.modelParameter = 0.3f;
    plate.frequenciesDirty = true;
    ModalFilterBank &bank = plate.bank;
    bank.qScale = Vec4(2.0f);
    // Run once before the plain loop copies modeFrequencies, and outside the timing.
    bank.tick(1.0f);

    // The plain loop: the same frequencies, each update recomputing them all.
    std::array<Vec4, 8> f = bank.modeFrequencies, g{}, k{}, s1{}, s2{}, gain{};
    const Vec4 rate(48000.0f);
    // Starts at 1 so that the very first sample computes the coefficients, which are all zero
    // until then. After that they are renewed at samples 32, 64 and so on, 150 times a block.
    int count = 1;
    float x = 1e-3f, sink = 0;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                bank.coefficientsDirty = true; // every update recomputes
                sink += bank.tick(x);
            }
        });
        plain += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                if (--count == 0) {
                    count = 32;
                    for (std::size_t j = 0; j < 8; ++j) {
                        // A lane counts only if its frequency is above 0 and below half the rate,
                        // 24,000 Hz. The others run at 1 Hz with a gain of 0, which silences them
                        // without a branch and keeps the divisions well defined.
                        const auto valid = (f[j] > Vec4(0.0f)) & (f[j] < rate * 0.5f);
                        const Vec4 fv = kelmara::dsp::select<float, 4>(valid, f[j], Vec4(1.0f));
                        gain[j] = kelmara::dsp::select<float, 4>(valid, Vec4(0.0125f), Vec4(0.0f));
                        // The denominator works out as 2 * (0.3 * fv + 70), so it stays positive.
                        // At 100 Hz k is 1/200, or 0.005; at 1,100 Hz it is 1/800, or 0.00125.
                        k[j] = Vec4(1.0f) / (Vec4(2.0f) * (fv + Vec4(0.7f) * (Vec4(100.0f) - fv)));
                        // 6.2831855 is two pi, so prewarp is given radians per sample: 110 Hz
                        // comes to about 0.0144.
                        g[j] = kelmara::dsp::prewarp(Vec4(6.2831855f) * fv / rate);
                    }
                }
                // Adds the band-pass outputs of eight vectors of four lanes, 32 modes in all. s1
                // and s2 carry the filters' state from sample to sample and across passes.
                Vec4 sum(0.0f);
                for (std::size_t j = 0; j < 8; ++j)
                    sum = sum + gain[j] * kelmara::dsp::stateVariableTick(g[j], k[j], s1[j], s2[j], Vec4(x)).bp;
                sink += sum[0] + sum[1] + sum[2] + sum[3];
            }
        });
    }
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = ours / plain;
    state.counters["ns_per_sample"] = ours / samples * 1e9;
    state.counters["ns_per_sample_plain"] = plain / samples * 1e9;
}
BENCHMARK(BM_modal_bank_tick_against_plain_loop);

} // namespace
