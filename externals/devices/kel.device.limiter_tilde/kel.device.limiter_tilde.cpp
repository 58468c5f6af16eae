// The look-ahead limiter device: the limiter block's settings as attributes,
// levels in decibels.
#include "kel.h"

#include "externals/dsp/blocks/limiter/limiter.h"
#include "externals/dsp/fast_math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lim = kelmara::blocks::limiter;

namespace {
// A named array rather than a literal at the point of use, because it is passed to refpage_setup
// as a template argument and a string literal cannot be one.
constexpr char k_refpage[] = "kel.device.limiter~";

// The factor is log2(10) / 20, so raising 2 to db times the factor equals 10^(db / 20). For
// example, 20 dB gives an exponent of about 3.32 and a gain of about 10, and 0 dB gives 1.
float db_to_gain(double db) noexcept { return kelmara::dsp::fastExp2(static_cast<float>(db) * 0.1660964f); }
} // namespace

// The class only declares attributes and has no audio code of its own, so the sample loop is left
// to the base. Each callback asks for block() when it runs instead of keeping a reference, so it
// reaches the block that is current at that time.
class limiter_tilde : public orv::kel::dsp_wrapper<limiter_tilde, lim::Limiter, 2, 2> {
public:
    static constexpr const char *class_description = "Look-ahead limiter";
    static constexpr const char *class_author = "Orvane";

    // The callbacks cast the attribute's integer straight to the block's enum, so the order here
    // has to agree with both the label list and lim::LimiterLookahead.
    enum class lookahead_choice { short_, medium, long_ };
    enum class mode_choice { standard, soft_clip, true_peak };
    enum class routing_choice { left_right, mid_side };

    // Creation arguments are accepted but not read. The base starts from the system sample rate,
    // narrowed to float.
    explicit limiter_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        // The label lists must be filled before the add_attribute calls that take them. Position
        // is the link to the enums: "3 ms" is at index 1, which is lookahead_choice::medium, the
        // default.
        lookahead_mode = {"1.5 ms", "3 ms", "6 ms"};
        limiter_mode = {"Standard", "Soft clip", "True peak"};
        routing = {"Left/Right", "Mid/Side"};
        using orv::kel::info;
        add_inlet_attribute(info{"gain", "Gain", "Input gain in dB."}, 0.0, {-24.0, 24.0},
                            [this](double v) { block().setGain(db_to_gain(v)); });
        // The block takes the ceiling as a linear factor: the default of -0.3 dB gives an exponent
        // of about -0.05 and a gain of about 0.966.
        add_attribute(info{"ceiling", "Ceiling", "Sets the limiter ceiling in dB."}, double(-0.3f), {-24.0, 0.0},
                      [this](double v) { block().setCeiling(db_to_gain(v)); });
        add_attribute(info{"release", "Release", "Sets the release time in seconds."}, double(0.1f),
                      {double(0.00001f), 3.0}, [this](double v) { block().setReleaseTime(static_cast<float>(v)); });
        add_attribute(info{"autorelease", "Autorelease",
                           "Enable or disable whether to analyze the incoming signal and set the releasetime "
                           "automatically."},
                      true, [this](bool v) { block().setAutoReleaseEnabled(v); });
        add_attribute(info{"lookahead", "Lookahead mode", "Lookahead mode"}, lookahead_choice::medium, lookahead_mode,
                      [this](int32_t v) {
                          // Converting to unsigned lets one comparison reject both ends: -1
                          // becomes 4294967295 and fails like 3 does. A rejected value leaves the
                          // block's setting as it was.
                          if (static_cast<uint32_t>(v) <= 2u)
                              block().setLookahead(static_cast<lim::LimiterLookahead>(v));
                      });
        add_attribute(info{"mode", "Limiter mode", "Set the limiter mode"}, mode_choice::standard, limiter_mode,
                      [this](int32_t v) {
                          if (static_cast<uint32_t>(v) <= 2u)
                              block().setMode(static_cast<lim::LimiterMode>(v));
                      });
        add_attribute(info{"routing", "Routing", "Set the routing mode"}, routing_choice::left_right, routing,
                      [this](int32_t v) {
                          // The bound is 1 because there are two routings; it has to grow with the
                          // enum and the labels.
                          if (static_cast<uint32_t>(v) <= 1u)
                              block().setRouting(static_cast<lim::LimiterRouting>(v));
                      });
        add_attribute(info{"link", "Channel link",
                           "Set how much of the gain reduction is shared across the two channels. When fully linked "
                           "(1.0), limiting is applied to both channels whenever either requires compression."},
                      1.0, {0.0, 1.0}, [this](double v) {
                          // The block keeps separate link amounts for the two routings. Writing
                          // both means the attribute still holds after routing changes, without
                          // being sent again.
                          block().setLinkAmount(static_cast<float>(v));
                          block().setLinkAmountMidSide(static_cast<float>(v));
                      });
        add_attribute(info{"maximize", "Maximizer",
                           "Enable/disable maximizer mode. When on, lowering the threshold will reduce the dynamic "
                           "range and increase the loudness of the signal. This is achieved by amplifying the "
                           "limiter stage output by the inverse of the threshold value."},
                      false, [this](bool v) { block().setMaximizerModeEnabled(v); });
        add_attribute(info{"threshold", "Maximizer threshold",
                           "In maximizer mode, set the level the input signal must reach for gain reduction to be "
                           "applied."},
                      0.0, {-24.0, 24.0}, [this](double v) { block().setMaximizerThreshold(db_to_gain(v)); });
        add_attribute(info{"output", "Maximizer output",
                           "Set the target maximum output level in decibels when maximize mode is enabled."},
                      0.0, {-24.0, 0.0}, [this](double v) { block().setMaximizerOutput(db_to_gain(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};

    std::vector<std::string> lookahead_mode;
    std::vector<std::string> limiter_mode;
    std::vector<std::string> routing;
};

MIN_EXTERNAL(limiter_tilde);
