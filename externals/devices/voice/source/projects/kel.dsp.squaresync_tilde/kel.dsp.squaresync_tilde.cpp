// The square sync oscillator device: no audio input, one outlet, the
// fundamental and the two squares' offsets as attributes, arguments and
// signal inlets. "reset" restarts every phase at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/square_sync.h"

using kelmara::blocks::pland::SquareSyncOscillator;

namespace {
constexpr char k_refpage[] = "kel.dsp.squaresync~";
}

class squaresync_tilde : public orv::kel::dsp_wrapper<squaresync_tilde, SquareSyncOscillator, 0, 1> {
public:
    static constexpr const char *class_description = "Two synced square waves.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    explicit squaresync_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the fundamental oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        // The offsets are squared in double before they are narrowed.
        add_inlet_attribute(info{"first", "Frequency 1", "Sets the frequency of the first square wave oscillator in Hz."},
                            0.0, {0.0, 2000.0}, [this](double v) { block().setFirst(v); });
        add_inlet_attribute(
            info{"second", "Frequency 2", "Sets the frequency of the second square wave oscillator in Hz."}, 0.0,
            {0.0, 2000.0}, [this](double v) { block().setSecond(v); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(squaresync_tilde);
