// The channel EQ's stereo tick (both channels in one four-lane vector)
// against the same chain computed on one channel in plain floats, with the
// block's own coefficients, in the same run: the ratio counter is the
// figure that matters (target 1.3). The chorus, DFM and murk real-time
// factors at 48 kHz are counters of their own.

#include "bench_timing.h"
#include "externals/devices/voice/blocks/devices/pland/dfm.h"
#include "externals/devices/voice/blocks/devices/pland/murk.h"
#include "externals/dsp/blocks/channeleq/channel_eq.h"
#include "externals/dsp/blocks/chorus/chorus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using bench_timing::seconds;
using kelmara::blocks::channeleq::BandFilter;
using kelmara::blocks::channeleq::ChannelEq;
using kelmara::blocks::channeleq::Frame;

// Times a stereo equaliser against a scalar rebuild of its chain for one channel, and three other
// effects against real time. signal supplies the input for all of them. PlainChain copies its
// coefficients out of a configured ChannelEq, so it has to be built after the last setter call;
// later changes to the block do not reach it. The other benchmarks set up their effect and hand
// realtime a callable, which it runs once per sample while adding up the seconds.
constexpr int blockLength = 4800;
constexpr float rate = 48000.0f;

// Two sines, near 105 Hz and 2.4 kHz at this rate, give the filters both low and high content. The
// sum stays within 0.7 of zero.
std::vector<float> signal()
{
    std::vector<float> x(blockLength);
    for (int i = 0; i < blockLength; ++i)
        x[static_cast<size_t>(i)] = 0.5f * std::sin(0.0137f * float(i)) + 0.2f * std::sin(0.31f * float(i));
    return x;
}

// One section in scalars: the trapezoidal step and the weighted sum.
struct PlainBand {
    float s1 = 0, s2 = 0, G, k, wl, wb, wh;
    // Takes lane 0 of each coefficient vector, the lane that carries the first channel in the
    // stereo tick.
    explicit PlainBand(const BandFilter &b) : G(b.G[0]), k(b.k[0]), wl(b.low[0]), wb(b.band[0]), wh(b.high[0]) {}
    float tick(float x) noexcept
    {
        // G holds twice the g of the equations. With G = 0.2 and k = 1, g is 0.1 and h is 0.1 /
        // 1.11, about 0.0901.
        const float g = 0.5f * G;
        const float h = g / (1.0f + g * (g + k));
        // q1 and q2 are the half steps of the two integrators, solved in closed form so that the
        // feedback needs no sample of delay. From rest, with the numbers above and x = 1, q1 is
        // 0.0901 and q2 is 0.009.
        const float q1 = (x - s2 - (g + k) * s1) * h;
        const float q2 = (g * (x - s2) + s1) * h;
        const float bp = s1 + q1, lp = s2 + q2;
        // bp and lp need the old states, so the states move only after them, by the full step of
        // twice q.
        s1 += 2.0f * q1;
        s2 += 2.0f * q2;
        // The three outputs satisfy hp + k * bp + lp = x, so the highpass follows by subtraction:
        // 1 - 0.0901 - 0.009, about 0.901.
        const float hp = x - (k * bp + lp);
        return (bp * wb + lp * wl) + hp * wh;
    }
};

struct PlainChain {
    float b0, b1, a1, state = 0, gain;
    PlainBand low, mid, high, lowpass;
    // b1 is the negative of b0, so a constant input cancels in the highpass. The lowpass starts
    // from a default BandFilter and has all the values tick uses overwritten in the body.
    explicit PlainChain(const ChannelEq &eq)
        : b0(eq.highpassB0()), b1(-eq.highpassB0()), a1(eq.highpassA1()), gain(eq.outputGain()), low(eq.lowShelf()),
          mid(eq.midPeak()), high(eq.highShelf()), lowpass(BandFilter{})
    {
        lowpass.G = eq.lowpass().G[0];
        lowpass.k = 1.4925373f;
        // With these weights the section returns its lp output alone.
        lowpass.wl = 1.0f;
        lowpass.wb = lowpass.wh = 0.0f;
    }
    float tick(float x) noexcept
    {
        // First-order highpass with a single state: state carries what the previous input and
        // output add to this sample, so it has to be renewed after y is known.
        const float y = b0 * x + state;
        state = b1 * x - a1 * y;
        // Reads from the inside out: low shelf, mid peak, high shelf, lowpass, then the output
        // gain.
        return lowpass.tick(high.tick(mid.tick(low.tick(y)))) * gain;
    }
};

void BM_channel_eq_stereo_against_one_plain_channel(benchmark::State &state)
{
    const std::vector<float> in = signal();
    ChannelEq eq(rate);
    eq.setHighpass(true);
    eq.setLowGain(6.0);
    eq.setMidGain(-4.0);
    eq.setMidFrequency(900.0f);
    eq.setHighGain(-5.0f);
    eq.setGain(2.0f);
    PlainChain plain(eq);
    double block = 0, reference = 0;
    Frame sink(0.0f);
    float plainSink = 0;
    for (auto _ : state) {
        block += seconds([&] {
            // The two channels sit in lanes 0 and 1, and the other two lanes are fed zeros.
            for (const float x : in)
                sink = sink + eq.tick(Frame(x, -x, 0.0f, 0.0f));
        });
        reference += seconds([&] {
            for (const float x : in)
                plainSink += plain.tick(x);
        });
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(plainSink);
    const double samples = double(state.iterations()) * blockLength;
    // The block's time covers two channels and the plain time one. A ratio of 1 means the second
    // channel costs nothing extra; 2 means the vector gains nothing over two plain passes.
    state.counters["ratio"] = block / reference;
    state.counters["block_ns_per_frame"] = block / samples * 1e9;
    state.counters["plain_ns_per_sample"] = reference / samples * 1e9;
}

// Frames per second over real time at 48 kHz.
template <typename Tick> void realtime(benchmark::State &state, Tick &&tick)
{
    const std::vector<float> in = signal();
    double elapsed = 0;
    for (auto _ : state)
        elapsed += seconds([&] {
            for (const float x : in)
                tick(x);
        });
    // Seconds of audio divided by seconds of computing: 100 iterations are 480,000 samples or 10
    // s, so 0.05 s of work gives a factor of 200.
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / rate / elapsed;
}

void BM_chorus_classic(benchmark::State &state)
{
    kelmara::blocks::chorus::Chorus c(rate);
    c.setMode(kelmara::blocks::chorus::ChorusModes::Classic);
    for (size_t i = 0; i < 3; ++i)
        c.modulator(i).setFrequency(0.9f);
    c.setAmount(0.5f);
    c.setFeedback(0.3f);
    c.setWidth(0.5f);
    c.setWarmth(0.4f);
    c.setDryWet(0.7f);
    kelmara::dsp::StereoPair<float> sink{};
    // The right input is the left inverted, so the chorus gets a pure side signal. Adding to sink
    // keeps the output in use.
    realtime(state, [&](float x) { sink += c.tick({x, -x}); });
    benchmark::DoNotOptimize(sink);
}

void BM_dfm(benchmark::State &state)
{
    kelmara::blocks::pland::PlandDfm d(rate);
    d.setFrequency(1200.0f);
    d.setResonance(0.7f);
    d.setPregain(0.4f);
    float sink = 0;
    realtime(state, [&](float x) { sink += d.tick(x); });
    benchmark::DoNotOptimize(sink);
}

void BM_murk(benchmark::State &state)
{
    kelmara::blocks::pland::Murk m(rate);
    m.setFrequency(1500.0f);
    m.setResonance(0.6f);
    m.setDrive(0.5f);
    float sink = 0;
    realtime(state, [&](float x) { sink += m.tick(x); });
    benchmark::DoNotOptimize(sink);
}

BENCHMARK(BM_channel_eq_stereo_against_one_plain_channel);
BENCHMARK(BM_chorus_classic);
BENCHMARK(BM_dfm);
BENCHMARK(BM_murk);

} // namespace
