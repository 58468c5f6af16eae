// The harmonic-FM oscillator device: no audio input, one outlet, frequency,
// FM amount and ratio as attributes, arguments and signal inlets.
// "reset" reaches the block at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/harmonic_fm.h"

using kelmara::blocks::pland::HarmonicFmOscillator;

namespace {
// Makes HarmonicFmOscillator available in Max, passing a pitch in Hz and two macro values to the
// block as floats.
constexpr char k_refpage[] = "kel.dsp.harmonicfm~";
}

class harmonicfm_tilde : public orv::kel::dsp_wrapper<harmonicfm_tilde, HarmonicFmOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "A macro oscillator that smoothly fades between FM oscillators with increasing modulator ratios.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "generator";

    explicit harmonicfm_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The starting pitch is 400 Hz here. Changing a default alters how existing patches sound
        // wherever they leave the attribute unset.
        add_inlet_attribute(info{"frequency", "Frequency",
                                 "Sets the oscillator frequency in Hz."},
                            400.0, {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"amount", "FM amount",
                                 "Sets the amount of modulation."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setAmount(static_cast<float>(v)); });
        // The value is a position in a set of ratios, not a ratio: 1.0 means the end of the set
        // and not a modulator at the carrier's frequency. Since values below 0.5 produce
        // subharmonics, the default of 0 starts at that end, and ratios without them begin at 0.5.
        add_inlet_attribute(info{"ratio", "FM ratio",
                                 "Fade through increasing modulator ratios. Note that this fades between a predefined set of ratios, so the available range of this attribute is 0.0 to 1.0. Values below 0.5 produce subharmonics."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setRatio(static_cast<float>(v)); });
        add_io();
    }

    // Built before the constructor body runs, so this message already exists when the three
    // attributes are added.
    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(harmonicfm_tilde);
