// The stereo tape echo device: the echo block's settings as thirty
// attributes, the noise and wobble material it plays, and "clear", which
// empties the lines and the reverb.
#include "kel.h"

#include "echo_buffers.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ech = kelmara::blocks::echo;

namespace orv::kel::echo {

// The handlers pass the chosen index to the block as a plain integer, so the order of the
// enumerators here is part of the contract with the block's setters. Within this device the
// enumerators themselves serve only to name the defaults.
enum class channel_mode { stereo, pingpong, midside };
enum class waveform_mode { sine, triangle, saw_up, saw_down, square, random };
enum class location_mode { pre, post, feedback };
enum class dry_wet_mode { linear, equal_loudness };

// Each list runs parallel to the enum of the same subject above: entry n is the label of
// enumerator n. For example "midside" is entry 2 and reaches setChannelMode() as 2. Adding or
// moving a mode means changing the enum and its list together.
const std::vector<std::string> channel_mode_names{"stereo", "pingpong", "midside"};
const std::vector<std::string> waveform_mode_names{"Sine", "Triangle", "Saw up", "Saw down", "Square", "Random"};
const std::vector<std::string> reverb_location_mode_names{"Pre", "Post", "Feedback"};
const std::vector<std::string> dry_wet_mode_name{"Linear", "Equal-loudness"};

} // namespace orv::kel::echo

namespace {
constexpr char k_refpage[] = "kel.device.echo~";
}

// Three things have to stay in step here: the block, the tables its players read, and the
// settings. The constructor and the block hook build a table set and point the current block's
// players at it, while the attribute handlers write to whatever block() returns. A sample-rate
// change also raises m_restart_read, which after_queued_calls() picks up on the audio side to
// restart the read model.
class echo_tilde : public orv::kel::dsp_wrapper<echo_tilde, ech::Echo, 2, 2> {
public:
    static constexpr const char *class_description = "Stereo tape echo";
    static constexpr const char *class_author = "Orvane";

    // Clearing touches what the tick reads, so it waits in the parameter
    // queue for the start of the next vector, behind the changes before it.
    orv::min::message<orv::min::threadsafe::yes> m_clear{
        this, "clear", orv::min::description{"Clear feedback."}, [this](const atoms &, int) {
            parameter_queue().enqueue<bool>(m_clear_call, true);
            return atoms{};
        }};

    explicit echo_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        // The base constructor has already made the first block, so its players get their tables
        // here, at the same sys_getsr() rate. Blocks made later get theirs from the hook below.
        m_buffers = std::make_unique<orv::kel::echo::EchoBuffers>(&block(), static_cast<float>(sys_getsr()));
        declare_attributes();
        // Runs in "dspsetup", never beside this object's perform: the old
        // set is freed only once the new block points at the new one.
        set_block_hook([this](double rate, int) {
            // The right-hand side is finished first: the EchoBuffers constructor builds the tables
            // and points both players at them, and only then does the assignment delete the old
            // set. If building the tables throws, m_buffers still holds the old ones.
            m_buffers = std::make_unique<orv::kel::echo::EchoBuffers>(&block(), static_cast<float>(rate));
        });
        // Only a flag is raised here, because the settings may still be waiting in the queue;
        // resetting the read model now would start it from delay times that are about to change.
        set_samplerate_hook([this](double, int) { m_restart_read.store(true, std::memory_order_release); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};

    /// Run by the wrapper at the start of each vector, after the queued
    /// calls. The attributes reach a new block through the queue in no fixed
    /// order, so its read model starts over once they are all in: at the
    /// delay times they set, not gliding or fading from the block's own.
    void after_queued_calls() noexcept
    {
        // The exchange reads and clears the flag in one step. Several requests before a vector
        // lead to one reset, and a request that arrives just after the exchange stays set for the
        // next vector. A separate load and store could lose that one.
        if (m_restart_read.exchange(false, std::memory_order_acq_rel))
            block().delayLine.resetModulation();
    }

private:
    using info = orv::kel::info;
    using block_type = ech::Echo;

    // Two overloads share this name, and the type of the member pointer picks between them:
    // &block_type::setGateRelease is a function and lands here, &block_type::width is a data
    // member and lands in the next one. The double from the attribute is narrowed to float at the
    // call.
    void add_double(info i, double value, double low, double high, void (block_type::*set)(float) noexcept)
    {
        add_attribute(std::move(i), value, {low, high},
                      [this, set](double v) { (block().*set)(static_cast<float>(v)); });
    }
    // Writes the field with no further call, so it suits only values the block can use as they
    // are. A field from which something else must be recomputed needs a setter and the overload
    // above.
    void add_double(info i, double value, double low, double high, float block_type::*field)
    {
        add_attribute(std::move(i), value, {low, high},
                      [this, field](double v) { block().*field = static_cast<float>(v); });
    }
    // Switches added through either overload start off. One that should start on has to be
    // declared with add_attribute directly.
    void add_switch(info i, void (block_type::*set)(bool) noexcept)
    {
        add_attribute(std::move(i), false, [this, set](bool v) { (block().*set)(v); });
    }
    void add_switch(info i, bool block_type::*field)
    {
        add_attribute(std::move(i), false, [this, field](bool v) { block().*field = v; });
    }

    // The helpers cover single float and bool members of Echo. Mode choices, the pair of delay
    // times and the settings inside block().modulation call add_attribute themselves, because
    // their handlers take an integer or a list, or reach into a nested object.
    void declare_attributes()
    {
        namespace e = orv::kel::echo;
        add_attribute(info{"channel_mode", "Channel mode", "Set the echo channel mode."}, e::channel_mode::stereo,
                      e::channel_mode_names, [this](int32_t v) { block().setChannelMode(v); });
        add_switch(info{"gate", "Gate", "Enable/disable the output gate.", "Gate"}, &block_type::setGateOn);
        add_double(info{"gate_threshold", "Gate threshold", "Set the gate threshold in dB.", "Gate"}, 0, -60, 0,
                   &block_type::setGateThreshold);
        // The default equals the lower limit, so the release can be lengthened from 50 ms but not
        // shortened.
        add_double(info{"gate_release", "Gate release", "Set the gate release time in seconds.", "Gate"}, 0.05,
                   0.05, 3, &block_type::setGateRelease);
        add_switch(info{"repitch", "Repitch",
                        "This causes a pitch variation when changing the delay time, similar to the behavior of "
                        "hardware delay units. When disabled, changing the delay time creates a crossfade between "
                        "the new and old delay times."},
                   &block_type::setRepitch);
        // Unlike a plain decaying delay, this range goes past one. At 0.5 the gain takes about 6
        // dB off each pass, at 1 it takes nothing, and at 1.5 it adds about 3.5 dB, so by this
        // gain alone the repeats grow.
        add_double(info{"feedback", "Feedback",
                        "Sets the amount of each channel's output that is fed back into its input."},
                   0.5, 0, 1.5, &block_type::feedbackGain);
        add_switch(info{"fbinvert", "Invert feedback",
                        "Enable/disable inverting the feedback signal before adding it back to the input. This can "
                        "change the sound significantly for short delay times."},
                   &block_type::feedbackInvert);
        // Refused with an error when shorter than two: the setter reads both.
        add_attribute(
            info{"delay", "Delay times", "Sets the left and right delay time in seconds."},
            orv::kel::list{0.375, 0.375}, {0.001, 5.0},
            [this](const orv::kel::list &v) {
                // Index 0 is the left time and index 1 the right.
                block().setDelayTimes(static_cast<float>(v[0]), static_cast<float>(v[1]));
            },
            2);
        // Input and output gain go to their setters still in dB, with no conversion here. The
        // input limit of 40 dB is a factor of 100 in amplitude; the lowest output setting, -76 dB,
        // is about 0.00016, so quiet but not zero.
        add_double(info{"input", "Input gain", "Set the input gain in dB."}, 0, -40, 40, &block_type::setInputGain);
        add_double(info{"output", "Output gain", "Set the output gain in dB."}, 0, -76, 12,
                   &block_type::setOutputGain);
        add_switch(info{"duck", "Ducking",
                        "When enabled, the wet signal will be proportionally reduced as long as there is an input "
                        "signal.",
                        "Ducking"},
                   &block_type::setDuckOn);
        add_double(info{"duck_threshold", "Ducking threshold", "Set the ducking threshold in dB.", "Ducking"}, 0,
                   -60, 0, &block_type::setDuckThreshold);
        add_double(info{"duck_release", "Ducking release", "Set the ducking release time in seconds.", "Ducking"},
                   0.1, 0.02, 1.5, &block_type::setDuckRelease);
        add_switch(info{"clip", "Clip dry signal",
                        "Apply the input gain to the dry signal as well, allowing distortion for an authentic "
                        "hardware feel."},
                   &block_type::dryClip);
        // The index goes through unchanged, from 0 for Sine to 5 for Random.
        add_attribute(info{"mod_waveform", "Modulation waveform", "Set the modulation waveform.", "Modulation"},
                      e::waveform_mode::sine, e::waveform_mode_names,
                      [this](int32_t v) { block().setModulationWaveform(v); });
        // Declared by hand because a pointer to a member of Echo cannot name a member of its
        // nested modulation object. The envelope mix below is in the same position.
        add_attribute(info{"mod_freq", "Modulation frequency",
                           "Set the frequency of the modulation oscillator in Hz.", "Modulation"},
                      2.0, {0.01, 40.0},
                      [this](double v) { block().modulation.setFrequency(static_cast<float>(v)); });
        add_attribute(info{"mod_envelope", "Modulation envelope mix",
                           "Blend between the modulation oscillator and an envelope follower.", "Modulation"},
                      0.0, {0.0, 1.0}, [this](double v) { block().modulation.envelopeMix = static_cast<float>(v); });
        // The value is in degrees of one modulation cycle. With the defaults, 90 degrees at 2 Hz
        // is a quarter of a 0.5 s cycle, an offset of 0.125 s between the channels.
        add_double(info{"mod_phase", "Modulation phase offset",
                        "Adjust the amount of offset between the waveforms for the left and right channel. At 180 "
                        "degrees, the channels will be perfectly out of phase.",
                        "Modulation"},
                   90, 0, 180, &block_type::setModulationPhase);
        add_double(info{"mod_delay", "Modulation delay amount",
                        "Adjust the amount of modulation that is applied to the delay time.", "Modulation"},
                   0, 0, 1, &block_type::modulationDepth);
        add_switch(info{"mod_mult", "Modulation times four",
                        "Enable/disable scaling the delay time modulation depth by a factor of four. With short "
                        "delay times, this produces deep flanging sounds.",
                        "Modulation"},
                   &block_type::depthMultiplier);
        add_double(info{"reverb", "Reverb amount", "Set the amount of reverb.", "Reverb"}, 0, 0, 1,
                   &block_type::reverbAmount);
        add_double(info{"reverb_decay", "Reverb decay", "Set the length of the reverb tail.", "Reverb"}, 0.5, 0, 1,
                   &block_type::setReverbDecay);
        // The default is Post, index 1, not the first entry of the list.
        add_attribute(info{"reverb_location", "Reverb location",
                           "Set the location in the processing chain where reverb is added.", "Reverb"},
                      e::location_mode::post, e::reverb_location_mode_names,
                      [this](int32_t v) { block().setReverbLocation(v); });
        add_double(info{"noise", "Noise amount", "Set the amount of noise added to the signal.", "Noise"}, 0, 0, 1,
                   &block_type::setNoiseAmount);
        add_double(info{"noise_morph", "Noise type morph", "Morph between different types of noise.", "Noise"}, 0,
                   0, 1, &block_type::setNoiseMorph);
        add_double(info{"wobble", "Wobble amount",
                        "Set the amount of wobble added to the signal. This adds irregular modulation of the delay "
                        "time, simulating tape delays.",
                        "Wobble"},
                   0, 0, 1, &block_type::setWobbleAmount);
        add_double(info{"wobble_morph", "Wobble morph", "Morph between different types of wobble modulation.",
                        "Wobble"},
                   0, 0, 1, &block_type::setWobbleMorph);
        add_double(info{"width", "Stereo width",
                        "Set the stereo width of the wet signal. 0 yields a mono signal whereas values from 1 to 2 "
                        "create a widened stereo panorama."},
                   1, 0, 2, &block_type::width);
        add_attribute(info{"drywetmode", "Dry/wet mode",
                           "When equal-loudness is enabled, a 50/50 mix will sound equally loud for most signals."},
                      e::dry_wet_mode::linear, e::dry_wet_mode_name, [this](int32_t v) { block().setDryWetMode(v); });
    }

    // Runs when the queue is drained; the bool it receives carries no meaning.
    orv::kel::setter<bool> m_clear_call{[this](bool) { block().clear(); }};
    // Owns the tables while the block's players hold bare pointers into them. The set must
    // therefore not be replaced or released while a block in use still points at it.
    std::unique_ptr<orv::kel::echo::EchoBuffers> m_buffers;
    // Set by the sample-rate hook and cleared by after_queued_calls(); the release store pairs
    // with the acquire in that exchange.
    std::atomic<bool> m_restart_read{false};
};

MIN_EXTERNAL(echo_tilde);
