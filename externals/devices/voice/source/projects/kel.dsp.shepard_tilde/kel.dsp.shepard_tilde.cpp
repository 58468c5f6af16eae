// The Shepard-tone oscillator device: no audio input, one outlet, the
// frequency, rate and width parameters as attributes, arguments and signal
// inlets. "reset" restarts the glide and the partials at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/shepard.h"

using kelmara::blocks::pland::ShepardsPiOscillator;

namespace {
// Kept as a named constexpr array so that its address can be given to refpage_setup as a template
// argument.
constexpr char k_refpage[] = "kel.dsp.shepard~";
}

class shepard_tilde : public orv::kel::dsp_wrapper<shepard_tilde, ShepardsPiOscillator, 0, 1> {
public:
    static constexpr const char *class_description = "A Shepard tone oscillator with depth and direction.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    // The sample rate is taken from Max once, as the object is built, and goes to the base before
    // any attribute exists.
    explicit shepard_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // The control has its rest point in the middle, not at the bottom: by the text 0.5 stands
        // still, 0.25 falls and 0.75 rises. The default of 0.0 is therefore a falling glide, not a
        // stopped one.
        add_inlet_attribute(
            info{"rate", "Rate",
                 "Sets the modulation rate. This determines the rate at which one oscillator cycles through all "
                 "octaves and returns back to its original frequency. Values [0.0, 0.5) correspond to falling "
                 "movements, 0.5 is no movement, and (0.5, 1.0] corresponds to rising movement."},
            0.0, {0.0, 1.0}, [this](double v) { block().setRate(static_cast<float>(v)); });
        add_inlet_attribute(info{"width", "Width", "Sets the octave range of the Shepard's tone."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setWidth(static_cast<float>(v)); });
        // Comes after the three inlet attributes; keep new attributes above it so that the order
        // of registration stays the same as in the sibling devices.
        add_io();
    }

    // Built before the constructor body runs, since member initialisers come first.
    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(shepard_tilde);
