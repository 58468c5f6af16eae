#pragma once

// Four-times low-latency oversampling: two cascaded two-times stages, each a
// polyphase half-band filter of two parallel chains of first-order all-pass
// sections (0.5 (A0(z^2) + z^-1 A1(z^2))), with a small, non-linear-phase delay.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "externals/dsp/aligned_array.h"
#include "externals/dsp/lanes.h"

namespace kelmara::dsp {

/// One stage's all-pass coefficients: even positions to the first chain, odd to the second.
struct ParallelAllpassStructureCoefficients {
    std::vector<double> coefficients;

    /// The structure's group delay at the normalised angular frequency w (of
    /// its higher rate), from its phases at 0.8 w and 1.25 w, in lower-rate samples.
    double delay(double w) const;
};

template <int Stages> struct IirOversamplingFilterParameters {
    /// First the stage next to the host rate.
    std::array<ParallelAllpassStructureCoefficients, Stages> stages;

    /// Both stages with the same seven-coefficient half-band design (two stages only).
    static IirOversamplingFilterParameters defaultParameters();

    /// The delay up and down together, then one way, in host samples, over
    /// the first `stages` stages (stage s's delay counts 2^-s).
    std::pair<double, double> delayUpAndDown(int stages) const;
};

template <> IirOversamplingFilterParameters<2> IirOversamplingFilterParameters<2>::defaultParameters();

/// One first-order all-pass section: (c + z^-1) / (1 + c z^-1).
template <typename T> struct Allpass {
    T state{};
    T coefficient{};

    T process(const T &x) noexcept
    {
        const T y = coefficient * x + state;
        state = x - coefficient * y;
        return y;
    }
};

template <typename T> class IirPolyphaseOversamplingStage {
  public:
    /// Resizes the chains (sections kept keep their state, new ones start at
    /// zero) and stores each coefficient, narrowed to T's lanes.
    void setCoefficients(const ParallelAllpassStructureCoefficients &list)
    {
        const auto &c = list.coefficients;
        const std::size_t first = (c.size() + 1) / 2, second = c.size() / 2;
        for (auto *chain : {&upFirst, &downFirst})
            chain->resize(first);
        for (auto *chain : {&upSecond, &downSecond})
            chain->resize(second);
        for (std::size_t i = 0; i < first; ++i)
            upFirst[i].coefficient = downFirst[i].coefficient = broadcast<T>(c[2 * i]);
        for (std::size_t i = 0; i < second; ++i)
            upSecond[i].coefficient = downSecond[i].coefficient = broadcast<T>(c[2 * i + 1]);
    }

    /// Two samples in time order from one lower-rate sample; no gain factor.
    std::array<T, 2> interpolate(const T &x) noexcept { return {run(upFirst, x), run(upSecond, x)}; }

    /// One lower-rate sample from two in time order: the second chain's output
    /// is held back by one lower-rate sample.
    T decimate(const T &x0, const T &x1) noexcept
    {
        const T p = run(downFirst, x0);
        const T out = (p + delayed) * T(0.5);
        delayed = run(downSecond, x1);
        return out;
    }

    void reset() noexcept
    {
        for (auto *chain : {&upFirst, &upSecond, &downFirst, &downSecond})
            for (auto &section : *chain)
                section.state = T{};
        delayed = T{};
    }

    std::size_t firstChainLength() const noexcept { return upFirst.size(); }
    std::size_t secondChainLength() const noexcept { return upSecond.size(); }

  private:
    using Chain = AlignedVector<Allpass<T>>;

    static T run(Chain &chain, T x) noexcept
    {
        for (auto &section : chain)
            x = section.process(x);
        return x;
    }

    Chain upFirst, upSecond;
    Chain downFirst, downSecond;
    T delayed{};
};

/// Stages is 2: stage 0 between the host rate and twice it, stage 1 between twice and four times.
template <typename T, int Stages> class IirOversampler {
    static_assert(Stages == 2);

  public:
    explicit IirOversampler(const IirOversamplingFilterParameters<Stages> &parameters =
                                IirOversamplingFilterParameters<Stages>::defaultParameters())
    {
        for (int s = 0; s < Stages; ++s)
            stages[s].setCoefficients(parameters.stages[s]);
    }

    /// Four internal samples in time order: a0, a1, b0, b1.
    template <int K> std::array<T, 4> tickUp(const T &x) noexcept
    {
        static_assert(K == Stages);
        const auto [a, b] = stages[0].interpolate(x);
        const auto [a0, a1] = stages[1].interpolate(a);
        const auto [b0, b1] = stages[1].interpolate(b);
        return {a0, a1, b0, b1};
    }

    /// One host sample from four internal ones, the oldest first.
    template <int K> T tickDown(const std::array<T, 4> &y) noexcept
    {
        static_assert(K == Stages);
        const T u = stages[1].decimate(y[0], y[1]);
        const T v = stages[1].decimate(y[2], y[3]);
        return stages[0].decimate(u, v);
    }

    /// Clears the states; the coefficients stay.
    void reset() noexcept
    {
        for (auto &stage : stages)
            stage.reset();
    }

    std::array<IirPolyphaseOversamplingStage<T>, Stages> stages;
};

} // namespace kelmara::dsp
