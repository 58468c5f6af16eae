#pragma once

// A complex value for spectral bins: plain arithmetic without the library's
// infinity and NaN recovery, so a bin multiply is four multiplies and two adds.

#include <cmath>

namespace kelmara::dsp {

template <typename T> struct Complex {
    T real{};
    T imag{};

    friend Complex operator+(const Complex &a, const Complex &b) noexcept { return {a.real + b.real, a.imag + b.imag}; }
    friend Complex operator-(const Complex &a, const Complex &b) noexcept { return {a.real - b.real, a.imag - b.imag}; }
    friend Complex operator*(const Complex &a, const Complex &b) noexcept
    {
        return {a.real * b.real - a.imag * b.imag, a.real * b.imag + a.imag * b.real};
    }
    friend Complex operator*(const Complex &a, T s) noexcept { return {a.real * s, a.imag * s}; }
    friend Complex operator*(T s, const Complex &a) noexcept { return {s * a.real, s * a.imag}; }
    Complex &operator+=(const Complex &b) noexcept { return *this = *this + b; }
    Complex &operator*=(const Complex &b) noexcept { return *this = *this * b; }
    friend bool operator==(const Complex &a, const Complex &b) noexcept = default;
};

template <typename T> Complex<T> conj(const Complex<T> &a) noexcept { return {a.real, -a.imag}; }

/// The squared magnitude.
template <typename T> T norm(const Complex<T> &a) noexcept { return a.real * a.real + a.imag * a.imag; }

template <typename T> T abs(const Complex<T> &a) noexcept { return std::sqrt(norm(a)); }

} // namespace kelmara::dsp
