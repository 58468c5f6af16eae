// The ring modulator: the shifter block multiplies the signal by a sine
// carrier at twice the sample rate, optionally through its drive.
#include "kel.h"

#include "externals/dsp/blocks/shifter/shifter.h"

namespace shift = kelmara::blocks::shifter;

namespace {
constexpr char k_refpage[] = "kel.dsp.ringmod~";
}

class ringmod_tilde : public orv::kel::dsp_wrapper<ringmod_tilde, shift::Shifter, 2, 2> {
public:
    explicit ringmod_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // Before the parameters reach a new block: the mode decides the mix law.
        set_block_hook([this](double, int) { block().setShifterMode(shift::ShifterModes::RingModulator); });
        add_attribute(info{"frequency", "Ring modulation frequency",
                           "Sets the ring modulation frequency in Hz which will be added and subtracted from the "
                           "input."},
                      1000.0, {1.0, 10000.0}, [this](double v) { block().setRingModCoarse(static_cast<float>(v)); });
        add_attribute(info{"enable_drive", "Drive on/off", "Turn drive distortion on or off."}, false,
                      [this](bool on) { block().setRingModDrive(on); });
        add_attribute(info{"drive", "Drive amount", "Sets the level of drive distortion in dB."}, 0.0, {0.0, 24.0},
                      [this](double v) { block().setRingModDriveAmount(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(ringmod_tilde);
