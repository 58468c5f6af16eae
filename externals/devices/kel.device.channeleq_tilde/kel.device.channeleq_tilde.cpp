// The channel EQ device: high-pass switch, low shelf, bell gain and
// frequency, high shelf and output gain. Until the first set-up applies
// the parameters the block's high-pass stays off.
#include "kel.h"

#include "externals/dsp/blocks/channeleq/channel_eq.h"

using kelmara::blocks::channeleq::ChannelEq;

class channeleq_tilde : public orv::kel::dsp_wrapper<channeleq_tilde, ChannelEq, 2, 2> {
public:
    static constexpr const char *class_description = "Semi-parametric 3-band channel EQ";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "utility";

    explicit channeleq_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The declared default is true, so once the parameters have been applied the high-pass is
        // on, unlike the state a fresh block starts in.
        add_attribute(info{"highpass", "Enable optional highpass", "Enables the optional highpass filter at 80 Hz."},
                      true, [this](bool v) { block().setHighpass(v); });
        add_inlet_attribute(info{"lowgain", "Low gain", "Sets the gain amplitude of the low shelf filter in dB."}, 0.0,
                            {-15.0, 15.0}, [this](double v) { block().setLowGain(v); });
        add_inlet_attribute(info{"midgain", "Mid gain", "Sets the gain amplitude of mid peak filter in dB."}, 0.0,
                            {-12.0, 12.0}, [this](double v) { block().setMidGain(v); });
        add_inlet_attribute(info{"midfreq", "Mid frequency", "Sets the frequency of the mid peak filter in Hz."},
                            1500.0, {120.0, 7500.0},
                            [this](double v) { block().setMidFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"highgain", "High gain", "Sets the gain amplitude of the high shelf filter in dB."},
                            0.0, {-15.0, 15.0}, [this](double v) { block().setHighGain(static_cast<float>(v)); });
        // Output gain and the high-pass switch use add_attribute, while the other five use the
        // inlet form.
        add_attribute(info{"gain", "Gain", "Sets the overall gain of the EQ."}, 0.0, {-12.0, 12.0},
                      [this](double v) { block().setGain(static_cast<float>(v)); });
        add_io();
    }
};

MIN_EXTERNAL(channeleq_tilde);
