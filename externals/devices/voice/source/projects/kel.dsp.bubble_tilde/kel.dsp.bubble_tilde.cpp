// The bubble oscillator device: no audio input, one outlet, frequency,
// rate and randomness as attributes, arguments and signal inlets. "reset"
// silences the bubbles and starts one at the start of the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/bubble.h"

using kelmara::blocks::pland::BubbleOscillator;

namespace {
// Wraps BubbleOscillator as a Max object: the constructor builds the block at the rate sys_getsr()
// gives, and three attribute callbacks pass values on to its setters as floats. The page name is
// an array with static storage because refpage_setup takes it as a template argument, where a
// string literal is not allowed.
constexpr char k_refpage[] = "kel.dsp.bubble~";
}

class bubble_tilde : public orv::kel::dsp_wrapper<bubble_tilde, BubbleOscillator, 0, 1> {
public:
    static constexpr const char *class_description = "A simulation of the sound of bubbles in water.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit bubble_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The range is fixed, not derived from the sample rate: 20500 Hz lies below Nyquist at
        // 44100 Hz (22050) but above it at 32000 Hz (16000), and this callback does not limit it.
        add_inlet_attribute(info{"frequency", "Frequency",
                                 "Sets the average size of bubbles which is roughly equivalent to the fundamental "
                                 "frequency."},
                            440.0, {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // The value goes to setMacro1 unscaled: 0.5 is passed as 0.5f, not as a number of bubbles
        // per second.
        add_inlet_attribute(info{"rate", "Rate", "Sets the rate of bubble generation (0.0 - 1.0)."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setMacro1(static_cast<float>(v)); });
        add_inlet_attribute(info{"randomness", "Randomness",
                                 "Set the randomness of bubble size (0.0 - 1.0). Note that 0.0 will still have some "
                                 "randomness."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setRandomness(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(bubble_tilde);
