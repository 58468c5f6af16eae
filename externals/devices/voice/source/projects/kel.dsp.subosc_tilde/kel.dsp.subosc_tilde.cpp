// The sub-oscillator device: no audio input, one outlet, the frequency,
// tone and auxiliary level as attributes, arguments and signal inlets.
// "reset" restarts both sines at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/sub_oscillator.h"

using kelmara::blocks::pland::SubOscillator;

namespace {
// Must stay a named constant: refpage_setup takes it as a template argument, where a literal is
// not allowed.
constexpr char k_refpage[] = "kel.dsp.subosc~";
}

class subosc_tilde : public orv::kel::dsp_wrapper<subosc_tilde, SubOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "An oscillator with waveshaping and an auxiliary sub-bass oscillator.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    // Max's sample rate at the moment of creation is passed to the base, and the body then
    // registers the attributes in inlet order, with add_io() last.
    explicit subosc_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // The default of 0.0 leaves the sine as it is; raising the value bends it towards a
        // square.
        add_inlet_attribute(info{"tone", "Tone", "Changes the tone by deforming the sine wave into a square wave."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setTone(static_cast<float>(v)); });
        // One octave below is half the frequency, so with the main oscillator at 440 Hz the sub
        // sounds at 220 Hz. The default of 0.0 leaves it out.
        add_inlet_attribute(info{"aux", "Auxiliary sub", "Sets the amount of a sub-oscillator one octave below."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setAux(static_cast<float>(v)); });
        add_io();
    }

    // Initialised ahead of the constructor body, and so before the attributes above are added.
    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(subosc_tilde);
