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
        chorus_device::add_modulation_parameters(*this);
        add_attribute(orv::kel::info{"shaping", "LFO shaping", "Sets the LFO shaping, morphing from sine to triangle."},
                      0.0, {0.0, 1.0}, [this](double v) { block().setLfoShaping(static_cast<float>(v)); });
        chorus_device::add_output_parameters(*this);
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(ensemble_tilde);
