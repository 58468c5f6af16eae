// The saturator device: six fixed curves over the saturator block.
#include "../saturator_common.h"

using kelmara::blocks::saturator::Saturator;
using kelmara::blocks::saturator::SaturatorCurve;
using namespace kelmara::devices::saturator;

namespace {
// A named array is needed because a string literal cannot be a template argument.
constexpr char k_refpage[] = "kel.dsp.saturator~";
}

class saturator_tilde : public orv::kel::dsp_wrapper<saturator_tilde, Saturator, 2, 2> {
public:
    static constexpr const char *class_description = "Waveshaping saturation";
    static constexpr const char *class_author = "Orvane";

    using post_clip_mode = kelmara::devices::saturator::post_clip_mode;
    // The labels' positions are the block's curve indices: "Sinoid Fold" is
    // the arctangent, "Digital Clip" the sine fold.
    enum class modes { analog_clip, soft_sine, medium_curve, hard_curve, sinoid_fold, digital_clip };

    // The block starts at the host's current sample rate. The shared parameters are registered
    // before the curve, and add_io() follows once the attributes exist.
    explicit saturator_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_common_parameters(*this);
        add_attribute(info{"curve", "Curve type",
                           "Select the fixed curve mode. In the Analog Clip and Digital Clip modes, the signal is "
                           "clipped completely and immediately. Soft Sine, Medium Curve, and Hard Curve modes soften "
                           "clipping to varying degrees. Sinoid Fold mode can be good for special effects."},
                      modes::analog_clip, m_curve_labels, [this](int32_t v) {
                          // The cast makes negative values large, so they fail the test too.
                          // Stopping at 5 keeps this object away from indices 6 and 7, the unused
                          // one and the waveshaper.
                          if (static_cast<uint32_t>(v) <= 5u)
                              block().setCurve(static_cast<SaturatorCurve>(v));
                      });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", [](const orv::min::atoms &args, int) {
                                          // The first argument is read without a check, so the
                                          // message must carry the class as an object in args[0].
                                          add_refpage_name<k_refpage>(static_cast<t_class *>(atom_getobj(&args[0])));
                                          return orv::min::atoms{};
                                      }};

private:
    // The order must match both modes and the first six values of SaturatorCurve, because a
    // label's position is cast straight to the curve: "Hard Curve" is 3, the quadratic.
    const std::vector<std::string> m_curve_labels{"Analog Clip",  "Soft Sine",   "Medium Curve",
                                                  "Hard Curve",   "Sinoid Fold", "Digital Clip"};
};

MIN_EXTERNAL(saturator_tilde);
