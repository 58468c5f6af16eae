#pragma once

// Window tables described by a small value (length and shape) and generated
// when a block is built or resized, never per sample. Values are computed in
// double and narrowed when a float table stores them.

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <variant>

#include <boost/math/special_functions/bessel.hpp>

#include "externals/dsp/aligned_array.h"

namespace kelmara::dsp {

/// Symmetric: the last point mirrors the first (denominator N - 1).
/// Periodic: one period of a periodic window (denominator N).
enum class Sampling { Symmetric, Periodic };

struct WindowPrototype {
    struct Kaiser {
        double beta;
    };
    struct Hann {
        Sampling sampling;
    };
    struct Blackman {
        Sampling sampling;
    };
    struct Rectangular {
    };

    std::uint64_t length;
    std::variant<Kaiser, Hann, Blackman, Rectangular> shape;
};

struct WindowPrototypes {
    static WindowPrototype makeKaiser(std::uint64_t length, double beta) { return {length, WindowPrototype::Kaiser{beta}}; }
    static WindowPrototype makeHann(std::uint64_t length, Sampling sampling)
    {
        return {length, WindowPrototype::Hann{sampling}};
    }
};

namespace detail {

/// Visited with a prototype's shape, returns that shape's table of `length` values.
template <typename T> struct WindowFunctionGenerator {
    std::uint64_t length;

    /// Always symmetric. The Bessel function runs on doubles: an I0 past the
    /// largest double raises the numeric library's overflow error.
    AlignedVector<T> operator()(const WindowPrototype::Kaiser &kaiser) const
    {
        if (length <= 1)
            return AlignedVector<T>(length, T(1));
        AlignedVector<T> table(length);
        const double denominator = boost::math::cyl_bessel_i(0.0, kaiser.beta);
        const double last = static_cast<double>(length - 1);
        for (std::uint64_t i = 0; i < length; ++i) {
            const double c = 2.0 * static_cast<double>(i) / last - 1.0;
            table[i] = static_cast<T>(boost::math::cyl_bessel_i(0.0, kaiser.beta * std::sqrt(1.0 - c * c)) / denominator);
        }
        return table;
    }

    AlignedVector<T> operator()(const WindowPrototype::Hann &hann) const
    {
        if (length <= 1)
            return AlignedVector<T>(length, T(1));
        return generalizedCosineWindow({0.5, 0.5, 0.0}, hann.sampling);
    }

    AlignedVector<T> operator()(const WindowPrototype::Blackman &blackman) const
    {
        if (length <= 1)
            return AlignedVector<T>(length, T(1));
        return generalizedCosineWindow({0.42, 0.5, 0.08}, blackman.sampling);
    }

    AlignedVector<T> operator()(const WindowPrototype::Rectangular &) const { return AlignedVector<T>(length, T(1)); }

    /// a0 - a1 cos(2 pi i / d) + a2 cos(4 pi i / d); callers pass a length of 2 or more.
    AlignedVector<T> generalizedCosineWindow(const std::array<double, 3> &a, Sampling sampling) const
    {
        AlignedVector<T> table(length);
        const double d = static_cast<double>(sampling == Sampling::Symmetric ? length - 1 : length);
        for (std::uint64_t i = 0; i < length; ++i) {
            const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / d;
            table[i] = static_cast<T>(a[0] - a[1] * std::cos(x) + a[2] * std::cos(2.0 * x));
        }
        return table;
    }
};

} // namespace detail

} // namespace kelmara::dsp
