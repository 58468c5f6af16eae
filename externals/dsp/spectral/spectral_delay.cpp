/*
 * Explicitly instantiates the per-bin delay for six spectrum sizes.
 */
#include "externals/dsp/spectral/spectral_delay.h"

namespace kelmara::blocks::spectral {

// B is N / 2 + 1: 257 bins for N = 512, 8193 for 16384.
template class SpectralDelay<257>;
template class SpectralDelay<513>;
template class SpectralDelay<1025>;
template class SpectralDelay<2049>;
template class SpectralDelay<4097>;
template class SpectralDelay<8193>;

} // namespace kelmara::blocks::spectral
