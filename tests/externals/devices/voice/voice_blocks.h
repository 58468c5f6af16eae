#pragma once

// What the voice oscillator blocks' tests share: the fixed noise seed for a
// scope, a block played into doubles, the DFT level at one frequency and
// the strongest frequency of a band, and Poisson bounds for event counts.

#include "externals/dsp/fixed_seed.h"
#include "tests/externals/dsp/reference.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace voice_test {

struct FixedSeed {
    FixedSeed() { ++kelmara::dsp::FixedSeedSingleton::getInstance(); }
    ~FixedSeed() { --kelmara::dsp::FixedSeedSingleton::getInstance(); }
    FixedSeed(const FixedSeed &) = delete;
    FixedSeed &operator=(const FixedSeed &) = delete;
};

template <typename Block> std::vector<double> play(Block &b, std::size_t n)
{
    std::vector<double> y(n);
    for (double &v : y)
        v = b.tick();
    return y;
}

/// The DFT magnitude of y at f Hz, scaled so a unit sine gives 1.
inline double level(const std::vector<double> &y, double f, double rate)
{
    return std::abs(dsp_reference::dft(y, 2 * M_PI * f / rate)) * 2 / static_cast<double>(y.size());
}

/// The frequency of the largest DFT magnitude in [lo, hi] by steps of step Hz.
inline double strongest(const std::vector<double> &y, double lo, double hi, double step, double rate)
{
    double best = lo, most = -1;
    for (double f = lo; f <= hi; f += step) {
        const double m = level(y, f, rate);
        if (m > most)
            most = m, best = f;
    }
    return best;
}

/// Whether a count of events is within 4 standard deviations of a Poisson mean.
inline bool poissonPlausible(double count, double mean) { return std::fabs(count - mean) <= 4 * std::sqrt(mean); }

} // namespace voice_test
