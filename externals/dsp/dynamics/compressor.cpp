/*
 * Instantiates both compressor forms; each leaves out the other's constrained tick helper.
 */
#include "externals/dsp/dynamics/compressor.h"

namespace kelmara::blocks {

template class Compressor<dsp::StereoPair<float>>;
template class Compressor<double>;

} // namespace kelmara::blocks
