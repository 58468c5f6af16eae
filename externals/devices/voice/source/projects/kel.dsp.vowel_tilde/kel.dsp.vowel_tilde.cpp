// The vowel filter device: one signal in and out, with frequency,
// resonance and morph as attributes, arguments and signal inlets.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/vowel_filter.h"

using kelmara::blocks::pland::PlandVowelFilter;

namespace {
// Declared at namespace scope so that it can be a template argument, which needs an object with
// static storage.
constexpr char k_refpage[] = "kel.dsp.vowel~";
}

class vowel_tilde : public orv::kel::dsp_wrapper<vowel_tilde, PlandVowelFilter, 1, 1> {
public:
    static constexpr const char *class_description =
        "A bank of five bandpass filters with frequencies and gains that correspond to the vowels AEIOU.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect, filter";

    // The unnamed parameter means that creation arguments are not handled in this body. The base
    // is constructed with the current sample rate before the lambdas, which reach the filter
    // through block(), are registered.
    explicit vowel_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The default is 2000 Hz. The upper limit of 20500 is constant whatever the sample rate,
        // and the lambda adds no limit of its own.
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the cutoff frequency in Hz."}, 2000.0, {0.0, 20500.0},
                            [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"resonance", "Resonance", "Sets the filter resonance."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setResonance(static_cast<float>(v)); });
        // A single position between 0.0 and 1.0 covers the whole run of vowels; the lambda only
        // narrows it to float.
        add_inlet_attribute(info{"morph", "Morph", "Morphs between vowel sounds."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setMorph(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(vowel_tilde);
