// The fold-FM oscillator device: no audio input, one outlet, frequency,
// modulation and shaping as attributes, arguments and signal inlets.
// "reset" reaches the block at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/fold_fm.h"

using kelmara::blocks::pland::FoldFmOscillator;

namespace {
// Offers FoldFmOscillator as a Max object: a pitch in Hz and two independent 0 to 1 amounts, each
// forwarded to its own setter as it comes.
constexpr char k_refpage[] = "kel.dsp.foldfm~";
}

class foldfm_tilde : public orv::kel::dsp_wrapper<foldfm_tilde, FoldFmOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "An oscillator that mixes FM, waveshaping and wavefolding.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit foldfm_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The callback captures this, not the block, and calls block() each time; it is therefore
        // valid only while this object stays alive at the same address.
        add_inlet_attribute(info{"frequency", "Frequency",
                                 "Sets the oscillator frequency in Hz."},
                            440.0, {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // The names "mod" and "shape" are what patches use to set these attributes, so renaming
        // either breaks those patches, while the setter names can change freely. Both amounts
        // default to 0, the bottom of their range.
        add_inlet_attribute(info{"mod", "Modulation amount",
                                 "Scales the overall modulation amount."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setModulation(static_cast<float>(v)); });
        add_inlet_attribute(info{"shape", "Shaping amount",
                                 "Scales the overall waveshaping and wavefolding amount."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setShaping(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

// Creates the entry point through which the external is loaded, so it follows the complete class
// and appears once.
MIN_EXTERNAL(foldfm_tilde);
