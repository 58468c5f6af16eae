#pragma once

// Lane-wise SIMD values: N lanes of T in one 16-byte register, written on the
// compiler's vector extensions so that every operator is one SSE2 instruction
// (or a short sequence) on the x86-64 baseline.

#include <array>
#include <concepts>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelmara::dsp {

namespace detail {

/// The unsigned integer as wide as T: the lane type of T's masks.
template <typename T> struct MaskLane;
template <typename T>
    requires(sizeof(T) == 4)
struct MaskLane<T> {
    using type = unsigned int;
};
template <typename T>
    requires(sizeof(T) == 8)
struct MaskLane<T> {
    using type = unsigned long long;
};

/// The compiler's 16-byte vector of T.
template <typename T> struct NativeVector {
    typedef T type __attribute__((vector_size(16)));
};

} // namespace detail

template <typename T, int N> struct Vec {
    static_assert(sizeof(T) * N == 16, "a Vec fills one 16-byte register");
    static_assert(std::is_arithmetic_v<T>);

    using Native = typename detail::NativeVector<T>::type;
    using Lane = T;
    using Mask = Vec<typename detail::MaskLane<T>::type, N>;
    static constexpr int size = N;

    Native v{};

    Vec() noexcept = default;
    Vec(Native native) noexcept : v(native) {}
    /// Broadcast: every lane holds the scalar.
    Vec(T scalar) noexcept : v(Native{} + scalar) {}
    /// One value per lane, lane 0 first.
    template <typename... Ts>
        requires(sizeof...(Ts) == N && N > 1 && (std::convertible_to<Ts, T> && ...))
    Vec(Ts... lanes) noexcept : v{static_cast<T>(lanes)...}
    {
    }

    T operator[](int lane) const noexcept { return v[lane]; }

    /// Writes value into one lane and leaves the others.
    void loadAtIndex(T value, int lane) noexcept
    {
        const auto &mask = sMask()[lane];
        v = (Native)((bits(Vec(value)) & mask) | (bits(*this) & ~mask));
    }

    /// One mask per lane with only that lane's bits set, built on first use.
    static const std::array<typename Mask::Native, N> &sMask() noexcept
    {
        static const auto table = [] {
            std::array<typename Mask::Native, N> masks{};
            for (int i = 0; i < N; ++i)
                masks[i][i] = ~typename detail::MaskLane<T>::type{0};
            return masks;
        }();
        return table;
    }

    // Arithmetic; a scalar operand is broadcast.
    friend Vec operator+(const Vec &a, const Vec &b) noexcept { return a.v + b.v; }
    friend Vec operator-(const Vec &a, const Vec &b) noexcept { return a.v - b.v; }
    friend Vec operator*(const Vec &a, const Vec &b) noexcept { return a.v * b.v; }
    friend Vec operator/(const Vec &a, const Vec &b) noexcept { return a.v / b.v; }
    friend Vec operator-(const Vec &a) noexcept { return -a.v; }
    Vec &operator+=(const Vec &b) noexcept { return v += b.v, *this; }
    Vec &operator-=(const Vec &b) noexcept { return v -= b.v, *this; }
    Vec &operator*=(const Vec &b) noexcept { return v *= b.v, *this; }
    Vec &operator/=(const Vec &b) noexcept { return v /= b.v, *this; }

    // Bit operations and logical shifts of integer lanes.
    friend Vec operator&(const Vec &a, const Vec &b) noexcept
        requires std::integral<T>
    {
        return a.v & b.v;
    }
    friend Vec operator|(const Vec &a, const Vec &b) noexcept
        requires std::integral<T>
    {
        return a.v | b.v;
    }
    friend Vec operator^(const Vec &a, const Vec &b) noexcept
        requires std::integral<T>
    {
        return a.v ^ b.v;
    }
    friend Vec operator~(const Vec &a) noexcept
        requires std::integral<T>
    {
        return ~a.v;
    }
    friend Vec operator<<(const Vec &a, int count) noexcept
        requires std::integral<T>
    {
        return a.v << count;
    }
    friend Vec operator>>(const Vec &a, int count) noexcept
        requires std::integral<T>
    {
        return a.v >> count;
    }

    // Comparisons: all bits set in a lane where they hold, clear elsewhere.
    friend Mask operator==(const Vec &a, const Vec &b) noexcept { return mask(a.v == b.v); }
    friend Mask operator!=(const Vec &a, const Vec &b) noexcept { return mask(a.v != b.v); }
    friend Mask operator<(const Vec &a, const Vec &b) noexcept { return mask(a.v < b.v); }
    friend Mask operator<=(const Vec &a, const Vec &b) noexcept { return mask(a.v <= b.v); }
    friend Mask operator>(const Vec &a, const Vec &b) noexcept { return mask(a.v > b.v); }
    friend Mask operator>=(const Vec &a, const Vec &b) noexcept { return mask(a.v >= b.v); }

  private:
    template <typename C> static Mask mask(C comparison) noexcept
    {
        return (typename Mask::Native)comparison;
    }
    static typename Mask::Native bits(const Vec &a) noexcept { return (typename Mask::Native)a.v; }
};

/// The bits of a's lanes read as lanes of U (no conversion).
template <typename U, typename T, int N> Vec<U, 16 / sizeof(U)> bitCast(const Vec<T, N> &a) noexcept
{
    return (typename Vec<U, 16 / sizeof(U)>::Native)a.v;
}

/// Lane-wise conversion between float and integer lanes; float to integer truncates.
template <typename U, typename T, int N> Vec<U, N> convert(const Vec<T, N> &a) noexcept
{
    return __builtin_convertvector(a.v, typename Vec<U, N>::Native);
}

/// Per lane: a where the mask is set, b where it is clear.
template <typename T, int N>
Vec<T, N> select(const typename Vec<T, N>::Mask &mask, const Vec<T, N> &a, const Vec<T, N> &b) noexcept
{
    const auto ab = bitCast<typename Vec<T, N>::Mask::Lane>(a);
    const auto bb = bitCast<typename Vec<T, N>::Mask::Lane>(b);
    return bitCast<T>((mask & ab) | (~mask & bb));
}

// minps and maxps answer exactly a < b ? a : b and a > b ? a : b, NaN and
// signed zeros included; the compiler does not find them in the select.
template <typename T, int N> Vec<T, N> min(const Vec<T, N> &a, const Vec<T, N> &b) noexcept
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, float>)
        return Vec<T, N>(_mm_min_ps(a.v, b.v));
    else if constexpr (std::is_same_v<T, double>)
        return Vec<T, N>(_mm_min_pd(a.v, b.v));
    else
#endif
        return select<T, N>(a < b, a, b);
}

template <typename T, int N> Vec<T, N> max(const Vec<T, N> &a, const Vec<T, N> &b) noexcept
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, float>)
        return Vec<T, N>(_mm_max_ps(a.v, b.v));
    else if constexpr (std::is_same_v<T, double>)
        return Vec<T, N>(_mm_max_pd(a.v, b.v));
    else
#endif
        return select<T, N>(a > b, a, b);
}

/// |a| per lane: the sign bit cleared.
template <int N> Vec<float, N> abs(const Vec<float, N> &a) noexcept
{
    return bitCast<float>(bitCast<unsigned int>(a) & Vec<unsigned int, N>(0x7FFFFFFFu));
}

/// The magnitude of a with the sign bit of sign, per lane.
template <int N> Vec<float, N> copySign(const Vec<float, N> &a, const Vec<float, N> &sign) noexcept
{
    const Vec<unsigned int, N> bit(0x80000000u);
    return bitCast<float>((bitCast<unsigned int>(a) & ~bit) | (bitCast<unsigned int>(sign) & bit));
}

template <int N> Vec<double, N> abs(const Vec<double, N> &a) noexcept
{
    return bitCast<double>(bitCast<unsigned long long>(a) & Vec<unsigned long long, N>(0x7FFFFFFFFFFFFFFFull));
}

template <int N> Vec<double, N> copySign(const Vec<double, N> &a, const Vec<double, N> &sign) noexcept
{
    const Vec<unsigned long long, N> bit(0x8000000000000000ull);
    return bitCast<double>((bitCast<unsigned long long>(a) & ~bit) | (bitCast<unsigned long long>(sign) & bit));
}

/// Whether any lane of a mask is set.
template <typename T, int N>
    requires std::unsigned_integral<T>
bool anyLane(const Vec<T, N> &mask) noexcept
{
    T bits = 0;
    for (int i = 0; i < N; ++i)
        bits |= mask.v[i];
    return bits != 0;
}

/// The largest whole number not above a, per lane, for |a| below 2^31.
template <int N> Vec<float, N> floor(const Vec<float, N> &a) noexcept
{
    const Vec<float, N> t = convert<float>(convert<int>(a));
    return t - select<float, N>(t > a, Vec<float, N>(1.0f), Vec<float, N>(0.0f));
}

} // namespace kelmara::dsp
