// The delay block's default routine (cubic reads through the tape model,
// band-pass on, stereo, no modulation) against a plain loop over contiguous
// arrays doing per sample the same arithmetic: one follower step, one speed
// write and window slide, two cubic reads, the two-stage band-pass per
// channel, the blend and the mix; eco (linear reads, two one-poles) against
// the same loop with those. Both run in the same run: the ratio counters are
// the figures that matter. Selecting a routine is a counter of its own.

#include "bench_timing.h"
#include "externals/dsp/blocks/delay/delay.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace kelmara::blocks::delay;
using bench_timing::seconds;

constexpr int blockLength = 4800;
constexpr float rate = 48000.0f;
constexpr std::size_t lineSize = 6000 * 4;

// One block of 4,800 samples, a tenth of a second at 48,000 per second. The right channel is the
// left one inverted and scaled by 0.7, so the two channels carry different values.
std::vector<Pair> signal()
{
    std::vector<Pair> in(blockLength);
    for (int i = 0; i < blockLength; ++i) {
        const float x = 0.3f * std::sin(0.031f * float(i));
        in[static_cast<std::size_t>(i)] = {x, -0.7f * x};
    }
    return in;
}

// Two second-order filters in series: the first yields a low-pass lp from coefficient gh, the
// second takes lp and keeps its high-pass part with gl. s[0] and s[1] belong to the first, s[2]
// and s[3] to the second. The states are updated only after the outputs that need their old values
// are computed, so the order of lines matters.
float bandPass(float x, float gl, float gh, float *s) noexcept
{
    // The square root of two, the damping of a Butterworth response.
    constexpr float k = 1.41421354f;
    const float a = gh / (1.0f + gh * (gh + k));
    const float u = a * (x - s[1] - (gh + k) * s[0]);
    const float v = a * (gh * (x - s[1]) + s[0]);
    const float lp = s[1] + v;
    s[0] += 2.0f * u;
    s[1] += 2.0f * v;
    const float b = gl / (1.0f + gl * (gl + k));
    const float u2 = b * (lp - s[3] - (gl + k) * s[2]);
    const float v2 = b * (gl * (lp - s[3]) + s[2]);
    const float y = lp - k * (u2 + s[2]) - (v2 + s[3]);
    s[2] += 2.0f * u2;
    s[3] += 2.0f * v2;
    return y;
}

// Each line is a ring whose head moves backwards, so a growing offset from head means an older
// sample. The speeds ring shares that head and is used only by the cubic variant.
template <bool Eco> struct PlainLoop {
    std::array<std::vector<float>, 2> line{std::vector<float>(lineSize), std::vector<float>(lineSize)};
    std::array<std::vector<std::int64_t>, 2> speeds{std::vector<std::int64_t>(lineSize),
                                                    std::vector<std::int64_t>(lineSize)};
    // The followers start on their target of 5,999, so no glide is under way and the delay stays
    // settled, like a block without modulation.
    std::array<float, 2> stage1{5999.0f, 5999.0f}, stage2{5999.0f, 5999.0f};
    std::array<std::int64_t, 2> sum{};
    std::array<std::array<float, 4>, 2> state{};
    std::size_t head = 0, window = 5999;
    // 3.912023 is the natural logarithm of 50: after 0.4 s, or 19,200 samples, a fiftieth of a
    // step remains, so the follower has gone 98% of the way.
    float alpha = 1.0f - std::exp(-3.912023f / (0.4f * rate)), gl = 0.03f, gh = 0.5f, feedback = 0.5f;

    // Splits p into a whole offset i and a fraction f, then interpolates between offsets i and i +
    // 1. The cubic case also reads i - 1, so p must be at least 1 there; the unsigned offset would
    // wrap below that.
    float read(const std::vector<float> &l, double p) const noexcept
    {
        const auto i = static_cast<std::size_t>(p);
        const auto f = static_cast<float>(p - double(i));
        const auto at = [&](std::size_t k) { return l[(head + k) % lineSize]; };
        if constexpr (Eco) {
            const float a = at(i), b = at(i + 1);
            return a + f * (b - a);
        } else {
            const float ym1 = at(i - 1), y0 = at(i), y1 = at(i + 1), y2 = at(i + 2);
            const float c1 = 0.5f * (y1 - ym1), c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1), c2 = ym1 - y0 + c1 - c3;
            return ((c3 * f + c2) * f + c1) * f + y0;
        }
    }

    Pair tick(const Pair &x) noexcept
    {
        const float in[2] = {x.left, x.right};
        float d[2];
        for (int c = 0; c < 2; ++c) {
            double p;
            stage1[c] = stage1[c] * (1.0f - alpha) + alpha * 5999.0f;
            if constexpr (Eco) {
                stage2[c] = stage2[c] * (1.0f - alpha) + alpha * stage1[c];
                p = stage2[c];
            } else {
                // The speed is the reciprocal of the delay in units of 2^-32, for a delay of 5,999
                // about 715,947. Integers let the running sum add and later subtract exactly the
                // same amounts, so it gathers no rounding error.
                const auto e = static_cast<std::int64_t>(1.0f / stage1[c] * 4294967296.0f);
                speeds[c][head] = e;
                // Adds the newest speed and drops the one written 5,999 ticks ago, so the sum
                // covers the last 5,999 entries without a loop. The new entry must be stored
                // before this line.
                sum[c] += e - speeds[c][(head + window) % lineSize];
                // Solves for where the summed speeds reach one full turn of 2^32. With a full
                // window the sum is about 4,294,966,053 and p comes to about 5,999. On the first
                // tick the sum is a single entry and p is near 11,997, still well inside the
                // 24,000-sample ring.
                p = double(float(std::int64_t(4294967296) + e / 2 - sum[c]) / float(e) + float(window) - 1.5f) + 1.0;
            }
            d[c] = read(line[c], p);
        }
        // Steps back with a wrap from 0 to 23,999. Both channels have been read by now, so offset
        // 0 was the previous sample and an offset of 5,999 meant a delay of 6,000 samples.
        head = (head == 0 ? lineSize : head) - 1;
        for (int c = 0; c < 2; ++c)
            line[c][head] = bandPass(in[c] + feedback * d[c], gl, gh, state[c].data());
        return {0.5f * x.left + 0.5f * d[0], 0.5f * x.right + 0.5f * d[1]};
    }
};

template <bool Eco> void compare(benchmark::State &state)
{
    const std::vector<Pair> in = signal();
    Delay block(rate);
    block.setFilterEnabled(true);
    block.setFeedbackGain(0.5f);
    block.setEcoProcessing(Eco);
    PlainLoop<Eco> plain;
    // Ten blocks are 48,000 samples, enough to fill the speed window and the delay line of the
    // plain loop before the timing starts.
    for (int k = 0; k < 10; ++k)
        for (const Pair &x : in) {
            block.tick(x);
            plain.tick(x);
        }
    double measured = 0, reference = 0;
    Pair sink{};
    for (auto _ : state) {
        // Both loops are timed within one iteration, so a change in machine speed falls on both
        // and largely cancels in the ratio.
        measured += seconds([&] {
            for (const Pair &x : in)
                sink += block.tick(x);
        });
        reference += seconds([&] {
            for (const Pair &x : in)
                sink += plain.tick(x);
        });
    }
    // Both loops add into sink; using it here keeps the compiler from dropping their work.
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = measured / reference;
    state.counters["block_ns_per_sample"] = measured / samples * 1e9;
    state.counters["plain_ns_per_sample"] = reference / samples * 1e9;
}

void BM_delay_default(benchmark::State &state) { compare<false>(state); }
void BM_delay_eco(benchmark::State &state) { compare<true>(state); }

// A setting change: one index computed and one routine stored.
void BM_delay_routine_selection(benchmark::State &state)
{
    Delay block(rate);
    bool on = false;
    double elapsed = 0;
    constexpr int changes = 10000;
    for (auto _ : state)
        elapsed += seconds([&] {
            // The flag flips before each call, so no call repeats the setting already in force.
            // Timing 10,000 calls together spreads the cost of reading the clock.
            for (int i = 0; i < changes; ++i)
                block.setPingPongEnabled(on = !on);
        });
    benchmark::DoNotOptimize(block.routineIndex());
    state.counters["selection_ns"] = elapsed / (double(state.iterations()) * changes) * 1e9;
}

BENCHMARK(BM_delay_default);
BENCHMARK(BM_delay_routine_selection);
BENCHMARK(BM_delay_eco);

} // namespace
