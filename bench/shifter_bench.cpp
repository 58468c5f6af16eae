// The shifter block in its pitch mode against a plain scalar loop doing per
// sample, for two channels, the same work (one write, two linear reads, the
// bypass read, two window gains, the mix); in its ring-modulator mode
// against a plain loop running the same eight all-pass sections on four
// lanes, one rotation and the multiplies. Both loops run in the same run,
// so the ratio counters are the figures that matter. The frequency
// shifter's real-time factor at 48 kHz is a counter of its own.

#include "bench_timing.h"
#include "externals/dsp/blocks/shifter/shifter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace kelmara::blocks::shifter;
using bench_timing::seconds;

// Runs the shifter block over a 0.1 s stereo sine and sets its time beside that of plain structs
// doing similar arithmetic. compare sets up both, warms them with one pass and then times them
// alternately on the same input; a plain type needs only a default constructor and a tick on a
// Pair. The constants inside PlainPitch and PlainRing repeat the settings made in compare, so they
// have to change together. The frequency shifter has no plain partner and reports speed against
// real time.
constexpr int blockLength = 4800;
constexpr float rate = 48000.0f;

std::vector<Pair> stereoSine()
{
    std::vector<Pair> in(blockLength);
    for (int i = 0; i < blockLength; ++i) {
        // One period is 100 samples, 480 Hz at this rate. The block holds 48 whole periods, so
        // playing it again and again makes no jump at the seam.
        const float x = 0.5f * std::sin(2.0f * 3.14159265f * float(i % 100) / 100.0f);
        in[static_cast<std::size_t>(i)] = {x, -0.8f * x};
    }
    return in;
}

// Two channels of the two-tap shifter, written straight over plain arrays.
struct PlainPitch {
    static constexpr std::size_t size = 16802, half = 1920;
    // The window in samples: 0.08 s at 48 kHz, as set in compare.
    static constexpr float W = 3840.0f;
    std::vector<float> line[2] = {std::vector<float>(size), std::vector<float>(size)};
    std::size_t position = 0;
    float phase[2] = {0.0f, 0.3f};
    // Seven semitones up is a speed of 2^(7/12) = 1.4983. The delay p * W therefore has to shrink
    // by 0.4983 samples with each sample, and the phase by that over W.
    float increment = -1.0f / W * 0.4983f;
    float m = 1.0f, dry = 0.0f, wet = 1.0f;

    // Reads at a fractional delay by linear interpolation: at = 2.25 gives three quarters of the
    // sample 2 back and one quarter of the one 3 back. One subtraction is enough to wrap, because
    // at stays far below size.
    float read(const std::vector<float> &l, float at) const noexcept
    {
        const auto i = static_cast<std::size_t>(at);
        const float f = at - static_cast<float>(i);
        std::size_t a = position + i, b = a + 1;
        if (a >= size)
            a -= size;
        if (b >= size)
            b -= size;
        return l[a] + f * (l[b] - l[a]);
    }

    Pair tick(const Pair &x) noexcept
    {
        // The write position runs downwards, so higher indices hold older samples and a delay is
        // added to the position. From 0 it wraps to 16801.
        position = (position == 0 ? size : position) - 1;
        const float in[2] = {x.left, x.right};
        float out[2];
        for (int c = 0; c < 2; ++c) {
            std::vector<float> &l = line[c];
            l[position] = in[c];
            const float p = phase[c];
            float next = p + increment;
            if (next >= 1.0f)
                next -= 1.0f;
            else if (next < 0.0f)
                next += 1.0f;
            phase[c] = next;
            // The second tap runs half a window away from the first: p = 0.7 gives q = 0.2.
            const float q = (p + 0.5f) - std::floor(p + 0.5f);
            const float a = read(l, p * W), b = read(l, q * W);
            std::size_t h = position + half;
            if (h >= size)
                h -= size;
            // Each tap's gain 4p(1 - p) is 0 at both ends of the window and 1 in the middle, so a
            // tap is silent when its phase wraps and its delay jumps by W. With m at 1 the bypass
            // read adds nothing but is still paid for.
            const float y = m * (a * 4.0f * p * (1.0f - p) + b * 4.0f * q * (1.0f - q)) + (1.0f - m) * l[h];
            out[c] = wet * y + dry * in[c];
        }
        return {out[0], out[1]};
    }
};

// Four all-pass sections up, one rotation and the carrier's multiply, four
// sections down on plain four-float arrays.
struct PlainRing {
    using Lanes = std::array<float, 4>;
    std::array<Lanes, 4> a{}, upX{}, upY{}, downX{}, downY{};
    Lanes re{1, 1, 1, 1}, im{0, 0, 0, 0}, c{}, s{}, previous{};
    float dry = 0.0f, wet = 1.0f;

    PlainRing()
    {
        const float first[4] = {0.077115081f, 0.48207062f, 0.79682046f, 0.94125146f};
        const float second[4] = {0.26596853f, 0.66510415f, 0.88410151f, 0.98200542f};
        // Lanes 0 and 1 carry left and right through the first set of coefficients, lanes 2 and 3
        // the same two channels through the second.
        for (int k = 0; k < 4; ++k)
            a[k] = {first[k], first[k], second[k], second[k]};
        // Half of the carrier's turn per sample: 1000 Hz at 48 kHz turns 7.5 degrees a sample, so
        // w is 3.75. All lanes step by 2w, and lanes 2 and 3 start w ahead, half a sample later on
        // the carrier.
        const float w = 1000.0f * 3.14159265f / rate;
        c = {std::cos(2 * w), std::cos(2 * w), std::cos(2 * w), std::cos(2 * w)};
        s = {std::sin(2 * w), std::sin(2 * w), std::sin(2 * w), std::sin(2 * w)};
        re[2] = re[3] = std::cos(w);
        im[2] = im[3] = std::sin(w);
    }

    static void sections(Lanes &v, const std::array<Lanes, 4> &a, std::array<Lanes, 4> &x1,
                         std::array<Lanes, 4> &y1) noexcept
    {
        for (int k = 0; k < 4; ++k)
            for (int l = 0; l < 4; ++l) {
                // A first-order all-pass, in which x1 and y1 hold the section's previous input and
                // output. The result goes back into v as input to the next section, so x1 must
                // take v first.
                const float y = (v[l] - y1[k][l]) * a[k][l] + x1[k][l];
                x1[k][l] = v[l];
                y1[k][l] = y;
                v[l] = y;
            }
    }

    Pair tick(const Pair &x) noexcept
    {
        Lanes u{x.left, x.right, x.left, x.right};
        sections(u, a, upX, upY);
        for (int l = 0; l < 4; ++l) {
            // The new real part waits in r because the imaginary part still needs the old one.
            const float r = re[l] * c[l] - im[l] * s[l];
            im[l] = re[l] * s[l] + c[l] * im[l];
            re[l] = r;
            u[l] *= re[l];
        }
        // The second pair of lanes enters one sample late, taken from the previous product;
        // previous may be replaced only after this.
        Lanes v{u[0], u[1], previous[2], previous[3]};
        previous = u;
        sections(v, a, downX, downY);
        return {wet * ((v[0] + v[2]) * 0.5f) + dry * x.left, wet * ((v[1] + v[3]) * 0.5f) + dry * x.right};
    }
};

template <typename Plain> void compare(benchmark::State &state, ShifterModes mode)
{
    const std::vector<Pair> in = stereoSine();
    Shifter shifter(rate);
    shifter.setShifterMode(mode);
    shifter.setDryWet(1.0f);
    shifter.setPitchWindowSize(0.08f);
    shifter.setPitchCoarse(7.0f);
    shifter.setRingModCoarse(1000.0f);
    Plain plain;
    // Untimed warm-up: 4800 samples are more than the 3840 the pitch taps reach back, so timing
    // starts with real signal under both taps.
    for (const Pair &x : in) {
        shifter.tick(x);
        plain.tick(x);
    }
    double block = 0, reference = 0;
    Pair sink{};
    for (auto _ : state) {
        block += seconds([&] {
            for (const Pair &x : in)
                sink += shifter.tick(x);
        });
        reference += seconds([&] {
            for (const Pair &x : in)
                sink += plain.tick(x);
        });
    }
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = block / reference;
    state.counters["block_ns_per_sample"] = block / samples * 1e9;
    state.counters["plain_ns_per_sample"] = reference / samples * 1e9;
}

void BM_shifter_pitch(benchmark::State &state) { compare<PlainPitch>(state, ShifterModes::ClassicPitchShifter); }
void BM_shifter_ring_modulator(benchmark::State &state) { compare<PlainRing>(state, ShifterModes::RingModulator); }

void BM_shifter_frequency_shifter(benchmark::State &state)
{
    Shifter shifter(rate);
    shifter.setShifterMode(ShifterModes::FrequencyShifter);
    shifter.setDryWet(1.0f);
    const std::vector<Pair> in = stereoSine();
    double elapsed = 0;
    Pair sink{};
    for (auto _ : state)
        elapsed += seconds([&] {
            for (const Pair &x : in)
                sink += shifter.tick(x);
        });
    benchmark::DoNotOptimize(sink);
    // Seconds of audio over seconds spent: each iteration is 0.1 s of audio, so 2 ms per iteration
    // would give 50.
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / rate / elapsed;
}

BENCHMARK(BM_shifter_pitch);
BENCHMARK(BM_shifter_ring_modulator);
BENCHMARK(BM_shifter_frequency_shifter);

} // namespace
