// The square-fifth oscillator device: no audio input, one outlet, the
// frequency, fifth amount and pulse width as attributes, arguments and
// signal inlets. "reset" restarts the phase at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/square_fifth.h"

using kelmara::blocks::pland::Square5thOscillator;

namespace {
// The array's address is a template argument below, so it has to be a named object with static
// storage.
constexpr char k_refpage[] = "kel.dsp.squarefifth~";
}

class squarefifth_tilde : public orv::kel::dsp_wrapper<squarefifth_tilde, Square5thOscillator, 0, 1> {
public:
    static constexpr const char *class_description =
        "An oscillator that morphs a square to a square pitched a fifth above.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    // Arguments are not parsed in this constructor: the parameter has no name. Only the sample
    // rate, narrowed from double, reaches the base.
    explicit squarefifth_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // At 0.0 the plain square is heard. A perfect fifth is a frequency ratio of about 1.5, so
        // with the default 440 Hz the far end of the morph sounds near 660 Hz.
        add_inlet_attribute(info{"amount", "Fifth amount", "Morphs a square to a square a perfect fifth above."}, 0.0,
                            {0.0, 1.0}, [this](double v) { block().setAmount(static_cast<float>(v)); });
        // The lambda passes the 0.0 to 1.0 setting on unscaled, so the default of 0.0 is a
        // position of the control and need not be read as a pulse of zero width.
        add_inlet_attribute(info{"width", "Pulse width", "Sets the pulse width of the square wave."}, 0.0,
                            {0.0, 1.0}, [this](double v) { block().setWidth(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(squarefifth_tilde);
