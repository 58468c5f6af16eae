#pragma once

// Measurements on rendered responses of the combex reverbs, all in double:
// a 500 Hz - 2 kHz band-pass, the decay time by Schroeder's backward
// integration and the band level of a stretch of output.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "externals/dsp/stereo_pair.h"

namespace combex_test {

using Pair = kelmara::dsp::StereoPair<float>;

/// One RBJ biquad, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

inline Biquad butterworth(double fc, double fs, bool high)
{
    const double w = 2 * std::numbers::pi * fc / fs, c = std::cos(w), alpha = std::sin(w) / std::sqrt(2.0);
    const double a0 = 1 + alpha;
    const double b1 = high ? -(1 + c) : 1 - c, b0 = high ? (1 + c) / 2 : (1 - c) / 2;
    return {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
}

/// The 500 Hz - 2 kHz band of each channel: fourth-order edges.
struct MidBand {
    explicit MidBand(double fs)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2; ++i) {
                stages[ch][2 * i] = butterworth(500, fs, true);
                stages[ch][2 * i + 1] = butterworth(2000, fs, false);
            }
    }
    /// The band energy of both channels of one sample.
    double energy(const Pair &p)
    {
        double e = 0;
        const double in[2] = {p.left, p.right};
        for (int ch = 0; ch < 2; ++ch) {
            double v = in[ch];
            for (auto &s : stages[ch])
                v = s(v);
            e += v * v;
        }
        return e;
    }
    Biquad stages[2][4];
};

/// The decay time of a band energy envelope: the backward integral in dB
/// fitted by a line between -5 and -35 dB, extrapolated to -60 dB.
inline double t60(const std::vector<double> &energy, double fs)
{
    std::vector<double> integral(energy.size());
    double sum = 0;
    for (std::size_t n = energy.size(); n-- > 0;)
        integral[n] = sum += energy[n];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (std::size_t n = 0; n < energy.size(); ++n) {
        const double db = 10 * std::log10(integral[n] / integral[0]);
        if (db > -5)
            continue;
        if (db < -35)
            break;
        const double t = double(n) / fs;
        sx += t, sy += db, sxx += t * t, sxy += t * db, ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60 / slope;
}

/// Renders an impulse on both inputs through `reverb` for `seconds` and
/// measures the mid-band decay time.
template <typename Reverb> double measuredT60(Reverb &reverb, double fs, double seconds)
{
    MidBand band(fs);
    std::vector<double> energy;
    const auto n = static_cast<std::size_t>(seconds * fs);
    for (std::size_t i = 0; i < n; ++i)
        energy.push_back(band.energy(reverb.tick(i == 0 ? Pair(1.0f, 1.0f) : Pair(0.0f, 0.0f))));
    return t60(energy, fs);
}

/// Feeds a noise burst, freezes, and returns the mid-band levels (dB) of
/// two half-second windows starting `early` and `late` seconds after the freeze.
template <typename Reverb> std::pair<double, double> frozenLevels(Reverb &reverb, double fs, double early, double late)
{
    MidBand band(fs);
    unsigned state = 12345;
    const auto burst = static_cast<std::size_t>(0.5 * fs);
    for (std::size_t i = 0; i < burst; ++i) {
        state = state * 1664525u + 1013904223u;
        const float v = float(state >> 8) / float(1u << 24) - 0.5f;
        band.energy(reverb.tick(Pair(v, -v)));
    }
    reverb.setFreezeEnabled(true);
    const auto window = static_cast<std::size_t>(0.5 * fs);
    const auto lateEnd = static_cast<std::size_t>((late + 0.5) * fs);
    double a = 0, b = 0;
    for (std::size_t i = 0; i < lateEnd; ++i) {
        const double e = band.energy(reverb.tick(Pair(0.0f, 0.0f)));
        const double t = double(i) / fs;
        if (t >= early && i < static_cast<std::size_t>(early * fs) + window)
            a += e;
        if (t >= late)
            b += e;
    }
    return {10 * std::log10(a), 10 * std::log10(b)};
}

} // namespace combex_test
