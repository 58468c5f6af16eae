// The crackle oscillator device: no audio input, one outlet, frequency,
// density and intensity as attributes, arguments and signal inlets.
// "reset" starts a burst at the start of the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/crackle.h"

using kelmara::blocks::pland::Crackle;

namespace {
// Connects the Crackle block to Max: the base class owns the link to the block, and this class
// adds the texts, the three parameters and the starting sample rate.
constexpr char k_refpage[] = "kel.dsp.crackle~";
}

// The class passes itself to its base as a template argument, so the base can reach the static
// class_ texts below without an instance or a virtual call. The 0 and 1 are the audio inputs and
// outputs.
class crackle_tilde : public orv::kel::dsp_wrapper<crackle_tilde, Crackle, 0, 1> {
public:
    static constexpr const char *class_description = "An oscillator that emits random transients.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit crackle_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the center frequency of the bandpass filter in Hz."},
                            440.0, {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // Density starts at 0, the lowest average rate, so a fresh device sits at the sparse end
        // until this is raised.
        add_inlet_attribute(info{"density", "Density", "The average rate of crackle generation (0.0 - 1.0)."}, 0.0,
                            {0.0, 1.0}, [this](double v) { block().setDensity(static_cast<float>(v)); });
        // One setter moves several things at once, so a change to this value is heard in filters
        // and envelope times as well as in level.
        add_inlet_attribute(info{"intensity", "Intensity",
                                 "Controls the average intensity by flattening the amplitude distribution and "
                                 "modulating filters and envelope times."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setIntensity(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(crackle_tilde);
