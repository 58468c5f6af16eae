#include "externals/dsp/blocks/echo/echo_material.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::echo {

namespace {

// The tables are the echo's recordings: any run of the library, any
// process, gets the same values, so they come from their own fixed words
// and never from the seeded noise sources.
class TableRandom {
  public:
    explicit TableRandom(unsigned int seed) noexcept : x(seed), y(0x9E3779B9u ^ seed) {}
    /// Uniform in [0, 1).
    double unit() noexcept { return static_cast<double>(dsp::detail::xorshiftStep(x, y)) / 4294967296.0; }
    /// Normal, by the Box-Muller transform (the unit draw moved off 0).
    double normal() noexcept
    {
        const double u = 1.0 - unit();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * unit());
    }

  private:
    unsigned int x;
    unsigned int y;
};

struct NoiseRecipe {
    unsigned int seed;
    double cutoff; // one-pole low-pass in Hz at 44.1 kHz; 0 white, -1 first-differenced
    double rms;
    double peak;
};

constexpr NoiseRecipe noiseRecipes[5] = {
    {0x1u, 0.0, 0.067, 0.28},    {0x2u, -1.0, 0.055, 0.37}, {0x3u, 2000.0, 0.38, 0.95},
    {0x4u, 300.0, 0.16, 0.70},   {0x5u, 60.0, 0.24, 0.55},
};

// White is Gaussian: the recordings peak at about four times their level.
std::vector<float> makeNoise(const NoiseRecipe &r)
{
    TableRandom random(r.seed);
    std::vector<double> w(noiseLength);
    for (double &v : w)
        v = random.normal();
    std::vector<double> x(noiseLength);
    if (r.cutoff < 0.0) {
        for (std::size_t i = 0; i < noiseLength; ++i)
            x[i] = w[i] - w[(i + noiseLength - 1) % noiseLength];
    } else if (r.cutoff == 0.0) {
        x = w;
    } else {
        // A first pass settles the filter, so the loop joins without a step.
        const double c = 1.0 - std::exp(-2.0 * std::numbers::pi * r.cutoff / 44100.0);
        double s = 0.0;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < noiseLength; ++i)
                x[i] = s += (w[i] - s) * c;
    }
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= static_cast<double>(noiseLength);
    double power = 0.0;
    for (double &v : x) {
        v -= mean;
        power += v * v;
    }
    const double gain = r.rms / std::sqrt(power / static_cast<double>(noiseLength));
    std::vector<float> out(noiseLength);
    for (std::size_t i = 0; i < noiseLength; ++i)
        out[i] = static_cast<float>(std::clamp(x[i] * gain, -r.peak, r.peak));
    return out;
}

struct WobbleRecipe {
    unsigned int seed;
    std::size_t crossings;
    double low;
    double high;
};

constexpr WobbleRecipe wobbleRecipes[4] = {
    {0x11u, 6, -0.63, 0.95}, {0x12u, 12, -0.95, 0.51}, {0x13u, 44, -0.70, 0.95}, {0x14u, 186, -1.0, 1.0}};

// A loop of one main cycle count (half the crossings) and three slower
// components of random phase and level; drawn again until the sum crosses
// zero exactly as often as the main cycle does.
std::vector<float> makeWobble(const WobbleRecipe &r)
{
    TableRandom random(r.seed);
    const std::size_t cycles = r.crossings / 2;
    const double step = 2.0 * std::numbers::pi / static_cast<double>(wobbleLength);
    std::vector<double> x(wobbleLength);
    std::vector<float> out(wobbleLength);
    for (;;) {
        const double phase = random.unit() * 2.0 * std::numbers::pi;
        for (std::size_t n = 0; n < wobbleLength; ++n)
            x[n] = std::sin(step * static_cast<double>(cycles * n) + phase);
        for (int k = 0; k < 3; ++k) {
            const auto m = 1 + static_cast<std::size_t>(random.unit() * static_cast<double>(cycles > 1 ? cycles - 1 : 1));
            const double level = 0.4 * random.unit();
            const double p = random.unit() * 2.0 * std::numbers::pi;
            for (std::size_t n = 0; n < wobbleLength; ++n)
                x[n] += level * std::sin(step * static_cast<double>(m * n) + p);
        }
        double top = 0.0, bottom = 0.0;
        for (double v : x) {
            top = std::max(top, v);
            bottom = std::min(bottom, v);
        }
        for (std::size_t n = 0; n < wobbleLength; ++n)
            out[n] = static_cast<float>(x[n] >= 0.0 ? x[n] / top * r.high : x[n] / bottom * r.low);
        if (top > 0.0 && bottom < 0.0 && loopZeroCrossings(out) == r.crossings)
            return out;
    }
}

struct Tables {
    std::array<std::vector<float>, 5> noise;
    std::array<std::vector<float>, 4> wobble;
    Tables()
    {
        for (std::size_t i = 0; i < 5; ++i)
            noise[i] = makeNoise(noiseRecipes[i]);
        for (std::size_t i = 0; i < 4; ++i)
            wobble[i] = makeWobble(wobbleRecipes[i]);
    }
};

const Tables tables;

} // namespace

const std::vector<float> &noiseTable(std::size_t i) { return tables.noise[i]; }
const std::vector<float> &wobbleTable(std::size_t i) { return tables.wobble[i]; }

std::size_t loopZeroCrossings(const std::vector<float> &x)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        count += (x[i] < 0.0f) != (x[(i + 1) % x.size()] < 0.0f) ? 1 : 0;
    return count;
}

namespace EchoBufferPlayer {

Buffer::Buffer(std::vector<float> x, float rate) : samples(std::move(x)), sampleRate(rate)
{
    if (samples.empty())
        samples.push_back(0.0f);
    length = samples.size();
    samples.reserve(length + 3);
    const float first = samples[0];
    const float second = length > 1 ? samples[1] : samples[0];
    samples.push_back(first);
    samples.push_back(second);
    const float last = samples[length - 1];
    samples.insert(samples.begin(), last);
}

} // namespace EchoBufferPlayer

template class EchoMorphableBufferPlayer<5>;
template class EchoMorphableBufferPlayer<4>;

} // namespace kelmara::blocks::echo
