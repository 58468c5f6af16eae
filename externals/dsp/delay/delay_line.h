#pragma once

// A circular sample history: the newest element moves one place down each
// write, so the element written k samples ago sits k places above it and a
// read wraps with one conditional subtraction instead of a modulo.

#include <algorithm>
#include <cstdint>

#include "externals/dsp/aligned_array.h"

namespace kelmara::dsp {

/// Variant is 0 in every instance.
template <typename T, int Variant = 0> class DelayLine {
    static_assert(Variant == 0);

  public:
    DelayLine() = default;
    explicit DelayLine(std::uint64_t size) { resize(size); }

    /// The newest element moves one place down (0 wraps to the top).
    void write(const T &value) noexcept
    {
        position = (position == 0 ? size_ : position) - 1;
        storage[position] = value;
    }

    /// The element written `age` writes ago (0 the newest); age must be below size().
    const T &read(std::uint64_t age) const noexcept
    {
        std::uint64_t index = position + age;
        if (index >= size_)
            index -= size_;
        return storage[index];
    }

    /// Changes the length keeping every age below both lengths; older ages
    /// read 0 after growing; the newest element is then at position 0. A
    /// failed allocation leaves the line as it was.
    void resize(std::uint64_t n)
    {
        if (n == size_)
            return;
        AlignedVector<T> grown(n, T{});
        const std::uint64_t kept = std::min(size_, n);
        const std::uint64_t first = std::min(size_ - position, n);
        std::copy_n(storage.begin() + position, first, grown.begin());
        std::copy_n(storage.begin(), kept - first, grown.begin() + first);
        storage.swap(grown);
        size_ = n;
        position = 0;
    }

    /// Zeroes every element; the length and position stay.
    void clear() noexcept { std::fill(storage.begin(), storage.end(), T{}); }

    std::uint64_t size() const noexcept { return size_; }
    /// The index of the newest element in the storage.
    std::uint64_t newestIndex() const noexcept { return position; }

  private:
    AlignedVector<T> storage;
    std::uint64_t size_ = 0;
    std::uint64_t position = 0;
};

/// The four-point Hermite interpolation between y0 and y1 at fraction f, ym1
/// before y0 and y2 after y1.
template <typename T> T fourPointRead(const T &ym1, const T &y0, const T &y1, const T &y2, const T &f) noexcept
{
    const T c1 = T(0.5f) * (y1 - ym1);
    const T c3 = T(1.5f) * (y0 - y1) + T(0.5f) * (y2 - ym1);
    const T c2 = ym1 - y0 + c1 - c3;
    return ((c3 * f + c2) * f + c1) * f + y0;
}

/// The four-point Hermite read of a line at a fractional delay d >= 1
/// (ages floor(d) - 1 .. floor(d) + 2, age 0 the newest). Only the `valid`
/// newest elements hold written samples: an older tap reads 0, so a line
/// cleared down to a few elements never plays what it held before.
template <typename T, int Variant>
T hermiteRead(const DelayLine<T, Variant> &line, std::uint64_t valid, double d) noexcept
{
    const auto i = static_cast<std::uint64_t>(d);
    const T f(static_cast<float>(d - static_cast<double>(i)));
    const auto tap = [&](std::uint64_t age) { return age < valid ? line.read(age) : T{}; };
    return fourPointRead(tap(i - 1), tap(i), tap(i + 1), tap(i + 2), f);
}

} // namespace kelmara::dsp
