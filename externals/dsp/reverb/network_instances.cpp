/*
 * Explicitly instantiates the network, diffuser and crossover templates, so each member function
 * is compiled here.
 */
#include "externals/dsp/reverb/crossover.h"
#include "externals/dsp/reverb/feedback_delay_network.h"
#include "externals/dsp/reverb/schroeder_allpass.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks {

// The class's static_assert admits only 8 or 4 lines, of float.
template class FeedbackDelayNetwork<float, 8>;
template class FeedbackDelayNetwork<float, 4>;

} // namespace kelmara::blocks

namespace kelmara::dsp {

template struct SchroederAllpass<float>;
template class Crossover<StereoPair<float>, 8>;

} // namespace kelmara::dsp
