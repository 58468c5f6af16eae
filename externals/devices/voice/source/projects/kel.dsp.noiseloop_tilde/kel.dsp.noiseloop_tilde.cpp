// The noise-loop oscillator device: no audio input, one outlet, frequency,
// rate and fade as attributes, arguments and signal inlets. "reset"
// restarts the windows and read heads at the start of the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/noise_loop.h"

using kelmara::blocks::pland::NoiseLoop;

namespace {
constexpr char k_refpage[] = "kel.dsp.noiseloop~";
}

class noiseloop_tilde : public orv::kel::dsp_wrapper<noiseloop_tilde, NoiseLoop, 0, 1> {
public:
    static constexpr const char *class_description =
        "An oscillator that loops a noise buffer at fast rates to produce granular-esque tonal sounds.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit noiseloop_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency",
                                 "Sets the frequency of the noise loop by controlling the period of the noise loop."},
                            440.0, {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"rate", "Rate", "Sets the rate at which the windows of different noise loops occur."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setRate(static_cast<float>(v)); });
        add_inlet_attribute(info{"fade", "Fade", "Sets the smoothness of transitions between the noise loops."}, 0.0,
                            {0.0, 1.0}, [this](double v) { block().setFade(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(noiseloop_tilde);
