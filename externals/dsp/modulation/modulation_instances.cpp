#include "externals/dsp/modulation/adsr_envelope.h"
#include "externals/dsp/modulation/envelope_follower.h"
#include "externals/dsp/modulation/stereo_lfo.h"

namespace kelmara::blocks {

template class AdsrEnvelope<float>;
template class AdsrEnvelope<double>;
template class StereoLfo<float>;
template class StereoLfo<double>;
template class EnvelopeFollower<dsp::StereoPair<float>>;

} // namespace kelmara::blocks
