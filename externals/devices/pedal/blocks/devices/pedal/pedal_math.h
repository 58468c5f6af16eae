#pragma once

// What the pedal's circuits and filters share: the closed forms that turn a
// normalised frequency into companion-model coefficients, the one-pole
// section, the companion update of a capacitor network and the diode pair.
// Everything is double precision; a Sample is a Vec<double, 2>, left and
// right in its lanes.

#include <algorithm>
#include <cmath>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::pedal {

using Sample = dsp::Vec<double, 2>;

namespace detail {

inline constexpr double kPiSquaredOver4 = 2.4674011002723395;

/// M from s = k^2 (k a normalised frequency, radians per sample) and P = 1/(s + pi^2/4).
inline double warpM(double s, double p) noexcept
{
    const double q = s * p * kPiSquaredOver4;
    return 4.0 * q / (4.0 - q);
}

} // namespace detail

/// The warped conductance of a normalised frequency k.
inline double warpG(double k) noexcept
{
    const double s = k * k;
    const double p = 1.0 / (s + detail::kPiSquaredOver4);
    return std::sqrt(detail::warpM(s, p));
}

/// The warped gain of a zero at g times the pole's frequency.
inline double warpZ(double k, double g) noexcept
{
    const double s = k * k;
    const double p = 1.0 / (s + detail::kPiSquaredOver4);
    const double m = detail::warpM(s, p);
    const double a = p * (g * g * detail::kPiSquaredOver4 + s);
    return std::sqrt((a - 1.0) * m / 4.0 + a);
}

/// The warped gain of a pole at g times the zero's frequency.
inline double warpY(double k, double g) noexcept
{
    const double s = k * k;
    const double p = 1.0 / (s + detail::kPiSquaredOver4);
    const double m = detail::warpM(s, p);
    const double b = p * (g * g * s + detail::kPiSquaredOver4);
    return std::sqrt((b - g * g) * m / 4.0 + b);
}

/// w0 / tan(w0 / (2 fs)) as a rational form, the angle kept below Nyquist.
inline double warpK(double w0, double fs) noexcept
{
    const double theta = std::min(w0 / fs, 3.1337386719558187);
    const double h = theta / 2.0;
    return 2.0 * w0 * (1.0 + h * h * (-0.429867256894 + 0.009981877999 * h * h)) /
           (theta * (0.999999492001 - 0.096524608111 * h * h));
}

/// A trapezoidal one-pole section whose output weighs its low-pass part by
/// lowGain and its high-pass part by highGain.
struct OnePole {
    double g = 0.0;
    double lowGain = 0.0;
    double highGain = 0.0;
    Sample state{0.0};

    void set(double coefficient, double low, double high) noexcept
    {
        g = coefficient;
        lowGain = low;
        highGain = high;
    }
    Sample process(const Sample &u) noexcept
    {
        const Sample v = (u - state) * g / (2.0 + g);
        const Sample l = v + state;
        state = state + v * 2.0;
        return (u - l) * highGain + l * lowGain;
    }
};

/// The history source of a capacitor network after a sample at voltage u:
/// c1 u - (c u + h) c2.
inline Sample companion(const Sample &u, const Sample &h, double c, double c1, double c2) noexcept
{
    return u * c1 - (u * c + h) * c2;
}

/// e^y through the double fast power of two: exactly 0 far below 0, so no
/// caller divides by it after a large negative argument.
inline Sample fexp(const Sample &y) noexcept { return dsp::fastExp(y); }

/// Two antiparallel diodes: 2 Is sinh(v / nVt) and its slope.
struct DiodePair {
    double is;
    double nvt;

    Sample current(const Sample &v, const Sample &r) const noexcept
    {
        return dsp::copySign(Sample(is) * (r - 1.0 / r), v);
    }
    Sample slope(const Sample &r) const noexcept { return (r + 1.0 / r) * is / nvt; }
    /// e^(|v| / nVt), shared by the current and its slope.
    Sample ratio(const Sample &v) const noexcept { return fexp(dsp::abs(v) / nvt); }
};

/// Both lanes hold.
inline bool bothLanes(const Sample::Mask &m) noexcept { return (m[0] & m[1]) != 0; }

/// v limited to [-limit, limit] lane by lane.
inline Sample clampSymmetric(const Sample &v, double limit) noexcept
{
    return dsp::min(dsp::max(v, Sample(-limit)), Sample(limit));
}

/// Newton on one equation from v, step(v) giving the next iterate, at most
/// MaxSteps steps: stops once a step is within 0.001 |v| + 1e-6 in both
/// lanes, else keeps the last iterate. Adds the steps taken to steps.
template <int MaxSteps, typename Step> Sample newton(Sample v, Step step, int &steps) noexcept
{
    for (int i = 0; i < MaxSteps; ++i) {
        const Sample next = step(v);
        ++steps;
        const bool settled = bothLanes(dsp::abs(next - v) <= dsp::abs(v) * 0.001 + 1e-6);
        v = next;
        if (settled)
            break;
    }
    return v;
}

} // namespace kelmara::blocks::pedal
