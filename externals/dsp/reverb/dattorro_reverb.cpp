#include "externals/dsp/reverb/dattorro_reverb.h"

namespace kelmara::blocks {

template class DattorroReverb<dsp::StereoPair<float>>;

} // namespace kelmara::blocks
