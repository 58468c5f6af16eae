#pragma once

// One all-pass diffuser section of the algorithmic reverbs, as data: each
// reverb runs its own step over the line (w = x - gain d, write w, output
// gain w + d, with d the line read at the delay).

#include <cstdint>

#include "externals/dsp/delay/delay_line.h"

namespace kelmara::dsp {

template <typename T> struct SchroederAllpass {
    DelayLine<T, 0> line{3}; // delay + 1
    std::uint64_t delay = 2;
    T gain = 0;
};

} // namespace kelmara::dsp
