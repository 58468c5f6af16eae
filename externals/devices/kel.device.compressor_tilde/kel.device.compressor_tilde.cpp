// The compressor device: a mono feed-forward compressor, its own level as
// the detector, the law computed in double precision.
#include "kel.h"

#include "externals/dsp/dynamics/compressor.h"

using Block = kelmara::blocks::Compressor<double>;

namespace {
// A named array is needed because a string literal cannot be a template argument, and
// refpage_setup takes the page name as one.
constexpr char k_refpage[] = "kel.device.compressor~";
}

// These handlers write the block's public fields directly, so any conversion or recomputation a
// field needs happens here in the lambda. The two times need computeCoeff() afterwards, the ratio
// is inverted, the make-up gain becomes a linear factor, and the threshold stays in dB.
class compressor_tilde : public orv::kel::dsp_wrapper<compressor_tilde, Block, 1, 1> {
public:
    static constexpr const char *class_description = "Compressor";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "utility, dynamics";

    explicit compressor_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // The time is stored before computeCoeff(), which takes no argument and so can only work
        // from what the block already holds. In the reverse order the coefficients would lag one
        // change behind.
        add_inlet_attribute(info{"attack", "Attack time",
                                 "Sets how long it takes (in seconds) to reach maximum compression once the input "
                                 "signal exceeds the threshold."},
                            0.01, {0.0, 10.0}, [this](double v) {
                                block().attackTime = v;
                                block().computeCoeff();
                            });
        add_inlet_attribute(info{"release", "Release time",
                                 "Sets how long it takes (in seconds) for compression to stop after the input signal "
                                 "drops below the threshold."},
                            0.1, {0.0, 10.0}, [this](double v) {
                                block().releaseTime = v;
                                block().computeCoeff();
                            });
        // 0.1 dB, not 0: the defaults leave full-scale peaks alone.
        add_inlet_attribute(info{"threshold", "Threshold", "Sets the input level (in dB) at which compression will begin."},
                            0.1, {-70.6, 6.0}, [this](double v) { block().threshold = v; });
        // The block stores the reciprocal of the ratio. A ratio of 4 gives a slope of 0.25, so 8
        // dB above the threshold come out as 2 dB above it; a ratio of 1 gives 1, no compression.
        // The range starts at 1, which keeps zero out of the division.
        add_inlet_attribute(info{"ratio", "Ratio",
                                 "Sets the ratio of compression between the input and output level. For example, a "
                                 "ratio of 3 means that for every 3 dB of input above the threshold level, the output  "
                                 "level will only increase by 1 dB. A ratio of 1 results in no compression."},
                            4.0, {1.0, 64.0}, [this](double v) { block().slope = 1.0 / v; });
        // Converted to a linear factor here: 0 dB gives about 1 and 36 dB about 63.
        add_inlet_attribute(info{"gain", "Make-up gain", "Sets the output gain in dB."}, 0.0, {-70.6, 36.0},
                            [this](double v) { block().makeUpGain = kelmara::dsp::fastDbToAmp(v); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(compressor_tilde);
