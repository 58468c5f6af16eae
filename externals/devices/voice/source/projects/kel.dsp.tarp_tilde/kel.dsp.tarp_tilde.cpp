// The tarp kick/bass oscillator device: no audio input, one outlet, the
// frequency and tone parameters as attributes, arguments and signal inlets,
// the decay shape as an enumeration. "reset" is the trigger; it lands at
// the start of the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/tarp.h"

using kelmara::blocks::pland::TarpOscillator;

namespace {
constexpr char k_refpage[] = "kel.dsp.tarp~";
}

class tarp_tilde : public orv::kel::dsp_wrapper<tarp_tilde, TarpOscillator, 0, 1> {
public:
    static constexpr const char *class_description = "A kick/bass oscillator creating 808 style sounds.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    enum class decay { linear, cubic };

    explicit tarp_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"tone", "Tone",
                                 "Sets the aggressiveness by setting the resonance, drive, noise gain, ramp depth, "
                                 "and ramp shape of the kick oscillator."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setTone(static_cast<float>(v)); });
        add_attribute(info{"decay", "Frequency ramp decay shape", "Sets the frequency ramp decay shape"}, decay::linear,
                      {"linear", "cubic"}, [this](int32_t i) { block().setDecay(i); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(tarp_tilde);
