// The two-operator FM oscillator device: no audio input, one outlet, the
// frequency, amount and ratio as attributes, arguments and signal inlets.
// It runs at no more than 44100 Hz inside; "reset" acts at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/simple_fm.h"

using kelmara::blocks::pland::SimpleFmOscillator;

namespace {
constexpr char k_refpage[] = "kel.dsp.simplefm~";
}

class simplefm_tilde : public orv::kel::dsp_wrapper<simplefm_tilde, SimpleFmOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "A simple two-operator FM oscillator with one carrier and one modulator.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit simplefm_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"amount", "FM amount", "Sets the amount of modulation."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setAmount(static_cast<float>(v)); });
        add_inlet_attribute(info{"ratio", "FM ratio",
                                 "Fade through increasing modulator ratios. Internally, this fades nonlinearly from "
                                 "a ratio of 0.0 up to 8.0, mapped to a macro value (0.0 - 1.0)."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setRatio(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(simplefm_tilde);
