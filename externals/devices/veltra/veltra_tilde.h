// The synthesizer device: a patcher plays it with MIDI bytes, one per
// "int", and hears its voices in stereo. Every setting of the block is a
// device parameter.
#pragma once

#include "kel.h"
#include "kel/ring.h"

#include "externals/devices/veltra/parameter_names.h"
#include "externals/devices/veltra/veltra.h"
#include "externals/dsp/fast_math.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::kel::veltra::detail {

// 10^(g / 20) as one power of two: the exponent is g log2(10) / 20.
inline float decibels_to_gain(double g) noexcept { return kelmara::dsp::fastExp2(static_cast<float>(g) * 0.1660964f); }

// Appends the number straight after the text, so callers pass the separating space themselves:
// "Envelope " with 2 gives "Envelope 2".
inline std::string numbered(const char *text, std::size_t n) { return text + std::to_string(n); }

} // namespace orv::kel::veltra::detail

// Two paths lead from the patcher to the block. A parameter change runs one of the lambdas
// registered in add_parameters, which calls a setter on block(). A MIDI byte goes through
// m_int_messages to on_byte, where m_parser collects bytes until a message is complete and m_midi
// carries it to after_queued_calls. on_byte is the one place that pushes to the ring and
// after_queued_calls the one that pops. The registered lambdas capture this, so the object has to
// stay at its address while they can run.
class alignas(64) veltra_tilde
    : public orv::kel::dsp_wrapper<veltra_tilde, kelmara::blocks::veltra::Veltra, 0, 2> {
    using info = orv::kel::info;
    using range = orv::kel::range;

public:
    static constexpr const char *class_description = "Veltra synthesizer";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "instrument";

    using Block = kelmara::blocks::veltra::Veltra;

    // The base class gets the host's current sample rate and is built first, and the members
    // follow, so the parser, the ring and the block behind block() exist before add_parameters
    // registers lambdas that refer to them.
    veltra_tilde() : dsp_wrapper(sys_getsr())
    {
        add_parameters();
        add_io();
    }

    /// Run by the wrapper on the audio thread at the start of each vector,
    /// after its queued parameter calls: the MIDI the main thread converted
    /// since, in arrival order.
    void after_queued_calls() noexcept
    {
        // Because the queued parameter calls have already run, a note popped here is played with
        // the settings of the same vector, even if its bytes arrived before the parameter change.
        Block &b = block();
        kelmara::midi::Message m;
        // Pops until the ring is empty rather than once per vector, so a chord or a burst of
        // controllers does not spread over several vectors. m is only a buffer that each pop
        // overwrites.
        while (m_midi.pop(m))
            b.onMidi(m);
    }

private:
    // Takes one byte of the stream. The lambda runs only when a byte completes a message, so a
    // note-on sent as 144, 60, 100 takes three calls and is pushed once, on the last.
    void on_byte(std::uint8_t byte)
    {
        m_parser.process(byte, [this](const kelmara::midi::Message &m) {
            // A full ring neither blocks nor overwrites: the new message is lost and counted, and
            // those already waiting keep their order.
            if (!m_midi.push(m)) {
                ++m_dropped;
                return;
            }
            // Drops are reported at the next push that succeeds, so a run of them costs one
            // warning instead of one each. Five lost messages followed by one that fits print a
            // single line with the count 5, and the count starts again from 0.
            if (m_dropped) {
                cwarn << "MIDI input full: " << static_cast<long>(m_dropped) << " messages dropped" << orv::min::endl;
                m_dropped = 0;
            }
        });
    }

    // Parameter kinds: each setter reads the block as it is when the call runs.
    template <auto Setter> void number(info i, double value, range r)
    {
        // Setter is a template argument, so the lambda stores nothing but this. The patcher's
        // double is narrowed to float here, and the setter must accept that one value.
        add_attribute(std::move(i), value, r, [this](double v) { (block().*Setter)(static_cast<float>(v)); });
    }
    // Like number, for setters that take an index first. Slot is zero-based and fixed at compile
    // time, while the parameter names count from one: oscmod2amount uses slot 1.
    template <auto Setter, std::size_t Slot> void slot_number(info i, double value, range r)
    {
        add_attribute(std::move(i), value, r, [this](double v) { (block().*Setter)(Slot, static_cast<float>(v)); });
    }
    // Default and range are in decibels, but the block receives a linear factor: 0 dB arrives as
    // 1, -6 dB as about 0.5 and 6 dB as about 2. The lowest value in use, -70.6 dB, still gives
    // about 0.0003 and not 0.
    template <auto Setter> void decibels(info i, double value, range r)
    {
        add_attribute(std::move(i), value, r, [this](double v) { (block().*Setter)(orv::kel::veltra::detail::decibels_to_gain(v)); });
    }
    // Passes the whole number on without scaling, so the range given here is in the setter's own
    // unit, octaves or semitones.
    template <auto Setter> void integer(info i, int32_t value, std::pair<int32_t, int32_t> r)
    {
        add_attribute(std::move(i), value, r, [this](int32_t v) { (block().*Setter)(v); });
    }
    // Needs no range or name table; the setter gets the bool as it is, and the second argument is
    // the state the parameter starts in.
    template <auto Setter> void on_off(info i, bool value)
    {
        add_attribute(std::move(i), value, [this](bool v) { (block().*Setter)(v); });
    }
    // A value outside the names does nothing, negative ones included.
    template <typename E, typename BlockE, auto Setter>
    void enumerated(info i, int value, const std::vector<std::string> &table)
    {
        // The size is taken now and captured by value, so the lambda does not need the table when
        // it runs later.
        const auto count = static_cast<std::uint32_t>(table.size());
        // The patcher's index is cast directly to BlockE, so the order of the names must match the
        // numeric values of the block's enum. The starting value is a zero-based position in the
        // table too.
        add_attribute(std::move(i), static_cast<E>(value), table, [this, count](int32_t v) {
            if (static_cast<std::uint32_t>(v) < count)
                (block().*Setter)(static_cast<BlockE>(v));
        });
    }
    // The same as enumerated, with Slot handed to the setter before the value. The range test
    // comes first, so an index outside the names leaves the slot's earlier choice in place.
    template <typename E, typename BlockE, auto Setter, std::size_t Slot>
    void slot_enumerated(info i, int value, const std::vector<std::string> &table)
    {
        const auto count = static_cast<std::uint32_t>(table.size());
        add_attribute(std::move(i), static_cast<E>(value), table, [this, count](int32_t v) {
            // The unsigned cast lets one comparison cover both ends: -1 becomes 4294967295, which
            // is not below the count.
            if (static_cast<std::uint32_t>(v) < count)
                (block().*Setter)(Slot, static_cast<BlockE>(v));
        });
    }

    // Registers the parameters group by group; the last string of each info names the group.
    // Numbers given as defaults for name lists are zero-based positions in the table passed beside
    // them, so inserting a name in the middle of a table shifts the defaults that point past it.
    void add_parameters()
    {
        using S = kelmara::blocks::veltra::ModulationSources;
        using MS = orv::kel::veltra::modulation_sources;
        // One table serves the source menus of oscillator shape, pitch, filter and LFO, so the
        // same index means the same source in each of them.
        const auto &sources = orv::kel::veltra::modulation_sources_names();
        const auto &oscillators = orv::kel::veltra::oscillator_type_names();
        const char *osc1 = "Oscillator 1";
        const char *osc2 = "Oscillator 2";
        // Starts with a space because it is appended to "Sets the Oscillator 1" or "Sets the
        // Oscillator 2". Those are wrapped in std::string first, since two C strings cannot be
        // joined with a plus sign.
        const char *gain_text = " gain in dB. If filter processing is on, high oscillator gain values can cause the "
                                "filters to recreate some of the behaviors found in analog circuits.";

        on_off<&Block::enableOscillator1>(info{"osc1enable", "Enable oscillator 1", "Enable/disable oscillator 1", osc1},
                                          true);
        enumerated<orv::kel::veltra::oscillator_type, kelmara::blocks::veltra::OscillatorTypes, &Block::setOscillator1Type>(
            info{"osc1type", "Oscillator 1 waveform", "Set the oscillator 1 waveform shape", osc1}, 0, oscillators);
        // Whole octaves, from two down to three up; a step of 1 doubles the frequency.
        integer<&Block::setOscillator1Octave>(
            info{"osc1octave", "Oscillator 1 octave", "Transpose oscillator 1 in octave increments", osc1}, 0, {-2, 3});
        number<&Block::setOscillator1Shape>(
            info{"osc1shape", "Oscillator 1 shape morph",
                 "Morphs the shape of the Oscillator 1 waveform. The shaping effect changes depending on the selected "
                 "waveform.",
                 osc1},
            0.0, {0.0, 1.0});
        decibels<&Block::setOscillator1Gain>(
            info{"osc1gain", "Oscillator 1 gain", std::string("Sets the Oscillator 1") + gain_text, osc1}, -6.0,
            {-70.6, 6.0});
        enumerated<MS, S, &Block::setOscillator1ShapeModSource>(
            info{"osc1shapemodsrc", "Oscillator 1 shape modulation source",
                 "Select the modulation source for osc1_shape.", osc1},
            7, sources);
        // The amount starts at 0.05 rather than 0, so the source selected above is already
        // connected at a low depth when the device loads.
        number<&Block::setOscillator1ShapeModAmount>(
            info{"osc1shapemod", "Oscillator 1 shape modulation amount",
                 "Set the amount of modulation of osc1_shape by osc1shapemodsrc.", osc1},
            0.05, {0.0, 1.0});

        on_off<&Block::enableOscillator2>(info{"osc2enable", "Enable oscillator 2", "Enable/disable oscillator 2", osc2},
                                          true);
        enumerated<orv::kel::veltra::oscillator_type, kelmara::blocks::veltra::OscillatorTypes, &Block::setOscillator2Type>(
            info{"osc2type", "Oscillator 2 waveform", "Set the oscillator 2 waveform shape", osc2}, 5, oscillators);
        // Starts at -1 while oscillator 1 starts at 0, so by default the second oscillator sounds
        // one octave below the first.
        integer<&Block::setOscillator2Octave>(
            info{"osc2octave", "Oscillator 2 octave", "Transpose oscillator 2 in octave increments", osc2}, -1, {-2, 3});
        // A double, unlike the octave, so fractions of a semitone are possible: 0.1 is ten cents.
        number<&Block::setOscillator2Detune>(
            info{"osc2detune", "Oscillator 2 detune",
                 "Sets the pitch of Oscillator 2 in semitones in relation to the global transpose attribute.", osc2},
            0.0, {-7.0, 7.0});
        decibels<&Block::setOscillator2Gain>(
            info{"osc2gain", "Oscillator 2 gain", std::string("Sets the Oscillator 2") + gain_text, osc2}, -6.0,
            {-70.6, 6.0});

        const char *pitch = "Pitch modulation";
        const char *pitch_source = "Select a modulation source to modulate the pitch of both oscillators.";
        // Each pitch slot pairs a source with an amount. Both calls must name the same slot, or
        // the amount would act on the other source.
        slot_enumerated<MS, S, &Block::setOscillatorsModulationSource, 0>(
            info{"oscmodsrc1", "Oscillator pitch modulation source 1", pitch_source, pitch}, 1, sources);
        // The amount is signed, from -1 to 1, whereas the shape amount above starts at 0.
        slot_number<&Block::setOscillatorsModulationAmount, 0>(
            info{"oscmod1amount", "Oscillator pitch modulation amount 1",
                 "Sets the amount of modulation of both oscillators from oscmod1src.", pitch},
            0.0, {-1.0, 1.0});
        slot_enumerated<MS, S, &Block::setOscillatorsModulationSource, 1>(
            info{"oscmodsrc2", "Oscillator pitch modulation source 2", pitch_source, pitch}, 2, sources);
        slot_number<&Block::setOscillatorsModulationAmount, 1>(
            info{"oscmod2amount", "Oscillator pitch modulation amount 2",
                 "Sets the amount of modulation of both oscillators from oscmod2src.", pitch},
            0.0, {-1.0, 1.0});

        // The noise generator is enabled by default, but its gain starts at the bottom of the
        // range, about 0.0003, so it is practically inaudible until this is raised.
        decibels<&Block::setNoiseGain>(
            info{"noisegain", "Noise gain", "Sets the gain of the noise generator in dB.", "Noise"}, -70.6,
            {-70.6, 6.0});
        on_off<&Block::enableNoise>(
            info{"noiseenable", "Noise generator", "Enable/disable the noise generator.", "Noise"}, true);

        const char *filter = "Filter";
        // The low-pass starts at the top of its range and the high-pass at the bottom of its own,
        // so with the defaults the two leave nearly the whole audible band open.
        number<&Block::setFilterFrequency>(
            info{"lpfreq", "Low-pass cutoff frequency",
                 "Defines the center of the cutoff frequency of the low-pass filter.", filter},
            20000.0, {20.0, 20000.0});
        // The range runs past 1, up to 1.1, unlike the 0 to 1 range of tracking and the depth
        // settings.
        number<&Block::setFilterResonance>(
            info{"lpres", "Low-pass resonance", "Sets the resonance of the low-pass filter", filter}, 0.0, {0.0, 1.1});
        number<&Block::setHPFFrequency>(
            info{"hpfreq", "High-pass cutoff frequency",
                 "Defines the center of the cutoff frequency of the high-pass filter.", filter},
            10.0, {10.0, 20500.0});
        number<&Block::setFilterTracking>(
            info{"filtertracking", "Filter note tracking",
                 "Sets the amount of filter modulation based on which note is played.", filter},
            0.0, {0.0, 1.0});
        // Three independent switches, one for each sound source. All start on, so both oscillators
        // and the noise pass through the filter unless one is turned off.
        on_off<&Block::routeOscillator1ThroughFilter>(
            info{"osc1filter", "Oscillator 1 filter processing", "Enable/disable filter for oscillator 1", filter}, true);
        on_off<&Block::routeOscillator2ThroughFilter>(
            info{"osc2filter", "Oscillator 2 filter processing", "Enable/disable filter for oscillator 2", filter}, true);
        on_off<&Block::routeNoiseThroughFilter>(
            info{"noisefilter", "Noise filter processing", "Enable/disable filter for the noise generator", filter},
            true);

        const char *filter_source = "Select a modulation source to modulate the low-pass filter cutoff frequency.";
        const char *filter_amount = "Modulates the low-pass filter frequency using the selected modulation source. If "
                                    "set to 100%, the modulation creates a frequency shift of approximately nine "
                                    "octaves.";
        // The two filter slots follow the pattern of the pitch slots: the trailing template
        // argument is 0 for the parameters numbered 1, and 1 for those numbered 2.
        slot_enumerated<MS, S, &Block::setFilterModulationSource, 0>(
            info{"filtermodsrc1", orv::kel::veltra::detail::numbered("Low-pass modulation source ", 1), filter_source, filter}, 6, sources);
        slot_number<&Block::setFilterModulationAmount, 0>(
            info{"filtermod1amount", orv::kel::veltra::detail::numbered("Low-pass modulation amount ", 1), filter_amount, filter}, 0.0,
            {-1.0, 1.0});
        slot_enumerated<MS, S, &Block::setFilterModulationSource, 1>(
            info{"filtermodsrc2", orv::kel::veltra::detail::numbered("Low-pass modulation source ", 2), filter_source, filter}, 6, sources);
        slot_number<&Block::setFilterModulationAmount, 1>(
            info{"filtermod2amount", orv::kel::veltra::detail::numbered("Low-pass modulation amount ", 2), filter_amount, filter}, 0.0,
            {-1.0, 1.0});

        // n counts the envelopes from one, but add_envelope expects a zero-based slot, hence the
        // subtraction.
        for (std::size_t n = 1; n <= 2; ++n)
            add_envelope(n - 1);
        // Chooses which settings drive envelope 2: the attack, decay, sustain and release stages
        // just added, or the env2freq, env2tilt and env2hold group further down. The voice block
        // reads one set or the other, not a mix.
        enumerated<orv::kel::veltra::envelope2_mode, kelmara::blocks::veltra::Envelope2Modes, &Block::setEnvelope2Mode>(
            info{"env2mode", "Envelope 2 cycling on",
                 "Enable/disable whether envelope 2 functions as a cycling envelope.", "Envelope"},
            0, orv::kel::veltra::envelope2_mode_names());

        const char *global = "Global";
        // The range ends at its default of 0 dB, a factor of 1, so this control can only turn the
        // instrument down.
        decibels<&Block::setGlobalGain>(
            info{"gain", "Global gain", "Set the overall volume of the instrument", global}, 0.0, {-70.6, 0.0});
        on_off<&Block::enableOscillatorReset>(
            info{"retrigger", "Oscillator retrigger",
                 "Enable/disable restarting both oscillators at the same phase position each time a note is "
                 "triggered.",
                 global},
            false);
        on_off<&Block::enableLegato>(
            info{"legato", "Legato",
                 "Enable/disable whether triggering a new voice will change its pitch without retriggering the "
                 "envelopes. Legato is only available if the voice mode is set to mono.",
                 global},
            false);
        on_off<&Block::enableNotePitchBend>(
            info{"notepitchbend", "Note pitch bend on", "Enable/disable per-note pitch bend", global}, true);
        number<&Block::setVelocityToVolumeMod>(
            info{"velocityvolume", "Velocity to volume modulation",
                 "Sets how much the volume is modulated by incoming MIDI note velocity.", global},
            1.0, {0.0, 1.0});
        // Starts at 0.072 and not at 0, so voices already differ slightly from one another with
        // the default settings.
        number<&Block::setVeltraDepth>(
            info{"veltra", "Veltra",
                 "Sets the amount of variation per voice. The variation slightly affects different aspects of the "
                 "voice's sound, such as the pitch and filter cutoff.",
                 global},
            0.072, {0.0, 1.0});
        number<&Block::setStereoVoiceDepth>(
            info{"stereospread", "Stereo spread",
                 "Sets how much panning variation is applied across individual voices.", global},
            0.0, {0.0, 1.0});
        // The int32_t default makes this a whole-number parameter, so only full semitones can be
        // chosen; the block is given a float, and the default 2 arrives as 2.0f.
        add_attribute(info{"pitchbendrange", "Global pitch bend range",
                           "Sets the global pitch bend range in semitones.", global},
                      int32_t{2}, {0, 12}, [this](int32_t v) { block().setPitchBendRange(static_cast<float>(v)); });
        // Semitones, four octaves in each direction: 12 raises the whole instrument by one octave.
        integer<&Block::setGlobalTranspose>(
            info{"transpose", "Transpose", "Transpose the instrument's global pitch in semitones.", global}, 0,
            {-48, 48});

        const char *polyphony = "Polyphony";
        enumerated<orv::kel::veltra::voice_mode, kelmara::blocks::veltra::VoiceModes, &Block::setVoiceMode>(
            info{"voicemode", "Voice mode",
                 "Sets the instrument's voice mode. Poly offers polyphonic voicing. Mono offers monophonic voicing. "
                 "Stereo spreads the voices across the stereo field. Unison slightly detunes each voice "
                 "independently from one another.",
                 polyphony},
            0, orv::kel::veltra::voice_mode_names());
        number<&Block::setUnisonVoiceDepth>(
            info{"unison", "Unison", "Sets how much pitch variation is applied across individual voices.", polyphony},
            0.0, {0.0, 1.0});
        number<&Block::setMonoVoiceDepth>(
            info{"thickness", "Mono thickness",
                 "Adjusts the relative volume of the 4 mono voices associated with each note.", polyphony},
            0.0, {0.0, 1.0});
        // The count's low eight bits go through untested: any value past
        // the names means 32 voices to the block.
        add_attribute(
            info{"voices", "Voice count",
                 "Sets the maximum number of voices that can be played back at the same time. Note that certain "
                 "voice modes can utilize more voices than notes played.",
                 polyphony},
            orv::kel::veltra::voice_counts{4}, orv::kel::veltra::voice_count_names(),
            [this](int32_t v) { block().setVoiceCount(static_cast<kelmara::blocks::veltra::VoiceCounts>(static_cast<std::uint8_t>(v))); },
            orv::kel::enum_check::none);
        number<&Block::setGlideTime>(
            info{"glidetime", "Glide time",
                 "Adjusts the time in seconds that overlapping notes take to slide their pitch to the next incoming "
                 "pitch. Glide is only available if the voice mode is set to mono and notes are played legato.",
                 polyphony},
            0.0, {0.0, 2.0});

        const char *lfo = "LFO";
        enumerated<orv::kel::veltra::lfo_shapes, kelmara::blocks::veltra::LfoShapes, &Block::setLfoShape>(
            info{"lfoshape", "LFO waveform",
                 "Select from among several LFO waveforms. The `oneShot` waveforms turn the LFO into a one-shot decay "
                 "envelope.",
                 lfo},
            0, orv::kel::veltra::lfo_shape_names());
        // The LFO's one rate parameter, in hertz. The voice block can also run the LFO at a
        // multiple of the voice's pitch, but no parameter in this list selects that.
        number<&Block::setLfoSpeedForFrequencyMode>(
            info{"lfofreq", "LFO frequency", "Sets the rate of the LFO in Hz.", lfo}, 0.4, {0.17, 1700.0});
        number<&Block::setLfoAmount>(
            info{"lfoamount", "LFO amount", "Adjusts the amount of LFO modulation applied to incoming signals.", lfo},
            0.0, {0.0, 1.0});
        on_off<&Block::enableLfoRetrigger>(
            info{"lforetrigger", "LFO retrigger",
                 "Enable/disable LFO retrigger. When enabled, the LFO restarts at the same phase position each time a "
                 "note is triggered.",
                 lfo},
            false);
        enumerated<MS, S, &Block::setLfoModulationSource>(
            info{"lfomodsrc", "LFO modulation source", "Select a source to modulate the LFO amount.", lfo}, 5, sources);
        number<&Block::setLfoModulationAmount>(
            info{"lfomodamount", "LFO modulation amount",
                 "Sets how much the LFO amount if modulated by the selected modulation source.", lfo},
            0.0, {0.0, 1.0});

        const char *cycling = "Envelope 2";
        // Same limits as lfofreq. This and the next two parameters shape envelope 2 only while
        // env2mode is cycling; otherwise the voice block does not read the cycling settings for
        // its output.
        number<&Block::setCyclingEnvelopeSpeedForFrequencyMode>(
            info{"env2freq", "Cycling envelope rate", "Sets the frequency of the cycling envelope in Hz.", cycling}, 5.0,
            {0.17, 1700.0});
        number<&Block::setCyclingEnvelopeMidPoint>(
            info{"env2tilt", "Cycling envelope tilt",
                 "Sets the midpoint of the cycling envelope. At very low or high values, this also affects the "
                 "envelope's slopes.",
                 cycling},
            0.5, {0.0, 1.0});
        // A proportion from 0 to 1, not a time in seconds, so the length of the flat top also
        // depends on the cycling rate.
        number<&Block::setCyclingEnvelopeHold>(
            info{"env2hold", "Cycling envelope hold", "Sets how long the cycling envelope will stay at its maximum level.",
                 cycling},
            0.0, {0.0, 1.0});

        // Slot is a template argument, so a run-time loop like the one for the envelopes cannot
        // supply it. A further matrix slot needs its own call here.
        add_matrix_slot<0>();
        add_matrix_slot<1>();
        add_matrix_slot<2>();
    }

    // The two envelopes' four stages; slot 0 is envelope 1, 1 envelope 2.
    void add_envelope(std::size_t slot)
    {
        // n appears only in names and titles. The lambdas capture slot, which is zero-based, so
        // the two must not be swapped.
        const std::size_t n = slot + 1;
        // The names are built from this prefix: slot 1 gives "env2", and with it "env2attack",
        // "env2decay", "env2sustain" and "env2release".
        const std::string prefix = "env" + std::to_string(n);
        const char *category = slot == 0 ? "Envelope 1" : "Envelope 2";
        const auto title = [n](const char *stage) { return orv::kel::veltra::detail::numbered("Envelope ", n) + " " + stage; };
        // The block has a separate setter for each envelope, so the lambda picks one when it runs.
        // A slot other than 0 or 1 would still register a parameter, but changing it would set
        // nothing. The default of 0.001 s is one millisecond.
        add_attribute(info{prefix + "attack", title("attack"),
                           "Time in seconds needed to travel from the initial value to the peak", category},
                      0.001, range{0.0, 60.0}, [this, slot](double v) {
                          const auto s = static_cast<float>(v);
                          if (slot == 0)
                              block().setEnvelope1AttackTime(s);
                          else if (slot == 1)
                              block().setEnvelope2AttackTime(s);
                      });
        add_attribute(info{prefix + "decay", title("decay"),
                           "Time in seconds needed to travel from the peak to the sustain level", category},
                      0.001, range{0.0, 60.0}, [this, slot](double v) {
                          const auto s = static_cast<float>(v);
                          if (slot == 0)
                              block().setEnvelope1DecayTime(s);
                          else if (slot == 1)
                              block().setEnvelope2DecayTime(s);
                      });
        // The only one of the four that is a level and not a time, hence the range of 0 to 1 in
        // place of seconds.
        add_attribute(info{prefix + "sustain", title("sustain"),
                           "The level reached at the end of the decay stage until the note ends.", category},
                      0.7, range{0.0, 1.0}, [this, slot](double v) {
                          const auto s = static_cast<float>(v);
                          if (slot == 0)
                              block().setEnvelope1SustainLevel(s);
                          else if (slot == 1)
                              block().setEnvelope2SustainLevel(s);
                      });
        // The range begins at 0.01 s, whereas attack and decay may go down to 0.
        add_attribute(info{prefix + "release", title("release"),
                           "Time in seconds needed to travel back to zero after a note ends", category},
                      0.6, range{0.01, 60.0}, [this, slot](double v) {
                          const auto s = static_cast<float>(v);
                          if (slot == 0)
                              block().setEnvelope1ReleaseTime(s);
                          else if (slot == 1)
                              block().setEnvelope2ReleaseTime(s);
                      });
    }

    // Adds source, destination and amount for one matrix slot. Slot is a template argument because
    // slot_enumerated and slot_number need it at compile time; Slot 2 registers modsrc3, moddst3
    // and modamt3.
    template <std::size_t Slot> void add_matrix_slot()
    {
        const std::size_t n = Slot + 1;
        const char *matrix = "Modulation matrix";
        // These three strings serve as both title and description of their parameters.
        const std::string source = orv::kel::veltra::detail::numbered("Modulation source ", n);
        const std::string target = orv::kel::veltra::detail::numbered("Modulation destination ", n);
        const std::string amount = orv::kel::veltra::detail::numbered("Modulation amount ", n);
        // The source list is the one used by the menus in add_parameters, while destinations have
        // a table and an enum of their own, so the two indices are not interchangeable.
        slot_enumerated<orv::kel::veltra::modulation_sources, kelmara::blocks::veltra::ModulationSources, &Block::setModulationMatrixSource, Slot>(
            info{"modsrc" + std::to_string(n), source, source, matrix}, 2, orv::kel::veltra::modulation_sources_names());
        slot_enumerated<orv::kel::veltra::mod_matrix_target, kelmara::blocks::veltra::ModMatrixModulationTarget, &Block::setModulationMatrixTarget,
                        Slot>(info{"moddst" + std::to_string(n), target, target, matrix}, 0,
                              orv::kel::veltra::mod_matrix_target_names());
        slot_number<&Block::setModulationMatrixAmount, Slot>(
            info{"modamt" + std::to_string(n), amount, amount, matrix}, 0.0, {-1.0, 1.0});
    }

public:
    // Entry point for the patcher's numbers. The handler uses m_parser and m_dropped, which are
    // declared below and therefore constructed later, and neither is guarded by a lock, so it must
    // run on one thread only and after construction.
    orv::min::message<orv::min::threadsafe::no> m_int_messages{
        this, "int", "MIDI input", [this](const atoms &args, int) {
            // An empty message is ignored, and of a list only the first element is read. The mask
            // keeps the low eight bits, so an out-of-range number wraps instead of being refused:
            // 400 becomes 144.
            if (!args.empty())
                on_byte(static_cast<std::uint8_t>(atom_getlong(&args[0]) & 0xFF));
            return atoms{};
        }};

private:
    // Has to persist between "int" messages, because the bytes of one MIDI message arrive in
    // separate calls.
    orv::kel::MidiParser<64> m_parser;
    // Converted messages on their way to the audio thread.
    orv::kel::ring<kelmara::midi::Message, 1024> m_midi;
    // Messages lost since the last warning. Only on_byte touches it, so it needs no atomic.
    std::size_t m_dropped = 0;
};
