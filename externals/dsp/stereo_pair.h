#pragma once

// A left and a right of one type. A pair of samples is a two-lane value with
// lane-wise arithmetic; a pair of processing objects gives the stereo form of
// a mono block and only forwards construction to its members.

#include <algorithm>
#include <concepts>
#include <type_traits>

namespace kelmara::dsp {

template <typename T> struct StereoPair {
    T left{};
    T right{};

    StereoPair() = default;
    /// Left and right as given.
    StereoPair(const T &l, const T &r) : left(l), right(r) {}
    /// A sample pair with the same value on both sides.
    StereoPair(const T &both)
        requires std::is_arithmetic_v<T>
        : left(both), right(both)
    {
    }
    /// A pair of objects, both built from the same arguments.
    template <typename... Args>
        requires(!std::is_arithmetic_v<T> && sizeof...(Args) > 0 && std::constructible_from<T, const Args &...>)
    explicit StereoPair(const Args &...args) : left(args...), right(args...)
    {
    }

    // Lane-wise arithmetic of sample pairs; a scalar operand is used on both sides.
    friend StereoPair operator+(const StereoPair &a, const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return {a.left + b.left, a.right + b.right};
    }
    friend StereoPair operator-(const StereoPair &a, const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return {a.left - b.left, a.right - b.right};
    }
    friend StereoPair operator*(const StereoPair &a, const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return {a.left * b.left, a.right * b.right};
    }
    friend StereoPair operator/(const StereoPair &a, const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return {a.left / b.left, a.right / b.right};
    }
    friend StereoPair operator-(const StereoPair &a)
        requires std::is_arithmetic_v<T>
    {
        return {-a.left, -a.right};
    }
    StereoPair &operator+=(const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return *this = *this + b;
    }
    StereoPair &operator-=(const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return *this = *this - b;
    }
    StereoPair &operator*=(const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return *this = *this * b;
    }
    StereoPair &operator/=(const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return *this = *this / b;
    }
    friend bool operator==(const StereoPair &a, const StereoPair &b)
        requires std::is_arithmetic_v<T>
    {
        return a.left == b.left && a.right == b.right;
    }
};

template <typename T>
    requires std::is_arithmetic_v<T>
StereoPair<T> min(const StereoPair<T> &a, const StereoPair<T> &b)
{
    return {std::min(a.left, b.left), std::min(a.right, b.right)};
}

template <typename T>
    requires std::is_arithmetic_v<T>
StereoPair<T> max(const StereoPair<T> &a, const StereoPair<T> &b)
{
    return {std::max(a.left, b.left), std::max(a.right, b.right)};
}

} // namespace kelmara::dsp
