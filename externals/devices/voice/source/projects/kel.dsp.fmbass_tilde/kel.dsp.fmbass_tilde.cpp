// The FM bass oscillator device: no audio input, one outlet, the
// frequency, FM index and feedback as attributes, arguments and signal
// inlets. It runs at no more than 44100 Hz inside; "reset" acts at the
// next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/fm_bass.h"

using kelmara::blocks::pland::FmBassOscillator;

namespace {
// Hosts FmBassOscillator in Max and gives it the host's rate unchanged, so the cap on the inner
// rate is not applied by this class.
constexpr char k_refpage[] = "kel.dsp.fmbass~";
}

class fmbass_tilde : public orv::kel::dsp_wrapper<fmbass_tilde, FmBassOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "A simple 3-operator FM oscillator with two modulators and one carrier. Also known as the 'squelch' "
        "oscillator in Dova's Pland Instrument, it is ideal for making FM bass sounds.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit fmbass_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The default of 110 Hz is two octaves below 440 (440 / 4), in the bass range. The upper
        // limit of 20500 Hz stays below 22050 Hz, the Nyquist frequency of the highest inner rate.
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 110.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // By its text, a macro of 0 still gives an index of 0.01, so the default is not quite free
        // of modulation. The mapping is nonlinear: 0.5 should not be read as the midpoint, 2.005.
        add_inlet_attribute(info{"index", "FM index",
                                 "Sets the FM index as a macro (0.0 - 1.0). Internally, this is nonlinearly mapped "
                                 "from 0.01 to 4.0."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setIndex(static_cast<float>(v)); });
        // One value sets two amounts together, so neither can be changed alone through this
        // device.
        add_inlet_attribute(info{"feedback", "Feedback",
                                 "Sets the macro controlling both the feedback of modulator 1 and the modulator 1 to "
                                 "2 amount."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setFeedback(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(fmbass_tilde);
