// The DFM filter device: one signal in and out, with frequency, resonance
// and pregain as attributes, arguments and signal inlets.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/dfm.h"

using kelmara::blocks::pland::PlandDfm;

namespace {
// Puts PlandDfm behind a Max filter object; it differs from the oscillator devices in taking a
// signal, hence the 1, 1 in the base's template arguments.
constexpr char k_refpage[] = "kel.dsp.dfm~";
}

class dfm_tilde : public orv::kel::dsp_wrapper<dfm_tilde, PlandDfm, 1, 1> {
public:
    static constexpr const char *class_description = "A digitally modeled analog lowpass filter.";
    static constexpr const char *class_author = "Orvane";

    explicit dfm_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The declared range starts at 20 Hz, not at 0 as for the oscillators, so a cutoff of zero
        // lies outside it.
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the cutoff frequency in Hz."}, 2000.0, {20.0, 20500.0},
                            [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"resonance", "Resonance", "Sets the filter resonance."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setResonance(static_cast<float>(v)); });
        // The callback passes the macro itself, not decibels or a factor. By the text above the
        // control, 1.0 stands for 24 dB, a linear gain of about 15.8, so converting here as well
        // would apply the mapping twice.
        add_inlet_attribute(info{"pregain", "Pregain",
                                 "Sets the filter pregain macro (0.0 - 1.0). Internally, this is mapped from 0 to 24 dB."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setPregain(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(dfm_tilde);
