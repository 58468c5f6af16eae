#pragma once

// A scalar function applied to each lane of a stereo pair: the fast
// functions are scalar, the blocks that use them run on pairs.

#include "externals/dsp/stereo_pair.h"

namespace kelmara::dsp {

template <typename F> float lanewise(F &&f, float x) { return f(x); }

template <typename T, typename F> StereoPair<T> lanewise(F &&f, const StereoPair<T> &x)
{
    return {f(x.left), f(x.right)};
}

} // namespace kelmara::dsp
