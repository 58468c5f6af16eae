// The murk filter device: one signal in and out, with frequency,
// resonance and drive as attributes, arguments and signal inlets.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/murk.h"

using kelmara::blocks::pland::Murk;

namespace {
// A named array rather than a literal, because refpage_setup takes it as a template argument and
// C++ does not allow a string literal there.
constexpr char k_refpage[] = "kel.dsp.murk~";
}

class murk_tilde : public orv::kel::dsp_wrapper<murk_tilde, Murk, 1, 1> {
public:
    static constexpr const char *class_description =
        "A filter that has two distortion stages. The first is a hard diode clipper on the input, and the second is a "
        "soft saturation on the output to add harmonics to the filtered resonant output.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "filter, effect";

    // The atoms parameter is unnamed, so nothing typed in the object box is read in this body. The
    // base gets the sample rate that sys_getsr() reports at construction, narrowed to float.
    explicit murk_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The lambda captures this and calls block() each time it runs, so it must not outlive the
        // object. Values arrive as double and are narrowed here because the setter is fed a float.
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the cutoff frequency in Hz."}, 2000.0, {0.0, 20500.0},
                            [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"resonance", "Resonance", "Sets the filter resonance."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setResonance(static_cast<float>(v)); });
        add_inlet_attribute(info{"drive", "Drive", "Sets the amount of filter drive."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setDrive(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(murk_tilde);
