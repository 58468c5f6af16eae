/*
 * Instantiates the freezer for six bin counts, each a power of two plus one.
 */
#include "externals/dsp/spectral/freezer.h"

namespace kelmara::blocks::spectral {

template class Freezer<257>;
template class Freezer<513>;
template class Freezer<1025>;
template class Freezer<2049>;
template class Freezer<4097>;
template class Freezer<8193>;

} // namespace kelmara::blocks::spectral
