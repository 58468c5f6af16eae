#pragma once

// A trapezoidal state-variable filter whose output mixes its low, band and
// high outputs, run once or twice in cascade; the resonance reaches its two
// dampings through a mapping it holds.

#include <array>
#include <cstdint>

#include "externals/dsp/function.h"

namespace kelmara::blocks {

/// What tick computes: only the weighted mix of the three outputs.
enum class MorphSvfFilterType : std::int32_t { Mix = 4 };

namespace detail {

/// Resonance 0..0.9 (held there) to the dampings of the two steps,
/// (2 - 2k, 2 - k) with k = 4a / (3a + 1).
template <typename T> std::array<T, 2> mapResonanceToCytomic(const T &resonance) noexcept;

} // namespace detail

template <typename T> struct MorphSvfFilter {
    using ResonanceMap = dsp::Function<std::array<T, 2>(const T &), 8>;

    MorphSvfFilter(T rate, T hz, T angle) noexcept;

    /// The cutoff in Hz; the angle is held below Nyquist.
    void setFrequency(T hz) noexcept;
    void setResonance(T r) noexcept;
    template <MorphSvfFilterType Type = MorphSvfFilterType::Mix> T tick(const T &x) noexcept;
    void reset() noexcept { s1 = s2 = s1b = s2b = T(0); }

    T sampleRate;
    T frequency;
    // 0: one step; 1: two in cascade; anything else gives silence.
    std::int32_t stages = 0;
    T gain;
    T damping1 = T(2);
    T damping2 = T(2);
    T lowpassMix = T(1);
    T bandpassMix = T(0);
    T highpassMix = T(0);
    ResonanceMap resonanceMap;
    T s1 = T(0), s2 = T(0);
    T s1b = T(0), s2b = T(0);
};

} // namespace kelmara::blocks
