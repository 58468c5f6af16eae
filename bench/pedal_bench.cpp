// The fuzz circuit against a plain loop doing, per sample, as many Newton
// steps as the circuit took there, each four fast exponentials and one 4 by
// 4 Cramer solve on two-lane doubles; timed in the same run, so the ratio
// counters are the figures that matter. The steps per sample are reported.

#include "bench_timing.h"
#include "externals/devices/pedal/blocks/devices/pedal/pedal.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::pedal;
using kelmara::dsp::Matrix;

constexpr int blockLength = 4800;
constexpr double rate = 48000.0;

using bench_timing::seconds;

// A steady 1 kHz sine (the fuzz at its last gain), both channels.
std::vector<Sample> sine()
{
    std::vector<Sample> in(blockLength);
    for (int i = 0; i < blockLength; ++i) {
        const double x = 0.3 * std::sin(2 * 3.141592653589793 * 1000.0 * i / rate);
        in[static_cast<std::size_t>(i)] = Sample(x, -x);
    }
    return in;
}

// What one Newton step of the fuzz costs at least: four exponentials, the
// Jacobian and residual filled from them, one solve.
Sample plainStep(const std::array<Sample, 4> &j) noexcept
{
    std::array<Sample, 4> e;
    for (std::size_t k = 0; k < 4; ++k)
        e[k] = fexp(j[k] / 0.026);
    Matrix<Sample, 4, 4> a{{e[0], e[1], Sample(1e-4), Sample(1e-5), e[0], e[1], Sample(1e-5), Sample(1e-4),
                            Sample(1e-4), Sample(1e-5), e[2], e[3], Sample(1e-5), Sample(1e-4), e[2], e[3]}};
    const auto d = kelmara::dsp::solve(a, Matrix<Sample, 4, 1>{{e[0] - 1.0, e[1] - 1.0, e[2] - 1.0, e[3] - 1.0}});
    return d(0, 0) + d(1, 0) + d(2, 0) + d(3, 0);
}

template <typename Tick> void compare(benchmark::State &state, Tick tick, const std::vector<int> &steps)
{
    const std::vector<Sample> in = sine();
    double block = 0, plain = 0;
    Sample sink(0.0);
    std::array<Sample, 4> j{Sample(0.6), Sample(-0.7), Sample(0.6), Sample(-1.5)};
    for (auto _ : state) {
        block += seconds([&] {
            for (const Sample &x : in)
                sink += tick(x);
        });
        plain += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                // Each step's result feeds the next, as the iterates do.
                for (int s = 0; s < steps[static_cast<std::size_t>(i)]; ++s) {
                    auto &k = j[static_cast<std::size_t>(s & 3)];
                    k = kelmara::dsp::min(k - plainStep(j) * 1e-9, Sample(0.7));
                }
                sink += in[static_cast<std::size_t>(i)] + j[0];
            }
        });
    }
    benchmark::DoNotOptimize(sink);
    long total = 0;
    for (int s : steps)
        total += s;
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = block / plain;
    state.counters["block_ns_per_sample"] = block / samples * 1e9;
    state.counters["plain_ns_per_sample"] = plain / samples * 1e9;
    state.counters["steps_per_sample"] = double(total) / blockLength;
}

// The steps the settled fuzz takes on each sample of the sine.
std::vector<int> countSteps(PedalFuzz z)
{
    const std::vector<Sample> in = sine();
    std::vector<int> steps;
    for (const Sample &x : in) {
        z.tick(x);
        steps.push_back(z.steps);
    }
    return steps;
}

void BM_fuzz_circuit_1k_sine(benchmark::State &state)
{
    PedalFuzz z;
    z.setSampleRate(rate);
    z.pot = 0.99;
    z.bias();
    for (const Sample &x : sine())
        z.tick(x);
    const std::vector<int> steps = countSteps(z);
    compare(state, [&z](const Sample &x) { return z.tick(x); }, steps);
}
BENCHMARK(BM_fuzz_circuit_1k_sine);

// The whole pedal with the fuzz selected: filters and tone stack on top.
void BM_fuzz_pedal_1k_sine(benchmark::State &state)
{
    Pedal p(static_cast<float>(rate));
    p.setType(2);
    p.setGain(1.0f);
    for (const Sample &x : sine())
        p.tickInternal(x);
    std::vector<int> steps;
    for (const Sample &x : sine()) {
        p.tickInternal(x);
        steps.push_back(p.fuzz().steps);
    }
    compare(state, [&p](const Sample &x) { return p.tickInternal(x); }, steps);
}
BENCHMARK(BM_fuzz_pedal_1k_sine);

} // namespace
