// The swarm oscillator object: a chord of detuned oscillators in one of
// four waveforms, with frequency, motion and spacing as attributes,
// arguments and signal inlets.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/modulators/swarm_oscillator.h"

#include "zov/audio.h"

namespace {
// A named array with static storage, because refpage_setup takes the text as a template argument
// and C++ does not accept a string literal there.
constexpr char k_refpage[] = "kel.dsp.swarm~";
}

namespace orv::kel {
// The numbers must follow the order of osc_type_info, since the attribute's value is an index into
// those names. The order is not that of SwarmOscType: sine is 1 here and 0 there, so the two
// cannot be cast into each other.
enum class osc_type : int32_t { saw, sine, square, triangle };
inline const std::vector<std::string> osc_type_info = {"saw", "sine", "square", "triangle"};
} // namespace orv::kel

class swarm_tilde : public orv::kel::dsp_wrapper<swarm_tilde, orv::kel::SwarmOscillator, 0, 1> {
public:
    static constexpr const char *class_description = "A swarm of oscillators with modulation and frequency spacing.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    // The atoms are not read here. Each setter calls block() when it runs instead of keeping a
    // reference, so it reaches the block the wrapper holds at that moment.
    explicit swarm_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency", "Sets the oscillator frequency in Hz."}, 440.0,
                            {0.0, 20500.0}, [this](double v) { block().setFrequency(v); });
        add_inlet_attribute(info{"motion", "Motion", "Sets the amount of random pitch modulation."}, 0.0, {0.0, 1.0},
                            [this](double v) { block().setMotion(static_cast<float>(v)); });
        add_inlet_attribute(info{"spacing", "Spacing", "Sets the spread and inharmonicity of the chord."}, 0.0,
                            {0.0, 1.0}, [this](double v) { block().setSpacing(static_cast<float>(v)); });
        add_attribute(info{"shape", "Oscillator shape", "Sets the oscillator shape"}, orv::kel::osc_type::sine,
                      orv::kel::osc_type_info, [this](int32_t i) {
                          // Index 4 or -1 leaves the waveform in use as it was.
                          if (i >= 0 && i <= 3)
                              block().selected = i;
                      });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(swarm_tilde);
