/*
 * Instantiates the float envelope explicitly, compiling its members here.
 */
#include "externals/dsp/modulation/adsr_envelope.h"

namespace kelmara::blocks {

template class AdsrEnvelope<float>;

} // namespace kelmara::blocks
