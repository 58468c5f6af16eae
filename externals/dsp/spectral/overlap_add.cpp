/*
 * Instantiates the ring buffer for its three element types and the overlap-add for seven stereo
 * STFT formats, so the members of these templates are compiled here.
 */
#include "externals/dsp/spectral/overlap_add.h"

namespace kelmara::blocks {

template class RingBuffer<dsp::StereoPair<float>>;
template class RingBuffer<float>;
template class RingBuffer<bool>;

template class OverlapAdd<StftTraits<dsp::StereoPair<float>, 512, 4, 0>>;
template class OverlapAdd<StftTraits<dsp::StereoPair<float>, 1024, 4, 0>>;
template class OverlapAdd<StftTraits<dsp::StereoPair<float>, 2048, 4, 0>>;
template class OverlapAdd<StftTraits<dsp::StereoPair<float>, 4096, 4, 0>>;
template class OverlapAdd<StftTraits<dsp::StereoPair<float>, 8192, 4, 0>>;
template class OverlapAdd<StftTraits<dsp::StereoPair<float>, 16384, 4, 0>>;
// Size 1024 appears a second time, with 2 instead of 4, which makes it a separate type.
template class OverlapAdd<StftTraits<dsp::StereoPair<float>, 1024, 2, 0>>;

} // namespace kelmara::blocks
