// The chip oscillator device: no audio input, one outlet, frequency, pulse
// width and arpeggio clock as attributes, arguments and signal inlets.
// "reset" reaches the block at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/chip.h"

using kelmara::blocks::pland::ChipOscillator;
using kelmara::blocks::pland::AnnotatedFrequency;

namespace {
// Drives ChipOscillator from three attributes, each callback narrowing a double to float and
// calling one setter. The unnamed namespace keeps k_refpage private to this source, so other
// devices can define the same name.
constexpr char k_refpage[] = "kel.dsp.chip~";
}

class chip_tilde : public orv::kel::dsp_wrapper<chip_tilde, ChipOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "A simple square wave oscillator producing sounds emulating an 8-bit game console.";
    static constexpr const char *class_author = "Orvane";

    explicit chip_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The frequency travels inside an AnnotatedFrequency built afresh for each value. Braces
        // do not accept an implicit narrowing from double to float, so the cast stays inside them.
        add_inlet_attribute(info{"frequency", "Frequency",
                                 "Sets the oscillator frequency in Hz."},
                            440.0, {0.0, 20500.0}, [this](double v) { block().setAnnotatedFrequency(AnnotatedFrequency{static_cast<float>(v)}); });
        add_inlet_attribute(info{"pulsewidth", "Pulse width",
                                 "Sets the pulse width and pitch offset of the second note in the arpeggio sequence."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setPulseWidth(static_cast<float>(v)); });
        // Unlike the frequency above, this is a 0 to 1 setting and not a value in Hz: 0.25 is
        // handed over as 0.25f, with no conversion here.
        add_inlet_attribute(info{"mod", "Modulation frequency",
                                 "Set the frequency of the modulator triggering "},
                            0.0, {0.0, 1.0}, [this](double v) { block().setModulationFrequency(static_cast<float>(v)); });
        add_io();
    }

    // As a member initializer this runs after the base is built and before the constructor body
    // adds the attributes.
    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(chip_tilde);
