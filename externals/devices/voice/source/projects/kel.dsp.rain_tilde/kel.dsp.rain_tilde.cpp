// The rain oscillator device: no audio input, one outlet, frequency,
// resonance and density as attributes, arguments and signal inlets.
// "reset" clears the filters and the wind's sway at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/rain.h"

using kelmara::blocks::pland::RainOscillator;

namespace {
constexpr char k_refpage[] = "kel.dsp.rain~";
}

class rain_tilde : public orv::kel::dsp_wrapper<rain_tilde, RainOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "An oscillator that mimics the sounds of raindrops mixed with wind.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit rain_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"resonance", "Resonance",
                                 "Sets the resonance intensity. Higher resonance makes the oscillator more tonal."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setResonance(static_cast<float>(v)); });
        add_inlet_attribute(info{"density", "Density", "The density of raindrops."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setDensity(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(rain_tilde);
