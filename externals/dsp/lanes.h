#pragma once

// The scalar lane of a sample type, and a scalar turned into a sample with
// that value in every lane: taps and coefficients are designed in double and
// stored in the sample type of the block that runs them.

#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/vec.h"

namespace kelmara::dsp {

template <typename T> struct LaneType {
    using type = T;
};
template <typename T> struct LaneType<StereoPair<T>> {
    using type = T;
};
template <typename T, int N> struct LaneType<Vec<T, N>> {
    using type = T;
};

/// v narrowed to T's lane type, in every lane of T.
template <typename T> T broadcast(double v) noexcept { return T(static_cast<typename LaneType<T>::type>(v)); }

} // namespace kelmara::dsp
