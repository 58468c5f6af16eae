// The ADSR envelope object: numbers or a gate signal at the left inlet open
// and close a curved envelope, scaled by the last non-zero trigger; a second
// signal says whether it runs and "mute" reports each change. On the
// framework's per-sample operator.
#pragma once

#include "min.h"

#include "externals/devices/modulators/modulator_settings.h"
#include "externals/dsp/modulation/adsr_envelope.h"

#include "zov/audio.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <atomic>
#include <iterator>
#include <limits>
#include <memory>

using Envelope = kelmara::blocks::AdsrEnvelope<double>;
using kelmara::blocks::EnvelopeLoopMode;
using namespace orv::min;

// Plays one Envelope from the audio thread while messages and attributes change it from outside.
// Attribute setters put their values in m_settings, and number triggers go through a pair of
// atomics; operator() collects both at the start of a sample, turns triggers into gate calls, then
// ticks the envelope and scales the result. Changes between running and ended are kept in m_active
// and reported later by a queue, outside the audio callback. A changed sample rate replaces the
// envelope and refills it from the attributes, which hold the lasting copy of the settings.
class adsr_tilde : public orv::min::object<adsr_tilde, threadsafe::no>, public sample_operator<1, 2> {
public:
    enum class loop_mode { none, trigger, loop };

    explicit adsr_tilde(const atoms & = {}) {}

    // Settings and number triggers from other threads are taken before the
    // sample; a connected trigger signal counts on every ordered change.
    std::array<double, 2> operator()(double s)
    {
        // Settings go in before the triggers, so a gate opened in this sample already uses the
        // newest times and levels.
        m_settings.take([this](std::size_t i, double v) { apply(*m_envelope, i, v); });
        // The plain load keeps the costlier exchange off samples with nothing posted. The acquire
        // pairs with the release store in trigger(), which makes the number visible once the flag
        // is seen. Of several numbers posted between two samples, the last one counts.
        if (m_trigger_posted.load(std::memory_order_relaxed) &&
            m_trigger_posted.exchange(false, std::memory_order_acquire)) {
            m_trigger_value = m_trigger_number.load(std::memory_order_relaxed);
            m_trigger_pending = true;
        }
        // The signal is compared with the last trigger of either kind, so a steady signal fires
        // once and not on every sample. A NaN compares false both ways and triggers nothing.
        if (m_trigger.has_signal_connection() && (s < m_trigger_value || s > m_trigger_value)) {
            m_trigger_value = s;
            m_trigger_pending = true;
        }
        if (m_trigger_pending) {
            // Zero closes the gate but leaves m_velocity alone, so the release keeps the scale of
            // the trigger that opened it. With 0.5 and then 0, the fall is still multiplied by
            // 0.5. Any other value opens the gate, and a negative one also flips the sign of the
            // output.
            if (m_trigger_value == 0.0) {
                m_envelope->gateOff();
            } else {
                m_velocity = m_trigger_value;
                m_envelope->gateOn();
            }
            m_trigger_pending = false;
        }
        const double e = m_envelope->tick();
        const bool running = m_envelope->stage != Envelope::Stage::End;
        // Only a change is reported. After a number trigger, m_active is already true, so an
        // envelope that starts running here queues no second message.
        if (running != m_active.load(std::memory_order_relaxed)) {
            // Stored before the queue is set, because the queued function reads m_active to choose
            // what to send.
            m_active.store(running, std::memory_order_relaxed);
            m_deliver_mute_update.set();
        }
        return {e * m_velocity, running ? 1.0 : 0.0};
    }

private:
    // The settings in the order they are applied again at a new rate.
    enum setting : std::size_t {
        // These values index m_settings and select the case in apply(). A new setting needs a
        // place before setting_count, which sizes the latch, a case in apply(), and an entry in
        // the dspsetup list so that it survives a rate change.
        s_loop_mode, s_initial, s_peak, s_sustain, s_final, s_attack_time, s_attack_slope, s_decay_time, s_decay_slope,
        s_release_time, s_release_slope, setting_count
    };

    // Shared by operator() and dspsetup, so a setting reaches a running envelope and a rebuilt one
    // in the same way.
    static void apply(Envelope &e, std::size_t i, double v)
    {
        switch (i) {
        case s_loop_mode:
            // The cast to int stays in range because the loop mode's setter has clamped the value
            // to 32 bits.
            e.setLoopMode(static_cast<EnvelopeLoopMode>(static_cast<int>(v)));
            break;
        case s_initial:
            e.setInitialLevel(v);
            break;
        case s_peak:
            e.setPeakLevel(v);
            break;
        case s_sustain:
            e.setSustainLevel(v);
            break;
        case s_final:
            e.setFinalLevel(v);
            break;
        case s_attack_time:
            e.setAttackTime(v);
            break;
        case s_attack_slope:
            e.setAttackSlope(v);
            break;
        case s_decay_time:
            e.setDecayTime(v);
            break;
        case s_decay_slope:
            e.setDecaySlope(v);
            break;
        case s_release_time:
            e.setReleaseTime(v);
            break;
        case s_release_slope:
            e.setReleaseSlope(v);
            break;
        }
    }

    // A double attribute's setter: the value, clamped, goes to the envelope.
    function to_envelope(setting i)
    {
        // An empty list stores nothing, and of a longer one only the first atom counts. The
        // envelope itself is not touched here; the value waits in the latch for the next take.
        return [this, i](const atoms &args, int) {
            if (!args.empty())
                m_settings.store(i, atom_getfloat(&args[0]));
            return args;
        };
    }

    // Must stay above m_envelope, whose initialiser reads it.
    float m_block_rate = static_cast<float>(sys_getsr());
    std::unique_ptr<Envelope> m_envelope = std::make_unique<Envelope>(static_cast<double>(m_block_rate));
    // Audio thread only.
    double m_velocity = 1.0;
    bool m_trigger_pending = false;
    double m_trigger_value = 0.0;
    // A number trigger: its value, then the flag that publishes it.
    std::atomic<double> m_trigger_number{0.0};
    std::atomic<bool> m_trigger_posted{false};
    // Written by operator() and by trigger(), and read by the mute queue, hence atomic.
    std::atomic<bool> m_active{false};
    // Stands before the attributes because their setters store into it.
    orv::kel::setting_latch<setting_count> m_settings;
    long m_mode = 0; // the loop mode last handed over, unclamped

public:
    // The attributes come before the inlets bound to them.
    attribute<loop_mode, threadsafe::undefined> loop_mode_attribute{
        this, "loop_mode", loop_mode::none, enum_names{"none", "trigger", "loop"}, title{"Loop Mode"},
        setter{[this](const atoms &args, int) {
            // The envelope's mode is 32 bits wide: any integer, held to that.
            m_mode = std::clamp<long>(orv::kel::enum_index(args, {"none", "trigger", "loop"}, m_mode), INT32_MIN,
                                      INT32_MAX);
            // A double holds every 32-bit integer exactly, so the mode passes through the latch
            // unchanged.
            m_settings.store(s_loop_mode, static_cast<double>(m_mode));
            // Returns the clamped mode and not the arguments, so the attribute shows the number
            // that was handed over.
            return atoms{make_atom(static_cast<t_atom_long>(m_mode))};
        }}};
    attribute<double, threadsafe::yes, limit::clamp> initial{
        this, "initial", 0.0, range{0.0, 1.0}, title{"Initial Value"}, setter{to_envelope(s_initial)}};
    attribute<double, threadsafe::yes, limit::clamp> peak{
        this, "peak", 1.0, range{0.0, 1.0}, title{"Peak Value"}, setter{to_envelope(s_peak)}};
    attribute<double, threadsafe::yes, limit::clamp> sustain{
        this, "sustain", 1.0, range{0.0, 1.0}, title{"Sustain Level"}, setter{to_envelope(s_sustain)}};
    attribute<double, threadsafe::yes, limit::clamp> final_value{
        this, "final", 0.0, range{0.0, 1.0}, title{"Final Value"}, setter{to_envelope(s_final)}};
    // The range only stops negative times, which become 0; its upper end is the largest double.
    attribute<double, threadsafe::yes, limit::clamp> attack_time{
        this, "attack_time", 0.0, range{0.0, std::numeric_limits<double>::max()}, title{"Attack Time"},
        k_duration(), setter{to_envelope(s_attack_time)}};
    attribute<double, threadsafe::yes, limit::clamp> attack_slope{
        this, "attack_slope", 0.0, range{-1.0, 1.0}, title{"Attack Slope"}, k_duration(),
        setter{to_envelope(s_attack_slope)}};
    attribute<double, threadsafe::yes, limit::clamp> decay_time{
        this, "decay_time", 600.0, range{0.0, std::numeric_limits<double>::max()}, title{"Decay Time"},
        k_duration(), setter{to_envelope(s_decay_time)}};
    attribute<double, threadsafe::yes, limit::clamp> decay_slope{
        this, "decay_slope", 0.0, range{-1.0, 1.0}, title{"Decay Slope"}, k_duration(),
        setter{to_envelope(s_decay_slope)}};
    attribute<double, threadsafe::yes, limit::clamp> release_time{
        this, "release_time", 50.0, range{0.0, std::numeric_limits<double>::max()}, title{"Release Time"},
        k_duration(), setter{to_envelope(s_release_time)}};
    attribute<double, threadsafe::yes, limit::clamp> release_slope{
        this, "release_slope", 0.0, range{-1.0, 1.0}, title{"Release Slope"}, k_duration(),
        setter{to_envelope(s_release_slope)}};

    // The one inlet without an attribute; numbers here are triggers. The number message finds the
    // target of the others through the attribute bound to each.
    inlet<> m_trigger{this, "(signal/number) trigger", ""};
    inlet<> m_attack_inlet{this, "(signal/number) attack time", attack_time, ""};
    inlet<> m_decay_inlet{this, "(signal/number) decay time", decay_time, ""};
    inlet<> m_sustain_inlet{this, "(signal/number) sustain", sustain, ""};
    inlet<> m_release_inlet{this, "(signal/number) release time", release_time, ""};
    inlet<> m_initial_inlet{this, "(signal/number) initial", initial, ""};
    inlet<> m_peak_inlet{this, "(signal/number) peak", peak, ""};
    inlet<> m_final_inlet{this, "(signal/number) final", final_value, ""};
    inlet<> m_attack_slope_inlet{this, "(number) attack slope", attack_slope, ""};
    inlet<> m_decay_slope_inlet{this, "(number) decay slope", decay_slope, ""};
    inlet<> m_release_slope_inlet{this, "(number) release slope", release_slope, ""};

    // The two signal outlets follow the order of the array returned by operator(): envelope first,
    // running state second.
    outlet<> m_envelope_outlet{this, "(signal) envelope", "signal"};
    outlet<> m_active_outlet{this, "(signal) envelope active", "signal"};
    outlet<> m_mute_outlet{this, "(message) mute outlet", ""};

    // Reads the running state when it runs: several changes, one message.
    orv::min::queue<> m_deliver_mute_update{this, [this](const atoms &, int) {
                                                 // Mute is the inverse of running: 0 is sent when the
                                                 // envelope starts and 1 when it has ended.
                                                 const t_atom_long off = m_active.load(std::memory_order_relaxed) ? 0 : 1;
                                                 m_mute_outlet.send(atoms{make_atom("mute"), make_atom(off)});
                                                 return atoms{};
                                             }};

    argument<double> m_attack_argument{this, "attack time", description{"(optional) Attack time in ms."}, false,
                                       [this](const atom &a) { attack_time = atoms{make_atom(atom_getfloat(&a))}; }};
    argument<double> m_decay_argument{this, "decay time", description{"(optional) Decay time in ms."}, false,
                                      [this](const atom &a) { decay_time = atoms{make_atom(atom_getfloat(&a))}; }};
    argument<double> m_sustain_argument{this, "sustain", description{"(optional) Sustain value."}, false,
                                        [this](const atom &a) { sustain = atoms{make_atom(atom_getfloat(&a))}; }};
    argument<double> m_release_argument{this, "release time", description{"(optional) Release time in ms."}, false,
                                        [this](const atom &a) { release_time = atoms{make_atom(atom_getfloat(&a))}; }};

    message<> m_number{this, "number", description{"Set value of an attribute."}, [this](const atoms &args, int inlet) {
                           if (args.empty())
                               return atoms{};
                           if (inlet <= 0) {
                               trigger(atom_getfloat(&args[0]));
                           } else if (static_cast<std::size_t>(inlet) < inlets().size()) {
                               // The assignment runs the attribute's clamp and setter: 200 at
                               // inlet 1 sets attack_time to 200. An inlet with no attribute is
                               // skipped.
                               if (attribute_base *a = inlets()[static_cast<std::size_t>(inlet)]->attribute())
                                   *a = args;
                           }
                           return atoms{};
                       }};
    message<> m_list{this, "list", description{"Set all ADSR values simultaneously."}, [this](const atoms &args, int) {
                         // The same order as the inlets after the trigger. A short list sets only
                         // the leading entries, so 10 200 0.5 changes attack time, decay time and
                         // sustain; atoms past the tenth are ignored.
                         attribute_base *order[] = {&attack_time, &decay_time, &sustain,      &release_time,
                                                    &initial,     &peak,       &final_value,  &attack_slope,
                                                    &decay_slope, &release_slope};
                         for (std::size_t i = 0; i < args.size() && i < std::size(order); ++i)
                             *order[i] = atoms{make_atom(atom_getfloat(&args[i]))};
                         return atoms{};
                     }};

    // A new rate builds a new envelope with every attribute applied again,
    // at rest; an unchanged one keeps the envelope running.
    message<> m_dspsetup{this, "dspsetup", [this](const atoms &, int) {
                             // The member is a float, so it is widened for the comparison with the
                             // double from samplerate().
                             if (samplerate() == static_cast<double>(m_block_rate))
                                 return atoms{};
                             m_block_rate = static_cast<float>(samplerate());
                             m_envelope = std::make_unique<Envelope>(static_cast<double>(m_block_rate));
                             const auto mode = static_cast<t_atom_long>(loop_mode_attribute.get());
                             loop_mode_attribute = atoms{make_atom(mode)};
                             // Follows the order of the setting enum, with the loop mode already
                             // handed over above.
                             attribute_base *order[] = {&initial,      &peak,         &sustain,    &final_value,
                                                        &attack_time,  &attack_slope, &decay_time, &decay_slope,
                                                        &release_time, &release_slope};
                             // Assigning an attribute its own value changes nothing in it but runs
                             // the setter again, which puts the value back in the latch for the
                             // new envelope.
                             for (attribute_base *a : order)
                                 *a = a->get_atoms();
                             // No perform runs during a set-up: the new envelope takes them now.
                             m_settings.take([this](std::size_t i, double v) { apply(*m_envelope, i, v); });
                             // Done after the settings are in, so the envelope starts closed and
                             // silent whatever they are. m_trigger_value is kept, so a signal
                             // still at its old value does not count as a new trigger.
                             m_envelope->gate = false;
                             m_envelope->output = 0.0;
                             m_envelope->triggerStage(Envelope::Stage::End);
                             return atoms{};
                         }};

private:
    static t_symbol *k_duration() { return gensym("Duration"); }

    // A number at the left inlet: non-zero reports the envelope running at once.
    void trigger(double x)
    {
        // The number must be stored before the flag: the release store guarantees that whoever
        // sees the flag also sees this number or a later one.
        m_trigger_number.store(x, std::memory_order_relaxed);
        m_trigger_posted.store(true, std::memory_order_release);
        // A zero is not reported here, since the release may still be sounding; operator() reports
        // the end once the stage reaches End.
        if (x != 0.0) {
            m_active.store(true, std::memory_order_relaxed);
            m_deliver_mute_update.set();
        }
    }
};
