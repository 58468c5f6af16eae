// The filtered-noise oscillator device: no audio input, one outlet, the
// band's frequency, offset and narrowness as attributes, arguments and
// signal inlets.
// "reset" reaches the block at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/filtered_noise.h"

using kelmara::blocks::pland::FilteredNoiseOscillator;

namespace {
// Makes FilteredNoiseOscillator playable in Max, with one parameter for where the band sits, one
// that shifts it and one for its width; the callbacks only convert and forward.
constexpr char k_refpage[] = "kel.dsp.filterednoise~";
}

class filterednoise_tilde : public orv::kel::dsp_wrapper<filterednoise_tilde, FilteredNoiseOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "A noise generator with a resonant bandpass filter.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    // The rate is read once, when the object is created, and given to the block through the base
    // constructor; the frequency callback then works in Hz without passing the rate again.
    explicit filterednoise_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency",
                                 "Sets the center frequency of the bandpass filter Hz."},
                            440.0, {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // A macro value and not a distance in Hz: 0.5 is forwarded as 0.5f, and this callback does
        // not combine it with the frequency set above.
        add_inlet_attribute(info{"offset", "Offset center frequency",
                                 "Offset the center frequency of the band-limited noise as a macro value from 0.0 to 1.0."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setOffset(static_cast<float>(v)); });
        // Higher means a narrower band, so the default of 0 is the widest setting. Reversing the
        // direction here would invert the sound of patches that store this value.
        add_inlet_attribute(info{"narrow", "Narrowness of the pass band",
                                 "Sets the narrowness of the bandpass filter. As the value approaches 1.0, the bandwidth decreases to zero and resonance is added to increase the peak."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setNarrow(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(filterednoise_tilde);
