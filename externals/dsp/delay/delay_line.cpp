/*
 * Explicitly instantiates the delay-line and tape-modulation templates, compiling their members
 * for the listed element types.
 */
#include "externals/dsp/delay/delay_line.h"

#include "externals/dsp/delay/pseudo_tape_modulation.h"
#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/vec.h"

namespace kelmara::dsp {

template class DelayLine<float, 0>;
template class DelayLine<double, 0>;
template class DelayLine<StereoPair<float>, 0>;
template class DelayLine<Vec<float, 4>, 0>;
// Holds the 32.32 tape speeds; integer sums stay exact as findReadIndex slides its window.
template class DelayLine<long long, 0>;

} // namespace kelmara::dsp

namespace kelmara::blocks {

template class PseudoTapeModulation<float, false>;
template class PseudoTapeModulation<float, true>;

} // namespace kelmara::blocks
