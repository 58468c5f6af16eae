/*
 * Instantiates the whole onset detector for six stereo STFT formats that differ only in their
 * first number, from 512 to 16384, so each member is compiled for each format.
 */
#include "externals/dsp/spectral/onset_detector.h"

#include "externals/dsp/spectral/overlap_add.h"

namespace kelmara::blocks {

template class OnsetDetector<StftTraits<dsp::StereoPair<float>, 512, 4, 0>>;
template class OnsetDetector<StftTraits<dsp::StereoPair<float>, 1024, 4, 0>>;
template class OnsetDetector<StftTraits<dsp::StereoPair<float>, 2048, 4, 0>>;
template class OnsetDetector<StftTraits<dsp::StereoPair<float>, 4096, 4, 0>>;
template class OnsetDetector<StftTraits<dsp::StereoPair<float>, 8192, 4, 0>>;
template class OnsetDetector<StftTraits<dsp::StereoPair<float>, 16384, 4, 0>>;

} // namespace kelmara::blocks
