// The waveshaper device: the saturator block fixed to its waveshaper curve,
// with that curve's six terms.
#include "../saturator_common.h"

using kelmara::blocks::saturator::Saturator;
using kelmara::blocks::saturator::SaturatorCurve;
using namespace kelmara::devices::saturator;

namespace {
// Passed as a template argument below, which requires an object with static storage.
constexpr char k_refpage[] = "kel.dsp.waveshaper~";
}

class waveshaper_tilde : public orv::kel::dsp_wrapper<waveshaper_tilde, Saturator, 2, 2> {
public:
    static constexpr const char *class_description = "Waveshaping distortion";
    static constexpr const char *class_author = "Orvane";

    using post_clip_mode = kelmara::devices::saturator::post_clip_mode;

    // This object registers no parameter that selects a transfer function. Its "curve" attribute
    // sets one term of the waveshaper, unlike the attribute of that name on the saturator object.
    explicit waveshaper_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // Every new block starts with curve 0; it gets the waveshaper's
        // before its first sample.
        set_samplerate_hook([this](double, int) { block().setCurve(SaturatorCurve::Waveshaper); });
        // "drive" from this call is the input gain in dB, separate from "shaper_drive" below,
        // which blends the shaped signal in.
        add_common_parameters(*this);
        // The six setters share one signature, so a table of member pointers can register them in
        // a loop, in the order listed.
        const struct {
            info i;
            void (Saturator::*set)(float) noexcept;
        } terms[] = {
            {{"shaper_drive", "Waveshaper drive",
              "Determines how much the input signal will be influence by the other waveshaper parameters: linearity, "
              "curve, damping, period, and depth."},
             &Saturator::setWaveshaperDrive},
            {{"linearity", "Waveshaper linearity",
              "Linearity works with the curve and depth parameters to alter the linear portion of the waveshaper "
              "transfer function curve."},
             &Saturator::setWaveshaperLinearity},
            {{"curve", "Waveshaper curve", "Adds mostly third-order harmonics to the input signal."},
             &Saturator::setWaveshaperCurve},
            {{"damping", "Waveshaper damping",
              "Flattens signals near the origin of the waveshaper transfer curve. Damping behaves like an ultra-fast "
              "noise gate."},
             &Saturator::setWaveshaperDamping},
            {{"period", "Waveshaper period",
              "Determines the number of ripples in the sine wave created by the depth attributes for the waveshaper "
              "transfer function."},
             &Saturator::setWaveshaperPeriod},
            {{"depth", "Waveshaper depth",
              "Superimposes a sine wave onto the waveshaper transfer function curve and sets its amplitude."},
             &Saturator::setWaveshaperDepth},
        };
        // Every term runs from 0 to 1 and defaults to 0. With shaper_drive at 0 the transfer
        // returns its input, so the other terms have no effect until it is raised. The setter is
        // captured by value because terms is gone once the constructor returns, and block() is
        // called on each change so that the value reaches the block in use at that moment.
        for (const auto &t : terms)
            add_attribute(t.i, 0.0, {0.0, 1.0},
                          [this, set = t.set](double v) { (block().*set)(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", [](const orv::min::atoms &args, int) {
                                          // args[0] must hold the class as an object; it is cast
                                          // without a check.
                                          add_refpage_name<k_refpage>(static_cast<t_class *>(atom_getobj(&args[0])));
                                          return orv::min::atoms{};
                                      }};
};

MIN_EXTERNAL(waveshaper_tilde);
