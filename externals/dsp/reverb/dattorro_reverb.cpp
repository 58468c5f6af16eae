/*
 * Compiles every member of the plate for float pairs and double.
 */
#include "externals/dsp/reverb/dattorro_reverb.h"

namespace kelmara::blocks {

template class DattorroReverb<dsp::StereoPair<float>>;
template class DattorroReverb<double>;

} // namespace kelmara::blocks
