// The echo block at the object's defaults (crossfade heads, feedback 0.5,
// 0.375 s, the 2 Hz sine ticking at depth 0, all wet) against a plain loop
// over contiguous arrays doing per sample the same arithmetic: one
// modulation step, the two crossfade slots' speed writes and window slides,
// four cubic reads, the clipper on two channels, the feedback, width and
// output mixes; then with the reverb at 0.5 after the loop against the same
// loop plus the float plate's tick. Both run in the same run: the ratio
// counters are the figures that matter.

#include "bench_timing.h"
#include "externals/dsp/blocks/echo/echo.h"
#include "externals/dsp/fast_math.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

namespace ech = kelmara::blocks::echo;
using ech::Pair;
using bench_timing::seconds;

// Runs one precomputed stereo block through the library's echo and through a scalar equivalent
// written out by hand, timing each apart within every benchmark iteration. compare sets both up,
// runs them untimed until the delay lines hold signal, then adds up the seconds of each side and
// reports the ratio. PlainLoop keeps its state in flat arrays filled backwards from head, so an
// offset from head is an age in samples. Its constants repeat the settings compare gives the
// block, so the two must be changed together.
constexpr int blockLength = 4800;
constexpr float rate = 48000.0f;
constexpr std::size_t lineSize = 18000 * 2;
// 0.375 s at 48,000 samples a second is 18,000. The line is twice as long because reads start far
// beyond this while the speed history is still filling.
constexpr std::size_t delaySamples = 18000;

// The right channel is the left inverted and scaled by 0.7, so neither mid nor side is silent in
// the width and reverb mixes.
std::vector<Pair> signal()
{
    std::vector<Pair> in(blockLength);
    for (int i = 0; i < blockLength; ++i) {
        const float x = 0.3f * std::sin(0.031f * float(i));
        in[static_cast<std::size_t>(i)] = {x, -0.7f * x};
    }
    return in;
}

// Subtracting k, the curve's value at the bias, makes zero in give zero out. 1.8914318 is the
// reciprocal of 0.5287, so small inputs keep nearly their own level.
float clip(float x) noexcept
{
    static const float k = kelmara::dsp::fastTanh(kelmara::dsp::fastTanh(0.0025f));
    const float v = (kelmara::dsp::fastTanh(kelmara::dsp::fastTanh(0.5287f * x + 0.0025f)) - k) * 1.8914318f;
    const float l = std::fabs(x);
    // Holds the result within the input's magnitude: for x = 0.1 it stays between -0.1 and 0.1
    // whatever the approximation returns.
    return v > l ? l : (v < -l ? -l : v);
}

template <bool Reverb> struct PlainLoop {
    std::array<std::vector<float>, 2> line{std::vector<float>(lineSize), std::vector<float>(lineSize)};
    // Slot s, channel c: speeds[2 s + c].
    std::array<std::vector<std::int64_t>, 4> speeds{std::vector<std::int64_t>(lineSize),
                                                    std::vector<std::int64_t>(lineSize),
                                                    std::vector<std::int64_t>(lineSize),
                                                    std::vector<std::int64_t>(lineSize)};
    // Per slot and channel, the total of the latest window speeds in 32.32 fixed point. Integers
    // make each add and subtract exact, so the total cannot drift however long the loop runs.
    std::array<std::int64_t, 4> sum{};
    std::size_t head = 0, window = delaySamples;
    float phase = 0, increment = 2.0f / rate, offset = 0.25f, depth = 0, weight = 0.5f;
    std::array<float, 2> envelope{}, output{};
    float attack = 0.0026f, release = 0.0001f, smoothing = 0.0039f, feedback = 0.5f, width = 1;
    ech::Echo::Reverb plate{rate};

    // One conditional subtraction, as the library's lines wrap.
    static std::size_t wrap(std::size_t i) noexcept { return i >= lineSize ? i - lineSize : i; }

    // Folds the phase into a triangle so that sineApprox only sees arguments from -pi/2 to pi/2.
    // Phase 0 gives g = 1 and argument 0; 0.25 gives g = 0 and pi/2; 0.75 gives g = 2 and -pi/2.
    float wave(float p) const noexcept
    {
        const float g = std::fabs(2.0f - std::fabs(4.0f * p - 3.0f));
        return kelmara::dsp::sineApprox(1.5707964f - g * 1.5707964f);
    }

    // Interpolates at p samples behind head from the four neighbours. p must be at least 1, since
    // i - 1 is unsigned, and i + 2 at most lineSize, since wrap subtracts only once.
    float read(const std::vector<float> &l, double p) const noexcept
    {
        const auto i = static_cast<std::size_t>(p);
        const auto f = static_cast<float>(p - double(i));
        const auto at = [&](std::size_t k) { return l[wrap(head + k)]; };
        return kelmara::dsp::hermiteCubic(at(i - 1), at(i), at(i + 1), at(i + 2), f);
    }

    Pair tick(const Pair &x) noexcept
    {
        const float p = phase;
        phase = p + increment >= 1.0f ? p + increment - 1.0f : p + increment;
        // The second channel's phase is taken from p, before the advance, a quarter cycle ahead: p
        // = 0.9 gives 1.15, wrapped to 0.15.
        const float q = p + offset >= 1.0f ? p + offset - 1.0f : p + offset;
        const float lfo[2] = {wave(p), wave(q)};
        const float in[2] = {x.left, x.right};
        float d[2];
        for (int c = 0; c < 2; ++c) {
            const float a = std::fabs(in[c]);
            envelope[c] += (a - envelope[c]) * (a <= envelope[c] ? release : attack);
            output[c] += (lfo[c] - output[c]) * smoothing;
            const auto speed = static_cast<std::int64_t>(kelmara::dsp::fastExp2(depth * output[c]) * 4294967296.0f);
            double r[2];
            for (int s = 0; s < 2; ++s) {
                std::vector<std::int64_t> &h = speeds[2 * s + c];
                h[head] = speed;
                // The new speed enters the total and the one stored window ticks ago leaves it.
                // The history starts as zeros, so nothing is taken away during the first 18,000
                // ticks.
                sum[2 * s + c] += speed - h[wrap(head + window)];
                const std::int64_t target = std::int64_t(delaySamples) * 4294967296LL + speed / 2;
                // Turns the part of the target not yet covered into samples at the current speed.
                // At speed 1 with a full history this is 17998.5 + 0.5 = 17999; on the first tick
                // it is 17998.5 + 17999.5 = 35998, whose last neighbour is exactly lineSize.
                r[s] = double(float(window) - 1.5f + float(target - sum[2 * s + c]) / float(speed));
            }
            const float r0 = read(line[c], r[0]), r1 = read(line[c], r[1]);
            d[c] = clip(r0 + weight * (r1 - r0));
        }
        // Head moves only after both channels have read, and the new samples go in at the new
        // head. A sample is thus at offset 0 on the next tick, and offset 17999 is a delay of
        // 18,000 ticks.
        head = (head == 0 ? lineSize : head) - 1;
        for (int c = 0; c < 2; ++c)
            line[c][head] = in[c] + feedback * d[c];
        Pair o{d[0], d[1]};
        if constexpr (Reverb) {
            const float m = (o.left + o.right) * 0.5f, s = (o.left - o.right) * 0.35355338f;
            const auto y = plate.tick({m + s, m - s});
            o += Pair(0.5f) * Pair{y.left.left, y.right.right};
        }
        const float m = (o.left + o.right) * 0.5f, side = (o.left - o.right) * 0.5f * width;
        return Pair{m + side, m - side} * Pair(1.0f) + x * Pair(0.0f);
    }
};

template <bool Reverb> void compare(benchmark::State &state)
{
    const std::vector<Pair> in = signal();
    ech::Echo block(rate);
    // The object's defaults.
    block.setDryWet(1.0);
    block.setRepitch(false);
    block.setDelayTimes(0.375f, 0.375f);
    block.modulation.setFrequency(2.0f);
    block.setModulationPhase(90.0f);
    block.reverbAmount = Reverb ? 0.5f : 0.0f;
    block.delayLine.resetModulation();
    PlainLoop<Reverb> plain;
    // Ten passes are 48,000 samples, well past the 18,000 of the delay, so the timed part starts
    // with filled lines and feedback running.
    for (int k = 0; k < 10; ++k)
        for (const Pair &x : in) {
            block.tick(x);
            plain.tick(x);
        }
    double measured = 0, reference = 0;
    Pair sink{};
    for (auto _ : state) {
        // Both sides are timed in turn within one iteration, so a change in the machine's speed
        // during the run falls on both.
        measured += seconds([&] {
            for (const Pair &x : in)
                sink += block.tick(x);
        });
        reference += seconds([&] {
            for (const Pair &x : in)
                sink += plain.tick(x);
        });
    }
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = measured / reference;
    state.counters["block_ns_per_sample"] = measured / samples * 1e9;
    state.counters["plain_ns_per_sample"] = reference / samples * 1e9;
}

void BM_echo_defaults(benchmark::State &state) { compare<false>(state); }
void BM_echo_reverb(benchmark::State &state) { compare<true>(state); }

} // namespace

BENCHMARK(BM_echo_defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_echo_reverb)->Unit(benchmark::kMillisecond);
