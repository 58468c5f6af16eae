/*
 * Holds a state-variable filter with a free mix of low, band and high outputs, and a diode clipper
 * solved sample by sample. The filter runs one or two stages in series, with a separate damping
 * for each. The clipper finds its output voltage by iteration and keeps that voltage and a
 * capacitor state between calls.
 */
#include "externals/devices/voice/blocks/filters/diode_clipper.h"
#include "externals/devices/voice/blocks/filters/morph_svf_filter.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks {

namespace detail {

template <typename T> std::array<T, 2> mapResonanceToCytomic(const T &resonance) noexcept
{
    const T a = std::clamp(resonance, T(0), T(0.9f));
    // With resonance 0.5, k is 0.8 and the dampings are 0.4 and 1.2. At the 0.9 limit they are
    // about 0.05 and 1.03, so the first stage makes the sharp peak.
    const T k = T(4) * a / (T(3) * a + T(1));
    return {T(2) - T(2) * k, T(2) - k};
}

template std::array<float, 2> mapResonanceToCytomic<float>(const float &) noexcept;

} // namespace detail

template <typename T>
MorphSvfFilter<T>::MorphSvfFilter(T rate, T hz, T angle) noexcept
    : sampleRate(rate), frequency(hz), gain(dsp::prewarp(angle)),
      resonanceMap(detail::mapResonanceToCytomic<T>)
{
}

template <typename T> void MorphSvfFilter<T>::setFrequency(T hz) noexcept
{
    frequency = hz;
    gain = dsp::prewarp(hz * T(6.2831855f) / sampleRate);
}

template <typename T> void MorphSvfFilter<T>::setResonance(T r) noexcept
{
    const std::array<T, 2> d = resonanceMap(r);
    damping1 = d[0];
    damping2 = d[1];
}

template <typename T> template <MorphSvfFilterType Type> T MorphSvfFilter<T>::tick(const T &x) noexcept
{
    static_assert(Type == MorphSvfFilterType::Mix);
    const auto step = [this](T k, T &a, T &b, const T &in) {
        const auto out = dsp::stateVariableTick(gain, k, a, b, in);
        const T hp = in - k * out.bp - out.lp;
        return lowpassMix * out.lp + bandpassMix * out.bp + highpassMix * hp;
    };
    // Any other stage count yields silence and leaves the states as they are.
    if (stages != 0 && stages != 1)
        return T(0);
    const T y = step(damping1, s1, s2, x);
    // With a single stage the second pair of states stands still and resumes from its old values
    // later.
    return stages == 0 ? y : step(damping2, s1b, s2b, y);
}

template struct MorphSvfFilter<float>;
template float MorphSvfFilter<float>::tick<MorphSvfFilterType::Mix>(const float &) noexcept;

template <typename T> T DiodeClipper<T>::tick(const T &x) noexcept
{
    const T s = capacitorState, K = rcRate;
    const T A = T(2) * K + T(1);
    const T RIs = resistance * saturationCurrent;
    const T iVt = T(1) / thermalVoltage;
    const T B = x + s;
    T v = voltage, w = v;
    for (int step = 0; step < 10; ++step) {
        // e^(v / Vt) through a power of two; its reciprocal serves as the negative exponential, so
        // each step needs one fastExp2.
        const T E = dsp::fastExp2(v * T(1.442695f) * iVt);
        // Newton on B - A v - 2 RIs sinh(v / Vt) = 0.
        w = v + (B - A * v + RIs * (T(1) / E - E)) / (A + RIs * (T(1) / E + E) * iVt);
        w = std::clamp(w, -voltageLimit, voltageLimit);
        voltage = w;
        // The absolute term lets the loop end near 0 V, where the relative one vanishes.
        if (std::fabs(w - v) <= T(0.001f) * std::fabs(v) + T(1e-6f))
            break;
        v = w;
    }
    // Trapezoidal capacitor update, made once from the final voltage and not inside the loop.
    capacitorState = T(4) * K * w - s;
    return w;
}

template struct DiodeClipper<float>;

} // namespace kelmara::blocks
