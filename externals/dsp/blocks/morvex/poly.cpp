/*
 * Instantiates the float voice and its 16-voice manager in this unit.
 */
#include "externals/dsp/blocks/morvex/poly.h"

namespace kelmara::blocks::morvex {

template class MorvexPolyVoice<float>;
template class Poly<16, Voice, voicestealing::StealOldest>;

} // namespace kelmara::blocks::morvex
