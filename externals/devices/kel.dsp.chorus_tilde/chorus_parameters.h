#pragma once

// What the chorus, ensemble and vibrato objects share: the chorus block in
// their mode on every new block, and their common parameters, each object
// declaring them in its own order.

#include "kel.h"

#include "externals/dsp/blocks/chorus/chorus.h"
#include "externals/dsp/fast_math.h"

namespace chorus_device {

using kelmara::blocks::chorus::Chorus;
using kelmara::blocks::chorus::ChorusModes;

/// Each new block goes into the mode before the parameters reach it again.
template <typename Device> void select_mode(Device &d, ChorusModes mode)
{
    d.set_block_hook([&d, mode](double, int) { d.block().setMode(mode); });
}

/// Rate, mod and feedback, the three signal inlets; the rate drives all
/// three voices whatever the mode.
template <typename Device> void add_inlet_parameters(Device &d)
{
    using orv::kel::info;
    d.add_inlet_attribute(info{"rate", "Modulation rate", "Sets the frequency of modulation in Hz."}, 0.9, {0.1, 15.0},
                          [&d](double v) {
                              for (std::size_t i = 0; i < 3; ++i)
                                  d.block().modulator(i).setFrequency(static_cast<float>(v));
                          });
    d.add_inlet_attribute(info{"mod", "Modulation amount", "Sets the modulation depth."}, 0.5, {0.0, 1.0},
                          [&d](double v) { d.block().setAmount(static_cast<float>(v)); });
    d.add_inlet_attribute(info{"feedback", "Feedback", "Sets the amount of feedback from the output to the input."}, 0.0,
                          {0.0, 1.0}, [&d](double v) { d.block().setFeedback(static_cast<float>(v)); });
}

template <typename Device> void add_invert_parameter(Device &d)
{
    d.add_attribute(orv::kel::info{"invert", "Invert feedback polarity", "Invert the feedback polarity."}, false,
                    [&d](bool v) { d.block().setInvertFeedback(v); });
}

/// Kept by the block in every mode, heard only in the vibrato mode.
template <typename Device> void add_shaping_parameter(Device &d)
{
    d.add_attribute(orv::kel::info{"shaping", "LFO shaping", "Sets the LFO shaping, morphing from sine to triangle."},
                    0.0, {0.0, 1.0}, [&d](double v) { d.block().setLfoShaping(static_cast<float>(v)); });
}

/// Width, warmth and gain; the width reaches the block as it is, so 1
/// keeps the image and the default halves the side signal.
template <typename Device> void add_output_parameters(Device &d)
{
    using orv::kel::info;
    d.add_attribute(info{"width", "Stereo width",
                         "Sets the stereo width where 0 is mono, 0.5 is unchanged, and 1 is the maximum increased "
                         "width."},
                    0.5, {0.0, 1.0}, [&d](double v) { d.block().setWidth(static_cast<float>(v)); });
    d.add_attribute(info{"warmth", "Warmth", "Sets the amount of distortion and filtering"}, 0.0, {0.0, 1.0},
                    [&d](double v) { d.block().setWarmth(static_cast<float>(v)); });
    d.add_attribute(info{"gain", "Gain", "Sets the gain in dB."}, 0.0, {-70.6, 6.0},
                    [&d](double v) { d.block().setGain(kelmara::dsp::decibelsToGain(static_cast<float>(v))); });
}

} // namespace chorus_device
