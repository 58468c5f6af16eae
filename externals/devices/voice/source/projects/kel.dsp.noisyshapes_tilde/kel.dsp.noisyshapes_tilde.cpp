// The noisy-shapes oscillator device: no audio input, one outlet, the
// frequency, shape and rough parameters as attributes, arguments and
// signal inlets. "reset" restarts the waveform at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/noisy_shapes.h"

using kelmara::blocks::pland::NoisyShapesOscillator;

namespace {
// Needs static storage and a name of its own: its address is the template argument of
// refpage_setup below.
constexpr char k_refpage[] = "kel.dsp.noisyshapes~";
}

class noisyshapes_tilde : public orv::kel::dsp_wrapper<noisyshapes_tilde, NoisyShapesOscillator, 0, 1> {
public:
    static constexpr const char *class_description = "A dual oscillator with noise bursts and waveshaping.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    // The base is built first, from the current Max sample rate, so block() belongs to a finished
    // base by the time the lambdas are registered.
    explicit noisyshapes_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The range is fixed and does not follow the sample rate. At 32000 Hz the top of 20500
        // lies above half the rate, 16000, and the lambda passes it on without a clamp.
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"shape", "Waveform shape",
                                 "Morphs through the basic waveforms: sine, triangle, saw, square."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setShape(static_cast<float>(v)); });
        add_inlet_attribute(info{"rough", "Rough", "Adds noise, distortion, and a sub-oscillator."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setRough(static_cast<float>(v)); });
        add_io();
    }

    // As a member initialiser this runs after the base constructor but before the constructor
    // body, so the message exists before the first attribute is added.
    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(noisyshapes_tilde);
