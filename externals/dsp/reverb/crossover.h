#pragma once

// A phase-compensated eight-band Linkwitz-Riley crossover of trapezoidal
// state-variable filters: each split takes the fourth-order low-pass of the
// rest, and every band already split passes that split's second-order
// all-pass, so the bands sum to the input through seven all-passes.

#include <array>
#include <numbers>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/lanes.h"

namespace kelmara::dsp {

/// Bands is 8; T a sample pair (both channels in the lanes).
template <typename T, int Bands> class Crossover {
    static_assert(Bands == 8);
    static constexpr int splits = Bands - 1;
    using Lane = typename LaneType<T>::type;

  public:
    struct StateVariableFilter {
        T s1{}, s2{};
    };

    Crossover() { updateStages(); }

    /// The coefficients 2 tan(pi f / rate) from the frequencies and the rate;
    /// the states stay, so a change does not click.
    void updateStages() noexcept
    {
        for (int i = 0; i < splits; ++i)
            coefficients[i] = T(Lane(2)) * prewarpedTangent(T(Lane(2 * std::numbers::pi_v<float>)) * frequencies[i] / sampleRate);
    }

    /// The bands, lowest first.
    std::array<T, Bands> tick(const T &x) noexcept
    {
        std::array<T, Bands> band;
        T rest = x;
        const T twoK = T(Lane(2)) * k;
        StateVariableFilter *allpass = allpasses.data();
        for (int i = 0; i < splits; ++i) {
            const T g = coefficients[i] * T(Lane(0.5));
            for (int j = 0; j < i; ++j)
                band[j] = band[j] - twoK * step(*allpass++, g, band[j]).band;
            const auto first = step(splitFilters[2 * i], g, rest);
            const T low = step(splitFilters[2 * i + 1], g, first.low).low;
            band[i] = low;
            rest = rest - twoK * first.band - low;
        }
        band[splits] = rest;
        return band;
    }

    /// Clears every filter state.
    void reset() noexcept
    {
        splitFilters = {};
        allpasses = {};
    }

    std::array<T, Bands - 1> coefficients{};
    /// The damping; the square root of 2 gives Butterworth sections.
    T k = T(Lane(std::numbers::sqrt2));
    /// Two filters per split, then the all-passes: 1 for split 1 ... 6 for split 6.
    std::array<StateVariableFilter, 2 * (Bands - 1)> splitFilters{};
    std::array<StateVariableFilter, (Bands - 1) * (Bands - 2) / 2> allpasses{};
    std::array<T, Bands - 1> frequencies = filled(Lane(1000));
    T sampleRate = T(Lane(44100));

  private:
    struct Outputs {
        T band, low;
    };

    static std::array<T, Bands - 1> filled(Lane v)
    {
        std::array<T, Bands - 1> a;
        a.fill(T(v));
        return a;
    }

    /// One trapezoidal step of gain g: one division.
    Outputs step(StateVariableFilter &f, const T &g, const T &u) const noexcept
    {
        const T gk = g + k;
        const T G = g / (T(Lane(1)) + g * gk);
        const T w = u - f.s2;
        const T d1 = G * (w - gk * f.s1);
        const T d2 = G * (f.s1 + g * w);
        const Outputs out{f.s1 + d1, f.s2 + d2};
        f.s1 = f.s1 + T(Lane(2)) * d1;
        f.s2 = f.s2 + T(Lane(2)) * d2;
        return out;
    }
};

} // namespace kelmara::dsp
