// The channel utility device: the utility block's settings as attributes.
// Every value reaches the block at once; the attributes' own ramps and the
// signal inlets do the smoothing.
#include "kel.h"

#include "externals/dsp/blocks/utility/utility.h"
#include "externals/dsp/fast_math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace util = kelmara::blocks::utility;

namespace {
constexpr char k_refpage[] = "kel.device.utility~";
}

// Settings travel one way, from attribute callbacks to the block's setters, and the class
// overrides no audio method. The on/off settings are declared from a table because they differ
// only in their texts and setter.
class utility_tilde : public orv::kel::dsp_wrapper<utility_tilde, util::Utility, 2, 2> {
public:
    static constexpr const char *class_description = "Channel utility";
    static constexpr const char *class_author = "Orvane";

    // Values 0 to 3 are cast to util::UtilityChannelMode and also index the labels, so all three
    // orders have to agree; stereo, the default, is 1.
    enum class channel_choice { left, stereo, right, swap };

    explicit utility_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        // Filled first because the channelmode attribute below takes this list as its labels.
        modes = {"left", "stereo", "right", "swap"};
        using orv::kel::info;
        // The bottom of the range is very quiet but not silent: -70.6 dB gives an exponent of
        // about -11.73 and a gain of about 0.0003. The top, 6 dB, roughly doubles the level.
        add_inlet_attribute(info{"gain", "Gain", "Boosts or attenuates signal gain in dB."}, 0.0, {-70.6, 6.0},
                            [this](double v) {
                                block().setGain(kelmara::dsp::fastExp2(static_cast<float>(v) * 0.1660964f), 0);
                            });
        add_inlet_attribute(info{"balance", "Balance", "Pans the input signal anywhere within the stereo field."}, 0.0,
                            {-1.0, 1.0}, [this](double v) { block().setBalance(static_cast<float>(v), 0); });
        add_attribute(info{"bass_mono_frequency", "Bass mono frequency",
                           "Sets the bass mono threshold frequency (in Hz). Signals below this frequency are "
                           "converted to mono when the bassmono attribute is on."},
                      120.0, {50.0, 500.0}, [this](double v) { block().setBassMonoFrequency(static_cast<float>(v)); });
        // One row for each on/off setting, registered in this order and all starting off. To add a
        // switch, add a row whose setter takes a bool.
        const struct {
            const char *name, *title, *description;
            // From C++17 noexcept is part of the function type, so a setter that is not declared
            // noexcept will not convert to this pointer.
            void (util::Utility::*set)(bool) noexcept;
        } switches[] = {
            {"audition_bass_mono", "Bass mono audition",
             "Solos the mono bass frequencies. When enabled, only the low frequencies can be heard. This can help "
             "to tune the bass_mono_frequency attribute.",
             &util::Utility::setBassMonoAudition},
            {"bass_mono", "Bass mono",
             "Converts low frequencies of the input signal to mono. This is useful for avoiding coloration of low "
             "frequencies when they are replayed in mono.",
             &util::Utility::setBassMono},
            {"invert_phase_l", "Invert left phase", "Inverts the phase of the left inlet signal",
             &util::Utility::setPhaseInvertL},
            {"invert_phase_r", "Invert right phase", "Inverts the phase of the right inlet signal",
             &util::Utility::setPhaseInvertR},
            {"mute", "Mute", "Mute the input signal", &util::Utility::setMute},
            {"dcblock", "DC block", "Enable the DC blocking filter.", &util::Utility::setDcFilter},
            {"mono", "Mono", "Converts stereo input to mono.", &util::Utility::setMono},
        };
        // The setter pointer is copied into the lambda because the table is local to the
        // constructor; capturing s by reference would leave the callback with a dangling reference
        // once the constructor returns.
        for (const auto &s : switches)
            add_attribute(info{s.name, s.title, s.description}, false,
                          [this, set = s.set](bool v) { (block().*set)(v); });
        add_attribute(info{"channelmode", "Channel mode", "Channel mode"}, channel_choice::stereo, modes,
                      [this](int32_t v) {
                          // The unsigned conversion folds negative values into the too-large case,
                          // so anything outside 0 to 3 is ignored and the channel mode stays as it
                          // was.
                          if (static_cast<uint32_t>(v) <= 3u)
                              block().setChannelMode(static_cast<util::UtilityChannelMode>(v));
                      });
        // A two-element list, with the mid gain first and the side gain second. These are plain
        // factors, not decibels: {1.0, 1.0} is unity for both, and {1.0, 0.0} would drop the side
        // signal.
        add_attribute(
            info{"midside", "Mid-side gain", "Sets the gain of the mid and side stereo fields."},
            orv::kel::list{1.0, 1.0}, {0.0, 1.0},
            [this](const orv::kel::list &v) {
                // Both elements are read without a length check, so the list must hold at least
                // two values; the trailing 2 in this declaration matches that.
                block().setMidSideGains(static_cast<float>(v[0]), static_cast<float>(v[1]), 0);
            },
            2);
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};

    std::vector<std::string> modes;
};

MIN_EXTERNAL(utility_tilde);
