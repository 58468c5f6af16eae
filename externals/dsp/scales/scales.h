#pragma once

// Note numbers and degrees of a scale given by its root and up to twelve
// ascending steps within the octave. Degree 0 is the root, degree n (the
// scale's size) the root an octave up; the root r is note r + 24.

#include <array>
#include <cmath>
#include <cstddef>

#include "externals/dsp/point.h"

namespace kelmara::scales {

struct ScaleDegreeOrigin {};
struct ScaleDegreeKind {};
struct NoteNumberOrigin {};
struct NoteNumberKind {};
struct OctaveOrigin {};

template <typename T> using ScaleDegree = datatype::Point<T, ScaleDegreeOrigin, ScaleDegreeKind>;
template <typename T> using NoteNumber = datatype::Point<T, NoteNumberOrigin, NoteNumberKind>;
using Root = datatype::Point<int, OctaveOrigin, NoteNumberKind>;

struct ScaleDefinition {
    std::array<int, 12> steps{}; // semitones above the root, ascending
    std::size_t size = 1;        // degrees in use, 1 to 12
};

namespace detail {

/// The degrees in use, held to 1 to 12: a size of 0 would divide by zero,
/// one above 12 read past the steps.
inline int degreesOf(const ScaleDefinition &scale) noexcept
{
    return scale.size < 1 ? 1 : scale.size > 12 ? 12 : static_cast<int>(scale.size);
}

/// N(g) = r + 24 + 12 floor(g / n) + steps[g mod n], floored exactly for
/// every degree.
inline long long noteOf(long long g, int root, const ScaleDefinition &scale) noexcept
{
    const int n = degreesOf(scale);
    long long q = g / n;
    if (g % n != 0 && g < 0)
        --q;
    return root + 24 + 12 * q + scale.steps[static_cast<std::size_t>(g - n * q)];
}

/// The degree nearest note, a tie going to the lower note.
inline long long nearestDegree(float note, int root, const ScaleDefinition &scale) noexcept
{
    const int n = degreesOf(scale);
    const float rel = note - static_cast<float>(root + 24);
    const float octave = std::floor(rel / 12.0f);
    const float p = rel - 12.0f * octave;
    const auto o = static_cast<long long>(octave);
    float best = 12.0f;
    int nearest = n - 1;
    // From the top down, a later (lower) step winning ties.
    for (int i = n - 1; i >= 0; --i) {
        const float distance = std::fabs(p - static_cast<float>(scale.steps[i]));
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    if (nearest == n - 1 && std::fabs(p - static_cast<float>(scale.steps[0] + 12)) < best)
        return n * (o + 1);
    if (nearest == 0 && std::fabs(p - static_cast<float>(scale.steps[n - 1] - 12)) <= best)
        return (n - 1) + n * (o - 1);
    return nearest + n * o;
}

} // namespace detail

inline NoteNumber<int> toNoteNumber(ScaleDegree<int> degree, Root root, const ScaleDefinition &scale) noexcept
{
    return {static_cast<int>(detail::noteOf(degree.value, root.value, scale))};
}

/// Linear in note numbers between the neighbouring whole degrees.
inline NoteNumber<float> toNoteNumber(ScaleDegree<float> degree, Root root, const ScaleDefinition &scale) noexcept
{
    const float a = std::floor(degree.value);
    const float b = std::ceil(degree.value);
    const float w = degree.value - a;
    const auto na = static_cast<float>(detail::noteOf(static_cast<long long>(a), root.value, scale));
    const auto nb = static_cast<float>(detail::noteOf(static_cast<long long>(b), root.value, scale));
    return {(1.0f - w) * na + w * nb};
}

/// The nearest degree; a note midway between two goes to the lower.
inline ScaleDegree<int> fitToScaleDegree(NoteNumber<float> note, Root root, const ScaleDefinition &scale) noexcept
{
    return {static_cast<int>(detail::nearestDegree(note.value, root.value, scale))};
}

/// The fractional degree of note between its bracketing degrees; equal
/// neighbouring steps give the lower degree.
inline ScaleDegree<float> mapToScaleDegree(NoteNumber<float> note, Root root, const ScaleDefinition &scale) noexcept
{
    const long long d = detail::nearestDegree(note.value, root.value, scale);
    const long long lower = static_cast<float>(detail::noteOf(d, root.value, scale)) > note.value ? d - 1 : d;
    const auto nl = static_cast<float>(detail::noteOf(lower, root.value, scale));
    const auto nu = static_cast<float>(detail::noteOf(lower + 1, root.value, scale));
    if (nu == nl)
        return {static_cast<float>(lower)};
    return {static_cast<float>(lower) + (note.value - nl) / (nu - nl)};
}

} // namespace kelmara::scales
