// The modal resonator object: the input excites a plate or a circular
// membrane of 32 modes; frequency and decay are attributes, arguments and
// signal inlets, ratio and damping shape the two models.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/modulators/blocks/pland/modal_resonator.h"

#include "zov/audio.h"

using kelmara::blocks::pland::Resonator;

namespace {
constexpr char k_refpage[] = "kel.dsp.modalresonator~";
}

class modalresonator_tilde : public orv::kel::dsp_wrapper<modalresonator_tilde, Resonator, 1, 1> {
public:
    static constexpr const char *class_description = "A resonator using a modal filter bank.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect";

    enum class resonator_mode : int32_t { plate, membrane };

    explicit modalresonator_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        m_mode_names = {"plate", "membrane"};
        // The default 0 lies below the range: silent until a frequency arrives.
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the resonator frequency."}, 0.0, {20.0, 20480.0},
                            [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"decay", "Decay", "Sets the resonator decay amount."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setDecay(static_cast<float>(v)); });
        add_attribute(info{"ratio", "Ratio", "Sets the plate resonator ratio amount."}, 0.0, {0.0, 1.0},
                      [this](double v) { block().setRatio(static_cast<float>(v)); });
        add_attribute(info{"damping", "Damping", "Sets the membrane resonator damping amount."},
                      static_cast<double>(0.7f), {0.0, 1.0},
                      [this](double v) { block().setDamping(static_cast<float>(v)); });
        add_attribute(info{"resonator_type", "Resonator type", "Sets the resonator type"}, resonator_mode::plate,
                      m_mode_names, [this](int32_t t) { block().setType(t); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};

private:
    std::vector<std::string> m_mode_names;
};

MIN_EXTERNAL(modalresonator_tilde);
