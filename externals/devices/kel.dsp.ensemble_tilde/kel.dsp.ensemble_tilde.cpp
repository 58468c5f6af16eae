// The ensemble device: the chorus device with an LFO shaping parameter,
// which the block keeps but uses only in its vibrato mode.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/kel.dsp.chorus_tilde/chorus_parameters.h"

namespace {
constexpr char k_refpage[] = "kel.dsp.ensemble~";
}

class ensemble_tilde : public orv::kel::dsp_wrapper<ensemble_tilde, chorus_device::Chorus, 2, 2> {
public:
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect";

    explicit ensemble_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        chorus_device::select_mode(*this, chorus_device::ChorusModes::Classic);
        chorus_device::add_inlet_parameters(*this);
        chorus_device::add_invert_parameter(*this);
        chorus_device::add_shaping_parameter(*this);
        chorus_device::add_output_parameters(*this);
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(ensemble_tilde);
