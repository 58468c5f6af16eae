// The plinkex oscillator device: no audio input, one outlet, trigger
// frequency, base pitch and envelope amount as attributes, arguments and
// signal inlets. "reset" restarts the voice at the start of the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/plinkex.h"

using kelmara::blocks::pland::PlinkexOscillator;

namespace {
// Serves as a template argument further down, which is why it is a constexpr array at namespace
// scope and not a literal at the point of use.
constexpr char k_refpage[] = "kel.dsp.plinkex~";
}

class plinkex_tilde : public orv::kel::dsp_wrapper<plinkex_tilde, PlinkexOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "A pland oscillator retriggering the KickOscillator at the rate of the frequency to produce granular-esque "
        "kick drum tones found in Plinkex music.";
    static constexpr const char *class_author = "Orvane";

    // The incoming atoms are ignored here; the body only registers attributes and then the inputs
    // and outputs. The rate handed to the base is the one in force when the object is made.
    explicit plinkex_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Trigger frequency", "Sets the retrigger frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setTriggerFrequency(static_cast<float>(v)); });
        // The lambda hands on the raw 0.0 to 1.0 macro, so the mapping to Hz in the text is the
        // oscillator's work. By that text the default of 0.0 stands for 20 Hz. If the mapping
        // changes there, this description has to change with it.
        add_inlet_attribute(info{"pitch", "Base pitch",
                                 "Sets the base pitch of the kick oscillator as a macro from 0.0 to 1.0. Internally, "
                                 "this is mapped from 20 Hz to 100 Hz."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setBasePitch(static_cast<float>(v)); });
        // One control moves several kick settings at once; they are derived behind
        // setEnvelopeAmount, and only the single macro value passes through here.
        add_inlet_attribute(info{"envamount", "Envelope amount",
                                 "Sets the amount of envelope by adjusting resonance, frequency modulation depth, and "
                                 "the modulation shape of the kick oscillator."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setEnvelopeAmount(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(plinkex_tilde);
