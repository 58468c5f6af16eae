#pragma once

// Two inputs and a function of them giving a pair of gains, with the inputs
// ramped linearly and the output stepped towards the function's value at
// the nearest ramp end. The owner reads the output once a sample (next);
// the inputs are brought up to date only when one of them changes, so a
// sample costs an add, not the function.

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "externals/dsp/stereo_pair.h"

namespace kelmara::dsp {

template <typename F, typename A, typename B> class RampCombiner {
  public:
    using Output = StereoPair<float>;

    RampCombiner(F function, A a, B b) : fn(std::move(function)), inputs{a, b}, output(fn(a, b)) {}

    /// Input I moves to v over n samples; n = 0, or an input that cannot
    /// ramp (a switch), sets it at once and the output with it.
    template <int I> void startRamp(const std::tuple_element_t<I, std::pair<A, B>> &v, std::uint64_t n) noexcept
    {
        catchUp();
        auto &input = std::get<I>(inputs);
        auto &slot = std::get<I>(ramps);
        using T = std::remove_cvref_t<decltype(input)>;
        if constexpr (rampable<T>) {
            if (n > 0) {
                slot.increment = (v - input) / static_cast<float>(n);
                slot.remaining = n;
            } else {
                input = v;
                slot = {};
            }
        } else {
            input = v;
        }
        aim();
    }

    /// The output of this sample; then one sample's step.
    Output next() noexcept
    {
        const Output y = output;
        output += step;
        if (nearest != 0 && ++count == nearest) {
            // A ramp has ended: the inputs catch up and the output aims at the next end.
            catchUp();
            aim();
        }
        return y;
    }

    const Output &value() const noexcept { return output; }
    const A &first() const noexcept { return inputs.first; }
    const B &second() const noexcept { return inputs.second; }

  private:
    template <typename T> static constexpr bool rampable = !std::is_same_v<T, bool>;

    template <typename T> struct Ramp {
        T increment{};
        std::uint64_t remaining = 0;
    };
    struct NoRamp {
        std::uint64_t remaining = 0;
    };
    template <typename T> using RampOf = std::conditional_t<rampable<T>, Ramp<T>, NoRamp>;

    // Each ramping input moves by the samples counted since the last update,
    // never past its end.
    void catchUp() noexcept
    {
        advance(inputs.first, ramps.first);
        advance(inputs.second, ramps.second);
        count = 0;
    }
    template <typename T, typename R> void advance(T &input, R &slot) noexcept
    {
        if constexpr (rampable<T>) {
            const std::uint64_t k = count < slot.remaining ? count : slot.remaining;
            input += slot.increment * static_cast<float>(k);
            slot.remaining -= k;
            if (slot.remaining == 0)
                slot.increment = T{};
        }
    }

    // The output takes the function's value now, then steps towards its
    // value at the nearest ramp end.
    void aim() noexcept
    {
        output = fn(inputs.first, inputs.second);
        step = Output{};
        const std::uint64_t r0 = ramps.first.remaining, r1 = ramps.second.remaining;
        nearest = r0 == 0 ? r1 : (r1 == 0 || r0 < r1 ? r0 : r1);
        if (nearest == 0)
            return;
        A a = inputs.first;
        B b = inputs.second;
        if constexpr (rampable<A>)
            a += ramps.first.increment * static_cast<float>(nearest < r0 ? nearest : r0);
        if constexpr (rampable<B>)
            b += ramps.second.increment * static_cast<float>(nearest < r1 ? nearest : r1);
        step = (fn(a, b) - output) / Output(static_cast<float>(nearest));
    }

    F fn;
    std::pair<A, B> inputs;
    std::pair<RampOf<A>, RampOf<B>> ramps;
    Output output;
    Output step{};
    std::uint64_t count = 0;
    std::uint64_t nearest = 0;
};

} // namespace kelmara::dsp
