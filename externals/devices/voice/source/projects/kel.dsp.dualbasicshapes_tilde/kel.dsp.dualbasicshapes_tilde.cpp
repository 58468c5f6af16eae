// The dual basic-shapes oscillator device: no audio input, one outlet,
// frequency, shape and detune as attributes, arguments and signal inlets.
// "reset" reaches the block at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/dual_basic_shapes.h"

using kelmara::blocks::pland::DualBasicShapesOscillator;

namespace {
// Presents DualBasicShapesOscillator as a Max object whose three parameters reach the block
// through one setter each. The array's address is fixed at compile time, as its use as a template
// argument below requires.
constexpr char k_refpage[] = "kel.dsp.dualbasicshapes~";
}

class dualbasicshapes_tilde : public orv::kel::dsp_wrapper<dualbasicshapes_tilde, DualBasicShapesOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "A dual oscillator which fades between basic shapes (sine, triangle, saw, square).";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit dualbasicshapes_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency",
                                 "Sets the oscillator frequency in Hz."},
                            440.0, {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // One control crosses all four shapes in the listed order, so the default of 0 starts at
        // the sine and 1 ends at the pulse.
        add_inlet_attribute(info{"shape", "Wave shape",
                                 "Fade between sine, triangle, saw, and pulse wave shapes (0.0 - 1.0)."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setShape(static_cast<float>(v)); });
        // By its text, 0 is a state of its own and not just a very small detune: the second
        // oscillator is pulled back into line with the first. That is also the default, so a fresh
        // device starts with the two converging.
        add_inlet_attribute(info{"detune", "Detune",
                                 "How much to detune the second oscillator (0.0 - 1.0). For a value of 0, the second oscillator chases the phase of the first oscillator so that they line up again."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setDetune(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(dualbasicshapes_tilde);
