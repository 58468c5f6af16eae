// The combex reverbs: the dark hall's tick against a plain scalar loop over
// contiguous arrays doing the same work per sample, timed in the same run
// (the ratio is the figure that matters); the other algorithms' real-time
// factors at 48 kHz are reported without a threshold, as are those of the
// five combex objects' per-sample work (the switch block with the object's
// algorithm and default parameters, the dry/wet mix in double).

#include "bench_timing.h"
#include "externals/dsp/blocks/combex/combex_algorithm.h"
#include "externals/dsp/blocks/combex/dark_hall.h"
#include "externals/dsp/blocks/combex/diffusion_tank.h"
#include "externals/dsp/blocks/combex/prism.h"
#include "externals/dsp/blocks/combex/quartz.h"
#include "externals/dsp/blocks/combex/shimmer.h"
#include "externals/dsp/blocks/combex/tides.h"

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using kelmara::dsp::StereoPair;
using bench_timing::seconds;

// At 48 kHz one block is about 85 ms of sound.
constexpr int blockLength = 4096;
constexpr float rate = 48000;

std::vector<StereoPair<float>> testInput()
{
    std::vector<StereoPair<float>> input(blockLength);
    for (int i = 0; i < blockLength; ++i)
        input[i] = {std::sin(0.03f * float(i)), std::cos(0.02f * float(i))};
    return input;
}

// Power-of-two circular lines, one contiguous array each.
struct PlainLine {
    std::vector<float> data;
    std::size_t mask, index = 0;
    // Rounding the length up to a power of two lets a single AND wrap every index: 500 becomes 512
    // with mask 511.
    explicit PlainLine(std::size_t n) : data(std::bit_ceil(n)), mask(std::bit_ceil(n) - 1) {}
    // Age 0 is the sample written last. The index moves downwards, so older samples lie above it.
    float at(std::size_t age) const { return data[(index + age) & mask]; }
    void write(float v)
    {
        // At index 0 the unsigned subtraction wraps to the largest value, and the mask turns that
        // into the last slot.
        index = (index - 1) & mask;
        data[index] = v;
    }
    // Interpolates between ages i and i + 1 with a cubic through four neighbours; f = 0 gives y0
    // and f = 1 gives y1. A delay of 2.5 reads ages 1 to 4. d must be at least 1, or at(i - 1)
    // wraps round to the oldest sample, and i + 2 must stay within the mask.
    float cubic(float d) const
    {
        const auto i = std::size_t(d);
        const float f = d - float(i);
        const float ym1 = at(i - 1), y0 = at(i), y1 = at(i + 1), y2 = at(i + 2);
        const float c1 = 0.5f * (y1 - ym1), c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1), c2 = ym1 - y0 + c1 - c3;
        return ((c3 * f + c2) * f + c1) * f + y0;
    }
};

struct PlainHall {
    std::vector<PlainLine> diffusers, lines;
    std::array<float, 8> diffDelay{};
    std::array<float, 16> base{}, damp{}, bass{};
    std::array<float, 64> matrix{};
    std::array<float, 4> phase{0, 0.125f, 0.25f, 0.375f}, current{}, target{}, inc{};
    // The seeds must not be 0, because the shift and xor steps below would then give 0 for ever.
    std::array<unsigned, 4> noise{1, 2, 3, 4};
    // Starting at 0 makes the first tick draw a target for each of the four.
    std::array<int, 4> count{};
    PlainHall()
    {
        for (int k = 0; k < 8; ++k) {
            diffusers.emplace_back(512);
            // Delays run from 100.5 to 310.5 samples, which fits the 512-sample lines with room
            // for the cubic's extra neighbours.
            diffDelay[k] = 100.5f + 30 * k;
        }
        for (int k = 0; k < 16; ++k) {
            lines.emplace_back(16384);
            // Lengths grow by half each step, from 240.3 to about 4100.9 samples, and repeat for
            // the second eight. Even stretched by the modulation they stay far below 16384.
            base[k] = 240.0f * std::pow(1.5f, float(k % 8)) + 0.3f;
        }
        for (unsigned i = 0; i < 8; ++i)
            for (unsigned j = 0; j < 8; ++j)
                matrix[i * 8 + j] = (std::popcount(i & j) % 2 ? -1.0f : 1.0f) * 0.35355338f;
    }
    // Splits x into a low part and the rest, then weights them by gl and gh; with both at 1 it
    // returns x. A steady input settles with s equal to x, so gl is the gain for constant signals.
    // s is the filter's memory, and each line needs its own.
    static float shelf(float k, float gl, float gh, float &s, float x)
    {
        const float v = (x - s) * k / (k + 2.0f);
        const float low = s + v;
        s += 2.0f * v;
        return low * gl + (x - low) * gh;
    }
    StereoPair<float> tick(StereoPair<float> in)
    {
        float u[2] = {in.left, in.right};
        // Four all-pass stages in series per channel: 0 to 3 for the left, 4 to 7 for the right.
        // Each line is read before it is written, so its age 0 is still the previous sample, which
        // is why 1 is taken off the delay.
        for (int k = 0; k < 8; ++k) {
            const int c = k / 4;
            const float v = diffusers[k].cubic(diffDelay[k] - 1.0f);
            const float w = u[c] - 0.7f * v;
            diffusers[k].write(w);
            u[c] = 0.7f * w + v;
        }
        float e[4];
        for (int l = 0; l < 4; ++l) {
            if (count[l] == 0) {
                // The xor shifts step the generator. The upper 24 bits, scaled by 2^-23 and
                // lowered by 1, give a target from -1 up to just below 1.
                noise[l] ^= noise[l] << 13, noise[l] ^= noise[l] >> 17, noise[l] ^= noise[l] << 5;
                target[l] = float(noise[l] >> 8) * 0x1p-23f - 1.0f;
                inc[l] = (target[l] - current[l]) / 11999.0f;
                count[l] = 11999;
            }
            const float n = current[l];
            --count[l];
            // Worked out back from the target, so rounding doesn't build up: the first step gives
            // the old value plus inc, and at count 0 the result is the target itself. One ramp
            // lasts 11,999 samples, a quarter of a second at 48 kHz.
            current[l] = target[l] - float(count[l]) * inc[l];
            // A triangle wave between -1 and 1: phase 0 gives 0, 0.25 gives 1, 0.5 gives 0 and
            // 0.75 gives -1.
            const float t = 1.0f - std::fabs(2.0f - std::fabs(4.0f * phase[l] - 3.0f));
            e[l] = (0.1f * n + 0.9f * t) * 0.2f;
            phase[l] += 1e-6f;
            phase[l] = phase[l] >= 1.0f ? phase[l] - 1.0f : phase[l];
        }
        float y[16], m[16];
        for (int k = 0; k < 16; ++k) {
            const float scale = k % 8 < 4 ? (k < 8 ? 1.0f + e[k % 8] : 1.0f - e[k % 8]) : 1.0f;
            y[k] = shelf(0.9f, 1.0f, 0.96f, damp[k], lines[k].cubic(scale * base[k]));
        }
        for (int h = 0; h < 2; ++h)
            for (int i = 0; i < 8; ++i) {
                float s = 0;
                // Each half is mixed on its own by the 8 x 8 matrix; the halves meet in the
                // crossed writes below.
                for (int j = 0; j < 8; ++j)
                    s += matrix[i * 8 + j] * y[8 * h + j];
                m[8 * h + i] = shelf(0.05f, 1.2f, 1.0f, bass[8 * h + i], s * 0.99f);
            }
        float outL = 0, outR = 0;
        for (int k = 0; k < 8; ++k) {
            // The left input joins the mix of the right half and the other way round, so sound
            // crosses between channels on each pass. All reads into y are finished by now, so
            // these writes can't affect the same tick.
            lines[k].write(u[0] + m[8 + k]);
            lines[8 + k].write(u[1] + m[k]);
            outL += y[k];
            outR += y[8 + k];
        }
        return {outL * 0.125f, outR * 0.125f};
    }
};

// The block's tick against the plain loop's over the same input, timed
// alternately in one run; the ratio is the figure.
template <typename Block, typename Plain>
void againstPlain(benchmark::State &state, Block &block, Plain &plain)
{
    const auto input = testInput();
    // The two sides take turns within every iteration, so a slow spell of the machine tends to hit
    // both. The time the library reports covers both together, so the counters carry the
    // comparison.
    double blockTime = 0, plainTime = 0;
    StereoPair<float> sink{};
    for (auto _ : state) {
        blockTime += seconds([&] {
            for (const auto &x : input)
                sink += block.tick(x);
        });
        plainTime += seconds([&] {
            for (const auto &x : input)
                sink += plain.tick(x);
        });
        benchmark::DoNotOptimize(sink);
    }
    const double samples = double(state.iterations()) * blockLength;
    // Above 1 the block is slower than the plain loop. Both sides handle the same number of
    // samples, so the count cancels out.
    state.counters["ratio"] = blockTime / plainTime;
    state.counters["block_ns_per_sample"] = blockTime / samples * 1e9;
    state.counters["plain_ns_per_sample"] = plainTime / samples * 1e9;
}

void BM_dark_hall_against_a_plain_loop(benchmark::State &state)
{
    const auto hall = std::make_unique<kelmara::blocks::combex::CombexDarkHall>(rate);
    hall->setModulation(1);
    hall->setDecayTime(3);
    const auto plainHall = std::make_unique<PlainHall>();
    againstPlain(state, *hall, *plainHall);
}
BENCHMARK(BM_dark_hall_against_a_plain_loop)->Unit(benchmark::kMicrosecond);

// The same ±1 taps of four velvet buffers (two pairs) summed from
// contiguous position arrays over one power-of-two stereo line.
struct PlainTank {
    std::vector<StereoPair<float>> data;
    std::size_t mask, index = 0;
    std::array<std::vector<std::uint32_t>, 4> plus, minus;
    explicit PlainTank(const kelmara::blocks::combex::prism::DiffusionTank &tank)
        : data(std::bit_ceil(tank.lineSize())), mask(std::bit_ceil(tank.lineSize()) - 1)
    {
        // b counts left and right of pair 0, then of pair 1: b = 3 is the right buffer of pair 1.
        // The positions are copied into vectors, so ticking reads nothing from the tank, and each
        // must be below the rounded line size for the mask to leave it unchanged.
        for (int b = 0; b < 4; ++b) {
            const auto &pair = tank.buffers(std::uint64_t(b / 2));
            const auto &buffer = b % 2 ? pair.right : pair.left;
            plus[b].assign(buffer.positive.begin(), buffer.positive.end());
            minus[b].assign(buffer.negative.begin(), buffer.negative.end());
        }
    }
    StereoPair<float> tick(StereoPair<float> in)
    {
        // Written before the taps are read, so position 0 is the current input. PlainHall does the
        // reverse and reads its lines first.
        index = (index - 1) & mask;
        data[index] = in;
        StereoPair<float> sum[4];
        for (int b = 0; b < 4; ++b) {
            for (const auto k : plus[b])
                sum[b] += data[(index + k) & mask];
            for (const auto k : minus[b])
                sum[b] -= data[(index + k) & mask];
        }
        // Each output is mostly its own channel with a little of the other. The squares of the two
        // weights add up to about 1, which keeps the level steady for unrelated channels.
        const float l = 0.9736569f * (sum[0].left + sum[2].left) + 0.2280133f * (sum[0].right + sum[2].right);
        const float r = 0.9736569f * (sum[1].right + sum[3].right) + 0.2280133f * (sum[1].left + sum[3].left);
        return {l * 0.0877058f, r * 0.0877058f};
    }
};

void BM_prism_tank_against_a_plain_loop(benchmark::State &state)
{
    using kelmara::blocks::combex::prism::DiffusionTank;
    const auto tank = std::make_unique<DiffusionTank>(44100.0f);
    const auto plainTank = std::make_unique<PlainTank>(*tank);
    againstPlain(state, *tank, *plainTank);
}
BENCHMARK(BM_prism_tank_against_a_plain_loop)->Unit(benchmark::kMicrosecond);

template <typename Reverb> void realtimeFactor(benchmark::State &state, Reverb &reverb)
{
    const auto input = testInput();
    double elapsed = 0;
    StereoPair<float> sink{};
    for (auto _ : state) {
        elapsed += seconds([&] {
            for (const auto &x : input)
                sink += reverb.tick(x);
        });
        benchmark::DoNotOptimize(sink);
    }
    // Seconds of sound made per second of computing: ten iterations are about 0.85 s of sound, so
    // taking 0.01 s gives about 85. Below 1 the reverb couldn't keep up with real time.
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / rate / elapsed;
}

void BM_quartz_realtime_factor(benchmark::State &state)
{
    const auto quartz = std::make_unique<kelmara::blocks::combex::CombexQuartz>(rate);
    quartz->setModulation(0.5f);
    quartz->setDiffusion(0.7f);
    realtimeFactor(state, *quartz);
}
BENCHMARK(BM_quartz_realtime_factor)->Unit(benchmark::kMicrosecond);

void BM_shimmer_realtime_factor(benchmark::State &state)
{
    const auto shimmer = std::make_unique<kelmara::blocks::combex::CombexShimmer>(rate);
    shimmer->setModulation(0.5f);
    shimmer->setPitchShift(12);
    shimmer->setDecayTime(3);
    realtimeFactor(state, *shimmer);
}
BENCHMARK(BM_shimmer_realtime_factor)->Unit(benchmark::kMicrosecond);

void BM_tides_realtime_factor(benchmark::State &state)
{
    const auto tides = std::make_unique<kelmara::blocks::combex::CombexTides>(rate);
    tides->setTidesAmount(0.5f);
    tides->setWaveform(0.3f);
    realtimeFactor(state, *tides);
}
BENCHMARK(BM_tides_realtime_factor)->Unit(benchmark::kMicrosecond);

void BM_prism_realtime_factor(benchmark::State &state)
{
    const auto prism = std::make_unique<kelmara::blocks::combex::CombexPrism>(rate);
    prism->setDecayTime(3);
    prism->setLowDecayMultiplier(1.5f);
    realtimeFactor(state, *prism);
}
BENCHMARK(BM_prism_realtime_factor)->Unit(benchmark::kMicrosecond);

// What a combex object does per sample after its parameters' steps: the
// block on the float pair, then dry and wet mixed in double.
void BM_combex_object_realtime_factor(benchmark::State &state)
{
    using namespace kelmara::blocks::combex;
    // The benchmark's argument is cast straight to the enum, so the registered range has to follow
    // the enum's order.
    const auto type = static_cast<CombexReverbType>(state.range(0));
    const auto block = std::make_unique<CombexAlgorithm>(rate);
    block->setType(type);
    block->setDecay(3.5f);
    block->setSize(0);
    const auto input = testInput();
    // The input is widened to double before timing, so the loop pays for narrowing to float and
    // mixing in double, but not for this copy.
    std::vector<double> left(blockLength), right(blockLength), outLeft(blockLength), outRight(blockLength);
    for (int i = 0; i < blockLength; ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    const double mix = 0.5;
    double elapsed = 0;
    for (auto _ : state) {
        elapsed += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                const auto wet = block->tick({static_cast<float>(left[i]), static_cast<float>(right[i])});
                // Moves from dry towards wet by mix: 0 keeps the dry sample and 1 gives the wet
                // one. With 0.5, a dry 0.6 and a wet 0.2 give 0.4.
                outLeft[i] = (static_cast<double>(wet.left) - left[i]) * mix + left[i];
                outRight[i] = (static_cast<double>(wet.right) - right[i]) * mix + right[i];
            }
        });
        // Nothing reads the output arrays, so this stops the compiler from discarding the mix.
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }
    state.counters["realtime_factor"] = double(state.iterations()) * blockLength / rate / elapsed;
}
// 0 dark hall, 1 quartz, 2 shimmer, 3 tides, 4 prism.
BENCHMARK(BM_combex_object_realtime_factor)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace
