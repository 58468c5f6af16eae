// The stereo delay device: the delay block's settings as attributes, its
// feedback also driven by a signal, and "clear", which empties the lines.
#include "kel.h"

#include "externals/dsp/blocks/delay/delay.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dly = kelmara::blocks::delay;

namespace {
constexpr char k_refpage[] = "kel.device.delay~";
}

// Settings that only forward a number or a flag come from two tables of setter pointers in
// declare_attributes(); the feedback, the transition mode and the pair of delay times are declared
// one by one. Each handler calls block() afresh, so none of them holds on to a particular Delay.
// Clearing takes a separate route, through m_clear_call and the parameter queue.
class delay_tilde : public orv::kel::dsp_wrapper<delay_tilde, dly::Delay, 2, 2> {
public:
    static constexpr const char *class_description = "Stereo delay";
    static constexpr const char *class_author = "Orvane";

    // The position of each name matters: the handler casts the attribute's index straight to
    // dly::SmoothingMode, and the labels are matched by the same index. Repitch is 0, fade 1 and
    // jump 2, so a reordering has to be made in all three places.
    enum class smoothing_mode { repitch, fade, jump };

    // Clearing touches what the tick reads, so it waits in the parameter
    // queue for the start of the next vector, behind the changes before it.
    orv::min::message<orv::min::threadsafe::yes> m_clear{
        this, "clear", orv::min::description{"Clear delay lines."}, [this](const atoms &args, int) {
            // The true is just a payload to carry the call; m_clear_call ignores its argument.
            parameter_queue().enqueue<bool>(m_clear_call, true);
            return args;
        }};
    std::vector<std::string> smoothing_mode_labels;

    explicit delay_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        // Filled before declare_attributes(), which hands this vector to the "smoothmode"
        // attribute; in the other order that attribute would be declared with an empty label list.
        smoothing_mode_labels = {"Repitch", "Fade", "Jump"};
        declare_attributes();
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};

private:
    void declare_attributes()
    {
        using orv::kel::info;
        // The limit of 0.95 keeps this gain below one. At the limit it takes about 0.45 dB off
        // each repeat.
        add_inlet_attribute(info{"feedback", "Feedback", "Sets the gain of the feedback loops."}, 0.5, {0.0, 0.95},
                            [this](double v) { block().setFeedbackGain(static_cast<float>(v)); });
        // One row describes one attribute: texts, default, range and the setter to call. The
        // setters must match the pointer type exactly, noexcept included, since a function without
        // it does not convert to this type.
        const struct {
            const char *name, *title, *description;
            double value, low, high;
            void (dly::Delay::*set)(float) noexcept;
        } floats[] = {
            {"filter_frequency", "Filter center frequency", "Sets the frequency of the internal bandpass filter.",
             1000, 50, 18000, &dly::Delay::setFilterFrequency},
            {"filter_width", "Filter bandwidth", "Sets the width of the internal bandpass filter.", 8, 0.5, 9,
             &dly::Delay::setFilterBandwidth},
            {"modfreq", "Modulation frequency",
             "Sets the internal modulation oscillator frequency which can control the filter and delay times.", 0.5,
             0.01, 40, &dly::Delay::setModulationFrequency},
            {"modtime", "Delay time modulation amount", "Sets the amplitude of the internal delay time modulation.",
             0, 0, 1, &dly::Delay::setModulationAmountTime},
            {"modfilter", "Filter modulation amount", "Sets the amplitude of the internal filter modulation.", 0, 0,
             1, &dly::Delay::setModulationAmountFilter},
            {"mix", "Dry/wet", "Sets the dry/wet mix of the output signal", 0.5, 0, 1, &dly::Delay::setDryWetRatio},
        };
        // The handler copies the setter pointer into its own capture. Capturing f by reference
        // would leave it dangling, because the table is a local that ends with this function while
        // the handlers run later. The texts are string literals and outlive the table.
        for (const auto &f : floats)
            add_attribute(info{f.name, f.title, f.description}, f.value, {f.low, f.high},
                          [this, set = f.set](double v) { (block().*set)(static_cast<float>(v)); });
        // The same scheme for on/off settings. Of these four only the bandpass filter starts
        // enabled.
        const struct {
            const char *name, *title, *description;
            bool value;
            void (dly::Delay::*set)(bool) noexcept;
        } switches[] = {
            {"pingpong", "Ping-pong mode", "Enable/disable ping-pong delay mode.", false,
             &dly::Delay::setPingPongEnabled},
            {"freeze", "Freeze delay", "Enable/disable delay freeze.", false, &dly::Delay::setFreezeEnabled},
            {"filter", "Filter", "Enable/disable the internal bandpass filter.", true, &dly::Delay::setFilterEnabled},
            {"eco", "Eco mode", "Enable/disable eco mode for cheaper processing.", false,
             &dly::Delay::setEcoProcessing},
        };
        for (const auto &s : switches)
            add_attribute(info{s.name, s.title, s.description}, s.value,
                          [this, set = s.set](bool v) { (block().*set)(v); });
        add_attribute(info{"smoothmode", "Delay transition mode",
                           "Sets the behavior of the delay when delay time is changed. Repitch causes a pitch "
                           "variation, similar to the behavior of old tape delay units. Fade creates a crossfade "
                           "between the old and new delay times. This sounds similar to time stretching if the delay "
                           "time is changed gradually. Jump immediately changes to the new delay time (which can "
                           "cause audible artifacts)."},
                      smoothing_mode::repitch, smoothing_mode_labels, [this](int32_t v) {
                          // The cast to unsigned checks both ends at once: -1 becomes 4294967295
                          // and fails just as 3 does. A rejected value leaves the block in its
                          // previous mode.
                          if (static_cast<uint32_t>(v) <= 2u)
                              block().setSmoothingMode(static_cast<dly::SmoothingMode>(v));
                      });
        // Refused with an error when shorter than two: the setter reads both.
        add_attribute(
            info{"delay", "Delay times", "Sets the left and right delay time in seconds."},
            orv::kel::list{0.375, 0.375}, {0.001, 5.0},
            [this](const orv::kel::list &v) {
                // Left comes first, then right. The range of 1 ms to 5 s corresponds to 48 to
                // 240000 samples at 48 kHz.
                block().setDelayTimes({static_cast<float>(v[0]), static_cast<float>(v[1])});
            },
            2);
    }

    // A member, so that it still exists when the queue gets round to the call at the next vector.
    orv::kel::setter<bool> m_clear_call{[this](bool) { block().clearDelayLines(); }};
};

MIN_EXTERNAL(delay_tilde);
