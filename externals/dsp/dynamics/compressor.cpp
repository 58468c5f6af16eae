#include "externals/dsp/dynamics/compressor.h"

namespace kelmara::blocks {

template class Compressor<dsp::StereoPair<float>>;

} // namespace kelmara::blocks
