// The vibrato device: the chorus block in its vibrato mode, one voice whose
// delay the LFO sweeps, the right channel's LFO ahead of the left by half
// the offset. The mode has no dry/wet, feedback or width stage, so mix,
// feedback, invert and width reach the block and change nothing heard.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/kel.dsp.chorus_tilde/chorus_parameters.h"

namespace {
constexpr char k_refpage[] = "kel.dsp.vibrato~";
}

class vibrato_tilde : public orv::kel::dsp_wrapper<vibrato_tilde, chorus_device::Chorus, 2, 2> {
public:
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect";

    explicit vibrato_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        chorus_device::select_mode(*this, chorus_device::ChorusModes::Vibrato);
        chorus_device::add_inlet_parameters(*this);
        chorus_device::add_shaping_parameter(*this);
        // Only the phase offset moves: the LFO is not restarted.
        add_attribute(orv::kel::info{"offset", "Vibrato offset",
                                     "Sets the phase offset between the left and right modulators."},
                      0.0, {0.0, 1.0}, [this](double v) { block().setVibratoOffset(static_cast<float>(v)); });
        chorus_device::add_invert_parameter(*this);
        chorus_device::add_output_parameters(*this);
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(vibrato_tilde);
