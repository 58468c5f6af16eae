// The spectral time device: stereo audio frozen and delayed bin by bin
// through the spectral block, whose transform size the resolution picks.
#include "kel.h"

#include "externals/dsp/blocks/spectral/spectral.h"
#include "externals/dsp/fast_math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace spectral = kelmara::blocks::spectral;

namespace {
constexpr char k_refpage[] = "kel.device.frezzo~";
}

// Handlers pass their values to the block, and those for settings that a new engine has to be told
// again also record them in m_applied. set_resolution() is the one place that reads the record
// back: it changes the transform size and then replays the values. A new setting that lives in the
// engine therefore needs three things: a field in applied, a write in its handler and a line in
// set_resolution().
class frezzo : public orv::kel::dsp_wrapper<frezzo, spectral::Spectral, 2, 2> {
public:
    static constexpr const char *class_description = "Spectral freeze and delay";
    static constexpr const char *class_author = "Orvane";

    // The indices of these enums are cast to the spectral block's own enums, so both must list
    // their values in the same order. The label vectors filled in the constructor follow that
    // order as well.
    enum class processing_order { freeze_delay, delay_freeze };
    enum class freeze_mode { manual, retrigger };
    enum class freeze_retrigger_mode { onsets, sync };
    enum class freezer_fade_type { crossfade, envelope };
    enum class spectral_resolution { low, mid, high, ultra };

    explicit frezzo(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        // The labels are filled before the declare functions run, since those pass them to the
        // attributes.
        m_order_labels = {"Freeze -> Delay", "Delay -> Freeze"};
        m_freeze_mode_labels = {"Manual", "Retrigger"};
        m_retrigger_labels = {"Onsets", "Sync"};
        m_fade_labels = {"Crossfade", "Envelope"};
        m_resolution_labels = {"Low", "Mid", "High", "Ultra"};
        declare_freeze();
        declare_delay();
        declare_processing();
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};

private:
    // What the setters last handed the block, on the audio thread: a new
    // engine is given them again.
    struct applied {
        // These initial values equal the attribute defaults declared below: fade-out 0.04,
        // sensitivity 0.5, delay time 0.25 and zero or off for the rest. A resolution change that
        // comes before the other handlers have run thus replays the defaults. Change a default in
        // both places.
        bool freeze = false;
        int32_t order = 0, freeze_mode = 0, retrig_mode = 0, fade = 0;
        double fade_out = 0.04, sensitivity = 0.5;
        // delay_time, feedback, shift, tilt, spray, mask, spread, delay_mix
        std::array<double, 8> delay{0.25, 0, 0, 0, 0, 0, 0, 0};
    };
    using delay_setter = void (spectral::Spectral::*)(float) noexcept;
    // One index ties three tables together: these setters, applied::delay and the rows in
    // declare_delay(). Index 5, for instance, is the mask in each. The setters share one type, so
    // a swapped entry still compiles and quietly sends a value to the wrong parameter.
    static constexpr std::array<delay_setter, 8> k_delay_setters{
        &spectral::Spectral::setDelayTimeSeconds, &spectral::Spectral::setDelayFeedback,
        &spectral::Spectral::setDelayFrequencyShift, &spectral::Spectral::setDelayTilt,
        &spectral::Spectral::setDelaySpray, &spectral::Spectral::setDelayMask,
        &spectral::Spectral::setDelayStereoSpread, &spectral::Spectral::setDelayDryWet};

    // Accepts 0 and 1 only. A negative value turns into a large unsigned one, -1 into 4294967295,
    // and fails the same comparison.
    static bool is_switch_value(int32_t v) noexcept { return static_cast<uint32_t>(v) <= 1u; }

    void declare_freeze()
    {
        using orv::kel::info;
        add_attribute(info{"freeze", "Freeze toggle",
                           "Enable/disable the freezer effect. Re-enabling when in manual freeze mode will re-freeze "
                           "the audio.",
                           "Freeze"},
                      false, [this](bool v) {
                          m_applied.freeze = v;
                          block().setFreezeOn(v);
                      });
        add_attribute(info{"order", "Processing order", "Set the processing order of the freezer and delay stages.",
                           "Freeze"},
                      processing_order::freeze_delay, m_order_labels, [this](int32_t v) { set_order(v); });
        add_attribute(info{"freeze_mode", "Freeze mode", "Set the main freeze mode.", "Freeze"}, freeze_mode::manual,
                      m_freeze_mode_labels, [this](int32_t v) {
                          // The check comes before both the record and the cast, so m_applied
                          // never holds an index outside the enum and set_resolution() can cast it
                          // back without checking again.
                          if (!is_switch_value(v))
                              return;
                          m_applied.freeze_mode = v;
                          block().setFreezeMainMode(static_cast<spectral::FreezeMainModes>(v));
                      });
        add_attribute(info{"retrig_mode", "Freeze retrigger mode", "Set the freeze retrigger mode.", "Freeze"},
                      freeze_retrigger_mode::onsets, m_retrigger_labels, [this](int32_t v) {
                          if (!is_switch_value(v))
                              return;
                          m_applied.retrig_mode = v;
                          block().setFreezeRetriggerMode(static_cast<spectral::FreezeRetriggerModes>(v));
                      });
        add_attribute(info{"fade", "Freeze fade type", "Sets the freeze fade type.", "Freeze"},
                      freezer_fade_type::crossfade, m_fade_labels, [this](int32_t v) { set_fade(v); });
        // Not recorded in m_applied, and neither are the fade-in, the crossfade percentage and the
        // pre-gain. set_resolution() does not send them again, which relies on the block keeping
        // them itself.
        add_attribute(info{"time_sync_interval", "Freeze time sync interval",
                           "When @freeze_mode is 'retrigger' and @retrigger_mode is 'sync', controls the retrigger "
                           "time (in seconds).",
                           "Freeze"},
                      0.5, {0.02, 10.0},
                      [this](double v) { block().setFreezeSyncIntervalSeconds(static_cast<float>(v)); });
        add_attribute(info{"fade_in", "Freeze fade in",
                           "When @freeze_mode is 'retrigger', @retrigger_mode is onsets, and @fade is 'crossfade', "
                           "controls the crossfade time (in seconds). If @fade is 'envelope' instead, controls the "
                           "fade in time.",
                           "Freeze"},
                      0.002, {0.002, 10.0}, [this](double v) { block().setFreezeFadeIn(static_cast<float>(v)); });
        add_attribute(info{"fade_out", "Freeze fade out", "Sets the time over which a freeze will fade out.", "Freeze"},
                      0.04, {0.02, 10.0}, [this](double v) {
                          // Kept as a double and narrowed at each use, so a replay hands over
                          // exactly the same float as this call.
                          m_applied.fade_out = v;
                          block().setFreezeFadeOut(static_cast<float>(v));
                      });
        // Despite the name, the value is a fraction from 0 to 1. By the description, 0.25 with a
        // sync interval of 0.5 s means a crossfade of 0.125 s.
        add_attribute(info{"crossfade_pct", "Freeze crossfade percentage",
                           "When @freeze_mode is 'retrigger', @retrigger_mode is 'sync', and @fade is 'crossfade', "
                           "controls the crossfade time as a percentage of @interval.",
                           "Freeze"},
                      0.0, {0.0, 1.0}, [this](double v) { block().setFreezeCrossfadePercent(static_cast<float>(v)); });
        add_attribute(info{"sensitivity", "Onset sensitivity",
                           "When @freeze_mode is 'retrigger' and @retrigger_mode is 'onsets', controls sensitivity "
                           "of onset detection.",
                           "Freeze"},
                      0.5, {0.0, 1.0}, [this](double v) {
                          m_applied.sensitivity = v;
                          block().setFreezeSensitivity(static_cast<float>(v));
                      });
    }

    void declare_delay()
    {
        using orv::kel::info;
        // The row order must follow k_delay_setters, since the loop below uses the row number as
        // the index into both the setters and the record.
        const struct {
            const char *name, *title, *description;
            double value, low, high;
        } rows[8] = {
            {"delay_time", "Delay time", "Sets the delay time in seconds.", 0.25, 0.01, 3.0},
            {"feedback", "Delay feedback", "Sets the amount of output that is fed back to the delay input.", 0.0, 0.0,
             1.0},
            {"shift", "Delay frequency shift", "Shift the frequency of the delayed signal.", 0.0, -400.0, 400.0},
            {"tilt", "Delay tilt",
             "Skew the delay times for different frequencies. At positive values, high frequencies are delayed more "
             "than low frequencies. At negative values, low frequencies are delayed more than high frequencies.",
             0.0, -2.0, 2.0},
            {"spray", "Delay spray", "Distribute the delay times for different frequencies within a given time range.",
             0.0, 0.0, 0.4},
            {"mask", "Delay mask",
             "Limit the effect of @tilt and @spray. Negative values limit the effects on lower frequencies, and "
             "positive values limit the effect on higher frequencies.",
             0.0, -1.0, 1.0},
            {"spread", "Delay stereo spread", "Set the stereo width of @tilt and @spray.", 0.0, 0.0, 1.0},
            {"delay_mix", "Delay dry/wet", "Set the delay dry/wet amount.", 0.0, 0.0, 1.0},
        };
        // The handler captures k by value and nothing of the row: rows is local and gone by the
        // time a handler runs. For k = 1 it stores the value in delay[1] and calls
        // setDelayFeedback().
        for (std::size_t k = 0; k < 8; ++k) {
            const auto &r = rows[k];
            add_attribute(info{r.name, r.title, r.description, "Delay"}, r.value, {r.low, r.high}, [this, k](double v) {
                m_applied.delay[k] = v;
                (block().*k_delay_setters[k])(static_cast<float>(v));
            });
        }
    }

    void declare_processing()
    {
        using orv::kel::info;
        add_attribute(info{"resolution", "Spectral resolution",
                           "Sets the resolution the device uses to process the incoming signal. Lower resolutions "
                           "reduce the overall latency at the cost of accuracy and fidelity."},
                      spectral_resolution::mid, m_resolution_labels, [this](int32_t v) { set_resolution(v); });
        add_attribute(info{"pregain", "Pre-gain", "Sets the gain of the input signal in dB."}, 0.0, {-70.6, 0.0},
                      [this](double v) {
                          // Turns dB into a linear gain through a power of two: the factor is
                          // log2(10)/20. So 0 dB gives 2^0, about 1, and -6 dB gives 2^-0.9966,
                          // about 0.501. The range ends at 0 dB, so the input can only be
                          // attenuated here.
                          block().setInputSendGain(kelmara::dsp::fastExp2(static_cast<float>(v) * 0.1660964f));
                      });
    }

    // An index other than 0 or 1 is dropped before it touches the record or the block, so both
    // keep the previous order. set_fade() works the same way.
    void set_order(int32_t v)
    {
        if (!is_switch_value(v))
            return;
        m_applied.order = v;
        block().setProcessingOrder(static_cast<spectral::EffectProcessingOrder>(v));
    }

    void set_fade(int32_t v)
    {
        if (!is_switch_value(v))
            return;
        m_applied.fade = v;
        block().setFreezeFadeType(static_cast<spectral::FreezerFadeTypes>(v));
    }

    // A new engine starts from its initial state: the three freezer settings
    // go to it again whatever the value, and on a change (or a retried
    // build) so do the settings the block does not keep, in declaration
    // order, so that the attributes and the engine agree.
    void set_resolution(int32_t v)
    {
        // Four resolutions, 0 to 3; anything else, negative values included, leaves the engine as
        // it is.
        if (static_cast<uint32_t>(v) > 3u)
            return;
        spectral::Spectral &b = block();
        const auto r = static_cast<spectral::SpectralResolution>(v);
        // Must be worked out before setSpectralResolution(), after which b.resolution may already
        // equal r and the change would go unnoticed. A missing engine counts as a rebuild too, so
        // choosing the same resolution again still replays the settings when an earlier build left
        // none.
        const bool rebuilt = r != b.resolution || !b.hasEngine();
        // Comes ahead of the setters below so that they act on the engine for the new resolution
        // and not on the one being replaced.
        b.setSpectralResolution(r);
        // Both modes go in before the freeze switch, so a freeze that is on is handed over with
        // its modes already set.
        b.setFreezeMainMode(static_cast<spectral::FreezeMainModes>(m_applied.freeze_mode));
        b.setFreezeRetriggerMode(static_cast<spectral::FreezeRetriggerModes>(m_applied.retrig_mode));
        b.setFreezeOn(m_applied.freeze);
        // With the same resolution and an engine in place, the remaining settings are still in
        // effect and need no replay.
        if (!rebuilt)
            return;
        b.setProcessingOrder(static_cast<spectral::EffectProcessingOrder>(m_applied.order));
        b.setFreezeFadeType(static_cast<spectral::FreezerFadeTypes>(m_applied.fade));
        b.setFreezeFadeOut(static_cast<float>(m_applied.fade_out));
        b.setFreezeSensitivity(static_cast<float>(m_applied.sensitivity));
        // Replays the eight delay settings through the same index table the handlers use, from the
        // delay time at 0 to the dry/wet mix at 7.
        for (std::size_t k = 0; k < 8; ++k)
            (b.*k_delay_setters[k])(static_cast<float>(m_applied.delay[k]));
    }

    std::vector<std::string> m_order_labels;
    std::vector<std::string> m_freeze_mode_labels;
    std::vector<std::string> m_retrigger_labels;
    std::vector<std::string> m_fade_labels;
    std::vector<std::string> m_resolution_labels;
    // Plain fields without a lock, which holds only as long as the handlers alone touch them, on
    // the one thread they run on. As a member it is initialised before the constructor body
    // declares the first attribute, so a handler never finds it unset.
    applied m_applied;
};

MIN_EXTERNAL(frezzo);
