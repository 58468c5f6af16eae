// The pitch shifter: two octaves either way through the shifter block's
// classic pitch shifter, which delays the signal by half its window.
#include "kel.h"

#include "externals/dsp/blocks/shifter/shifter.h"

namespace shift = kelmara::blocks::shifter;

namespace {
constexpr char k_refpage[] = "kel.dsp.pitchshifter~";
}

class pitchshifter_tilde : public orv::kel::dsp_wrapper<pitchshifter_tilde, shift::Shifter, 2, 2> {
public:
    explicit pitchshifter_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // Before the parameters reach a new block: the mode decides the mix law.
        set_block_hook([this](double, int) { block().setShifterMode(shift::ShifterModes::ClassicPitchShifter); });
        add_inlet_attribute(info{"shift", "Pitch shift", "Sets the pitch shift in semitones."}, 0.0, {-24.0, 24.0},
                            [this](double v) { block().setPitchCoarse(static_cast<float>(v)); });
        add_attribute(info{"window", "Window size",
                           "Sets the window size (in ms) used by the pitch shifting algorithm."},
                      80.0, {10.0, 350.0},
                      [this](double v) { block().setPitchWindowSize(static_cast<float>(v) * 0.001f); });
        add_attribute(info{"wide", "Wide",
                           "Inverts the polarity of the spread value for the right channel, creating a stereo "
                           "effect."},
                      false, [this](bool on) { block().setWide(on); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(pitchshifter_tilde);
