#pragma once

// Four-times linear-phase oversampling: one windowed-sinc quarter-band filter
// split into its four polyphase branches. Branch 0 is a pure delay of D host
// samples; branch 2 is symmetric and folded; branches 1 and 3 run tap by tap.
// Each direction delays by D host samples.

#include <array>
#include <cstdint>
#include <utility>

#include "externals/dsp/oversampling/fir_design.h"
#include "externals/dsp/oversampling/fir_filter.h"

namespace kelmara::dsp {

/// Doublings is 2: one host sample is four internal samples.
template <typename T, int Doublings> class FirOversampler {
    static_assert(Doublings == 2);

  public:
    explicit FirOversampler(const FirOversamplingFilterParameters &parameters) : delay(parameters.delay)
    {
        upHistory.resize(2 * delay);
        downHistories = detail::filledArray(upHistory, std::make_index_sequence<4>{});
        const auto branches = parameters.makeLthBandPolyphaseCoeffs<T>(4);
        // Branch 2's second half, reversed and then as it is: mirror-exact
        // whatever the rounding of the design.
        const auto &middle = branches[2];
        AlignedVector<T> mirrored(middle.begin() + delay, middle.end());
        mirrored.insert(mirrored.begin(), middle.rbegin(), middle.rbegin() + delay);
        symmetric = SymmetricBranch(mirrored.begin(), mirrored.end());
        general = {GeneralBranch(branches[1].begin(), branches[1].end()),
                   GeneralBranch(branches[3].begin(), branches[3].end())};
    }

    /// Four internal samples in time order.
    template <int K> std::array<T, 4> tickUp(const T &x) noexcept
    {
        static_assert(K == Doublings);
        upHistory.write(x);
        const T *h = upHistory.newest();
        return {h[delay], general[0].apply(h), symmetric.apply(h), general[1].apply(h)};
    }

    /// One host sample from four internal ones, the oldest first: the full
    /// filter at x[0]'s instant, the block's newer three entering the next output.
    template <int K> T tickDown(const std::array<T, 4> &x) noexcept
    {
        static_assert(K == Doublings);
        downHistories[0].write(x[0]);
        const T d = downHistories[0].newest()[delay];
        const T s = symmetric.apply(downHistories[1].newest());
        downHistories[1].write(x[2]);
        const T a = general[0].apply(downHistories[2].newest());
        downHistories[2].write(x[3]);
        const T b = general[1].apply(downHistories[3].newest());
        downHistories[3].write(x[1]);
        return (d + s + a + b) * T(0.25);
    }

    /// Clears the five histories; the taps stay.
    void reset() noexcept
    {
        upHistory.clear();
        for (auto &history : downHistories)
            history.clear();
    }

    std::uint64_t getDelay() const noexcept { return delay; }
    const AlignedVector<T> &symmetricTaps() const noexcept { return symmetric.values(); }

  private:
    using SymmetricBranch = FirCoeffs<T, 2, 0, 1>;
    using GeneralBranch = FirCoeffs<T, 0, 0, 1>;

    SymmetricBranch symmetric;
    std::array<GeneralBranch, 2> general;
    std::uint64_t delay;
    FirBuffer<T, 0> upHistory;
    std::array<FirBuffer<T, 0>, 4> downHistories;
};

} // namespace kelmara::dsp
