// The multi-stage distortion device over the grull block: its parameters,
// and "mod", which sets one amount of the block's modulation matrix.
#include "kel.h"

#include "externals/devices/grull/blocks/devices/grull/grull.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

using kelmara::blocks::grull::Grull;

namespace orv::kel::grull {

// Positions match routing_type_names and the 0 to 5 range that the routing callback accepts before
// it casts to grull::Routing, so a new mode needs the same place in the enum, the names and the
// check. The enum itself only supplies the default, single.
enum class routing_type { single, serial, parallel, multiband, mid_side, feedback };
// Names just the default entry, value 0, while shaper_type_names offers twelve. The callback works
// on the plain integer and casts it to grull::ShaperType, so the other types need no enumerator
// here. filter_type and noise_type follow the same pattern.
enum class shaper_type { soft_sine };
enum class filter_type { lowpass };
enum class rate_mode_type { free };
// Two enumerators are listed because the default is triangle, value 1. Sine has to stay in front
// of it to keep that value in step with lfo_waveform_type_names.
enum class lfo_waveform_type { sine, triangle };
enum class noise_type { simplex };
enum class feedback_time_mode { time };
// The order is fixed from two sides: atom_to_enum turns a position in modulation_sources_strings
// into one of these values, and Grull::tickInternal packs its source outputs as lfo1, lfo2, env,
// noise.
enum class modulation_sources { lfo1, lfo2, env, noise };
// The 36 values run from 0 to 35 in the order of the slots that Grull::fillSetterTable fills: four
// shared targets at 0 to 3, seven per stage from 4, 11 and 18, LFO and noise from 25, feedback
// from 30, output at 34 and drywet at 35. A name inserted in the middle shifts everything after
// it, so this list, modulation_target_strings and the table have to change together.
enum class modulation_targets {
    input, tone_amount, tone_frequency, blend,
    stage1_amount, stage1_bias, stage1_level, stage1_frequency, stage1_resonance, stage1_morph, stage1_peak,
    stage2_amount, stage2_bias, stage2_level, stage2_frequency, stage2_resonance, stage2_morph, stage2_peak,
    stage3_amount, stage3_bias, stage3_level, stage3_frequency, stage3_resonance, stage3_morph, stage3_peak,
    lfo1_rate, lfo1_morph, lfo2_rate, lfo2_morph, noise_rate,
    feedback_amount, feedback_time, feedback_frequency, feedback_bandwidth, output, drywet
};

const std::vector<std::string> routing_type_names{"Single", "Serial", "Parallel", "Multiband", "Mid-Side", "Feedback"};
// Twelve names stand against the callback's 0 to 11 check, "Bit crusher" being 2. A thirteenth
// would also need that check in add_stage_parameters widened, or its value would be dropped.
const std::vector<std::string> shaper_type_names{
    "Soft sine",           "Hard clip",  "Bit crusher", "Diode clipper", "Tube preamp",  "Half wave rectifier",
    "Full wave rectifier", "Polynomial", "Fractal",     "Fold tri",      "Noise inject", "Shards"};
// Eight names for the 0 to 7 check in add_stage_parameters, with "Peak" at 4 and "Morph" at 5.
const std::vector<std::string> filter_type_names{"Lowpass", "Bandpass", "Highpass", "Notch",
                                                 "Peak",    "Morph",    "Comb",     "Resampling"};
const std::vector<std::string> rate_mode_type_names{"Free"};
const std::vector<std::string> lfo_waveform_type_names{"Sine", "Triangle", "Square", "Ramp up", "Ramp down"};
const std::vector<std::string> noise_type_names{"Simplex", "Wander", "Sample and hold", "Brown"};
const std::vector<std::string> feedback_time_mode_names{"Time"};

constexpr std::array<std::string_view, 4> modulation_sources_strings{"lfo1", "lfo2", "env", "noise"};
// The explicit size makes a 37th name a compile error, but a forgotten name would compile and
// leave an empty string at the end. "stage2_amount" sits at position 11, the value of its
// enumerator and its slot in the setter table.
constexpr std::array<std::string_view, 36> modulation_target_strings{
    "input",           "tone_amount",      "tone_frequency",     "blend",
    "stage1_amount",   "stage1_bias",      "stage1_level",       "stage1_frequency",
    "stage1_resonance", "stage1_morph",    "stage1_peak",        "stage2_amount",
    "stage2_bias",     "stage2_level",     "stage2_frequency",   "stage2_resonance",
    "stage2_morph",    "stage2_peak",      "stage3_amount",      "stage3_bias",
    "stage3_level",    "stage3_frequency", "stage3_resonance",   "stage3_morph",
    "stage3_peak",     "lfo1_rate",        "lfo1_morph",         "lfo2_rate",
    "lfo2_morph",      "noise_rate",       "feedback_amount",    "feedback_time",
    "feedback_frequency", "feedback_bandwidth", "output",        "drywet"};

namespace {

// Symbols are copied as they are and numbers go through std::to_string, so the long 3 becomes "3"
// and the float 0.5 becomes "0.500000". Other atom types give "?". The lookups below compare this
// text.
std::string atom_text(const orv::min::atom &a)
{
    switch (atom_gettype(&a)) {
    case ATOM_SYMBOL: return atom_getsym(&a)->s_name;
    case ATOM_LONG: return std::to_string(atom_getlong(&a));
    case ATOM_FLOAT: return std::to_string(atom_getfloat(&a));
    default: return "?";
    }
}

} // namespace

/// Whether the atom's text is exactly one of the strings.
template <std::size_t N> bool atom_is_valid_string(const orv::min::atom &a, const std::array<std::string_view, N> &s)
{
    // The atom is converted once, before the search. The comparison is case sensitive and trims
    // nothing, so "LFO1" does not match "lfo1".
    const std::string text = atom_text(a);
    return std::find(s.begin(), s.end(), text) != s.end();
}

/// The value of the first string equal to the atom's text; N when none is.
template <typename E, std::size_t N> E atom_to_enum(const orv::min::atom &a, const std::array<std::string_view, N> &s)
{
    const std::string text = atom_text(a);
    // The distance from the start of the array is the enumerator's value: "env" is found at
    // position 2 and becomes modulation_sources::env. Without a match the result is 4 for sources
    // or 36 for targets, which no enumerator has, so a caller has to run atom_is_valid_string
    // first, as modulate does.
    return static_cast<E>(std::find(s.begin(), s.end(), text) - s.begin());
}

} // namespace orv::kel::grull

namespace {

using namespace kelmara::blocks;
namespace g = orv::kel::grull;

// Decibels to a linear gain through the fast power of two.
float db_to_gain(double db) { return kelmara::dsp::fastExp2(static_cast<float>(db) * 0.1660964f); }

// Single-precision constants widened, as the parameters keep them.
constexpr double single(float v) { return static_cast<double>(v); }

} // namespace

// Connects the host's attributes and the "mod" message to one Grull block. An attribute carries
// its default, a range or name list where it has one, and a callback that converts the value (dB
// to linear gain, double to float, integer to enum) and calls a setter on block(). Those callbacks
// capture this, so they are tied to this object.
class grull_tilde : public orv::kel::dsp_wrapper<grull_tilde, Grull, 2, 2> {
public:
    static constexpr const char *class_description = "A three-stage saturation effect with flexible modulation.";
    static constexpr const char *class_author = "Orvane";

    // The base class gets the system sample rate as it is at construction. The creation arguments
    // are unnamed and never read. m_modulation, a member with its own initializer, already exists
    // when this body starts to add attributes.
    explicit grull_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        add_input_parameters();
        // n counts from 1 because it appears in the attribute names; add_stage_parameters turns it
        // into the block's index from 0.
        for (int n = 1; n <= 3; ++n)
            add_stage_parameters(n);
        add_feedback_and_modulator_parameters();
        add_io();
    }

    // The handler ignores the inlet number and hands the arguments to modulate. The target names
    // in the description are typed out by hand, so a change to modulation_target_strings has to be
    // repeated here.
    orv::min::message<> m_modulation{
        this, "mod",
        orv::min::description{
            "Set a modulation source, target, and amount. Available sources are: 'lfo1', 'lfo2', 'env', and "
            "'noise'. Modulation targets are 'input', 'tone_amount', 'tone_frequency', 'blend', 'stage1_amount', "
            "'stage1_bias', 'stage1_level', 'stage1_frequency', 'stage1_resonance', 'stage1_morph', 'stage1_peak', "
            "'stage2_amount', 'stage2_bias', 'stage2_level', 'stage2_frequency', 'stage2_resonance', "
            "'stage2_morph', 'stage2_peak', 'stage3_amount', 'stage3_bias', 'stage3_level', 'stage3_frequency', "
            "'stage3_resonance', 'stage3_morph', 'stage3_peak', 'lfo1_rate', 'lfo1_morph', 'lfo2_rate', "
            "'lfo2_morph', 'noise_rate', 'feedback_amount', 'feedback_time','feedback_frequency', "
            "'feedback_bandwidth', 'output', and 'drywet'."},
        [this](const orv::min::atoms &args, int) {
            // Errors are reported on the console by modulate itself, so the message returns an
            // empty list whether or not the amount was accepted.
            modulate(args);
            return orv::min::atoms{};
        }};

private:
    // Checks in order; the first failure is the one reported.
    void modulate(const orv::min::atoms &args)
    {
        // Stays null while the checks pass. As the checks form one else-if chain, a later one runs
        // only when those before it succeeded.
        const char *failure = nullptr;
        // The size test comes first because the following branches index args[0] to args[2].
        // Arguments after the third are ignored. The type tests precede the name lookups, since
        // atom_text would turn numbers into text as well. The amount has to arrive as a float
        // atom: "mod lfo1 blend 0.5" passes, while an integer 1 as the amount is refused.
        if (args.size() < 3)
            failure = "Three arguments are required: modulation source, modulation target, and an amount [-1.0, 1.0].";
        else if (atom_gettype(&args[0]) != ATOM_SYMBOL)
            failure = "Source must be a symbol";
        else if (!g::atom_is_valid_string(args[0], g::modulation_sources_strings))
            failure = "Invalid source";
        else if (atom_gettype(&args[1]) != ATOM_SYMBOL)
            failure = "Target must be a symbol";
        else if (!g::atom_is_valid_string(args[1], g::modulation_target_strings))
            failure = "Invalid target";
        else if (atom_gettype(&args[2]) != ATOM_FLOAT)
            failure = "Amount must be a float.";
        // Returning here leaves the matrix as it was, because nothing has been queued yet.
        if (failure) {
            cerr << failure << orv::min::endl;
            return;
        }
        float amount = static_cast<float>(atom_getfloat(&args[2]));
        // Amounts beyond the range are limited rather than rejected: 1.7 becomes 1.0 and -3.0
        // becomes -1.0.
        amount = std::min(amount, 1.0f);
        amount = std::max(amount, -1.0f);
        // Both names were found by the checks above, so neither lookup can yield the "not found"
        // position. For example "tone_amount" gives 1 and "noise" gives 3.
        const auto target = static_cast<int>(g::atom_to_enum<g::modulation_targets>(args[1], g::modulation_target_strings));
        const auto source = static_cast<int>(g::atom_to_enum<g::modulation_sources>(args[0], g::modulation_sources_strings));
        // The change goes through the parameter queue instead of touching the block here. Target
        // and source are captured by value, so the lambda does not refer to locals of this call,
        // and the amount travels as the queued double.
        parameter_queue().enqueue<double>(
            [this, target, source](double a) {
                // A double holds every float exactly, so the limited amount comes back unchanged
                // by the cast.
                block().setModulationAmount(target, static_cast<grull::ModulationSources>(source),
                                            static_cast<float>(a));
            },
            static_cast<double>(amount));
    }

    void add_input_parameters()
    {
        using orv::kel::info;
        // The user sees dB and the block gets a linear factor: the range ends of -24 and 24 dB
        // become about 0.063 and 15.8.
        add_attribute(info{"input_gain", "Input gain", "Sets the input gain in dB.", "Input"}, 0.0, {-24.0, 24.0},
                      [this](double v) { block().setInputGain(db_to_gain(v)); });
        // In GrullToneSection::updateAmount the amount scales 12 dB, so the ends of this range
        // stand for shelf gains of 12 dB up or down.
        add_attribute(info{"tone_amount", "Tone amount",
                           "A positive tone amount boosts high frequencies and attenuates low frequencies when the "
                           "amount. For negative tone amounts, high frequencies are attenuated and low frequencies "
                           "are boosted.",
                           "Input"},
                      0.0, {-1.0, 1.0}, [this](double v) { block().setToneAmount(static_cast<float>(v)); });
        // Moves the low shelf only; the high shelf stays at the 2500 Hz set in
        // GrullToneSection::updateAmount.
        add_attribute(info{"tone_frequency", "Tone frequency",
                           "Sets the tone frequency for the low shelving filter used in tone control.", "Input"},
                      180.0, {80.0, 2000.0}, [this](double v) { block().setToneFrequency(static_cast<float>(v)); });
        // One flag has two effects in the block: updateAmount flips the sign of the amount before
        // the stages, and tickInternal runs the opposite shelves after them.
        add_attribute(info{"tone_color_compensation", "Tone color compensation",
                           "Compensate the effect of the Tone attribute by applying an inverted version of the same "
                           "filter to the output. When @tone_color_compensation 1, positive Tone values are "
                           "attenuated before the Shaper and then boosted again at the output to prevent high "
                           "frequencies from distorting. When @tone_color_compensation 0, negative Tone values boost "
                           "low frequencies before the Shaper, while positive values boost high frequencies.",
                           "Input"},
                      true, [this](bool v) { block().setToneColorCompensation(v); });
        // Grull::route also reads the blend in feedback routing, where 0.5 passes both stages at
        // full level. Single and multiband routing do not use it. In serial mode 0 gives the first
        // stage alone and 1 the second stage's output.
        add_attribute(info{"blend", "Blend",
                           "Create a blend between the first and second stages when in serial, parallel, or mid/side "
                           "routing mode.",
                           "Input"},
                      0.5, {0.0, 1.0}, [this](double v) { block().setBlend(static_cast<float>(v)); });
        // The trailing index picks the split: 0 is the lower one, and the next attribute passes 1
        // for the upper one.
        add_attribute(info{"crossover_low", "Low crossover frequency", "Set the frequency of the lower crossover band.",
                           "Multi-band filter"},
                      200.0, {20.0, 5000.0},
                      [this](double v) { block().setCrossoverFrequency(static_cast<float>(v), 0); });
        add_attribute(info{"crossover_high", "High crossover frequency",
                           "Set the frequency of the higher crossover band.", "Multi-band filter"},
                      2000.0, {200.0, 18000.0},
                      [this](double v) { block().setCrossoverFrequency(static_cast<float>(v), 1); });
    }

    // Adds the same set of attributes for one stage. For n = 2 the names end in 2, such as
    // "shaper_type_2", while the callbacks capture i = 1 by value and pass it as the stage index.
    void add_stage_parameters(int n)
    {
        using orv::kel::info;
        const std::string N = std::to_string(n);
        const int i = n - 1;
        // Serves as the default of the three enable switches, so stage 1 starts with its stage,
        // shaper and filter on, and stages 2 and 3 start with theirs off.
        const bool first = n == 1;
        const std::string shaper = "Stage " + N + " shaper", filter = "Stage " + N + " filter";
        add_attribute(info{"enable_stage_" + N, "Enable stage " + N, "Enable/disable stage " + N + ".", "Stages"},
                      first, [this, i](bool v) { block().setStageEnabled(v, i); });
        // More than a bypass: Grull::setShaperEnabled also has the stage and the block work out
        // their latency again, which empties the dry delay lines.
        add_attribute(info{"enable_shaper_" + N, "Enable shaper " + N, "Enable/disable shaper " + N + ".", "Shapers"},
                      first, [this, i](bool v) { block().setShaperEnabled(v, i); });
        add_attribute(info{"shaper_type_" + N, "Shaper " + N + " type", "Shaper " + N + " type", shaper.c_str()},
                      g::shaper_type::soft_sine, g::shaper_type_names, [this, i](int32_t v) {
                          // A value outside the twelve types is dropped and the shaper keeps its
                          // current type. Without the check the cast could produce a ShaperType
                          // that does not exist.
                          if (v >= 0 && v <= 11)
                              block().setShaperType(static_cast<grull::ShaperType>(v), i);
                      });
        add_attribute(info{"shaper_amount_" + N, "Shaper " + N + " amount", "Shaper " + N + " amount", shaper.c_str()},
                      0.0, {0.0, 1.0}, [this, i](double v) { block().setShaperAmount(static_cast<float>(v), i); });
        add_attribute(info{"shaper_bias_" + N, "Shaper " + N + " bias", "Shaper " + N + " bias", shaper.c_str()}, 0.0,
                      {-1.0, 1.0}, [this, i](double v) { block().setShaperBias(static_cast<float>(v), i); });
        // Called "level" for the user and "trim" in the block; the setter receives a linear
        // factor, 1.0 for the default of 0 dB.
        add_attribute(
            info{"shaper_level_" + N, "Shaper " + N + " level", "Shaper " + N + " level in dB.", shaper.c_str()}, 0.0,
            {-24.0, 24.0}, [this, i](double v) { block().setShaperTrim(db_to_gain(v), i); });
        add_attribute(info{"enable_filter_" + N, "Enable filter " + N, "Enable/disable filter " + N + ".",
                           filter.c_str()},
                      first, [this, i](bool v) { block().setFilterEnabled(v, i); });
        add_attribute(info{"filter_type_" + N, "Filter " + N + " type", "Stage " + N + "filter type", filter.c_str()},
                      g::filter_type::lowpass, g::filter_type_names, [this, i](int32_t v) {
                          // The bounds follow the eight entries of filter_type_names; other values
                          // leave the filter type alone.
                          if (v >= 0 && v <= 7)
                              block().setFilterType(static_cast<grull::FilterType>(v), i);
                      });
        // This name has no underscore before the number, giving "filterpre1" to "filterpre3".
        // Users address attributes by name, so bringing it in line with its neighbours would break
        // existing patches.
        add_attribute(info{"filterpre" + N, "Stage " + N + " filter pre",
                           "Sets whether the filter processes the input before (1) or after (0) the shaper.",
                           filter.c_str()},
                      false, [this, i](bool v) { block().setFilterPre(v, i); });
        add_attribute(info{"filter_frequency_" + N, "Filter " + N + " frequency",
                           "Filter " + N + " cutoff frequency (Hz).", filter.c_str()},
                      16000.0, {20.0, 20000.0},
                      [this, i](double v) { block().setFilterFrequency(static_cast<float>(v), i); });
        add_attribute(info{"filter_resonance_" + N, "Filter " + N + " resonance", "Filter " + N + " resonance.",
                           filter.c_str()},
                      single(0.1f), {0.0, 1.0},
                      [this, i](double v) { block().setFilterResonance(static_cast<float>(v), i); });
        add_attribute(info{"filter_morph_" + N, "Filter " + N + " morph",
                           "Sets the filter's position in its morph cycle. The morph filter can be continuously "
                           "morphed between low-pass, high-pass, band-pass, and notch filtering.",
                           filter.c_str()},
                      0.0, {0.0, 1.0}, [this, i](double v) { block().setFilterMorph(static_cast<float>(v), i); });
        // Converted like the other levels: 12 dB arrives as about 3.98 and -12 dB as about 0.25.
        add_attribute(info{"filter_peak_gain_" + N, "Filter " + N + " peak gain",
                           "Boost or attenuate a specific frequency range for the stage" + N + " peak filter.",
                           filter.c_str()},
                      0.0, {-12.0, 12.0}, [this, i](double v) { block().setFilterPeakGain(db_to_gain(v), i); });
    }

    // Attributes are added in this order: the feedback, envelope, noise and output values, then
    // both LFO groups, then the choices from name lists. Callbacks for those choices ignore
    // integers outside their list, so the block keeps its previous mode.
    void add_feedback_and_modulator_parameters()
    {
        using orv::kel::info;
        // The default of 1/55 s is about 18.2 ms, or some 873 samples at 48 kHz. The upper end of
        // half a second stays far below the four seconds for which the block sizes its feedback
        // line.
        add_attribute(info{"feedback_delay", "Feedback delay", "Sets the delay time of the feedback stage in seconds.",
                           "Feedback"},
                      single(1.0f / 55.0f), {single(0.001f), 0.5},
                      [this](double v) { block().setFeedbackDelayTime(static_cast<float>(v)); });
        // Full scale does not mean unity feedback: the block multiplies the amount by 0.5, so 1.0
        // here gives a loop factor of 0.5.
        add_attribute(info{"feedback_amount", "Feedback amount", "Sets the amount of feedback.", "Feedback"}, 0.0,
                      {0.0, 1.0}, [this](double v) { block().setFeedbackAmount(static_cast<float>(v)); });
        add_attribute(info{"feedback_invert", "Invert feedback",
                           "Enable/disable inverting the phase of the feedback signal.", "Feedback"},
                      false, [this](bool v) { block().setFeedbackInvert(v); });
        add_attribute(info{"feedback_frequency", "Feedback frequency", "Sets the frequency in Hz of the feedback filter.",
                           "Feedback"},
                      1000.0, {50.0, 18000.0},
                      [this](double v) { block().setFeedbackFrequency(static_cast<float>(v)); });
        add_attribute(info{"feedback_width", "Feedback filter width",
                           "Sets the width of the bandpass filter in the feedback path.", "Feedback"},
                      8.0, {0.5, 9.0}, [this](double v) { block().setFeedbackBandwidth(static_cast<float>(v)); });
        add_attribute(info{"feedback_gate", "Feedback gate",
                           "Enable/disable the feedback gate. The feedback gate ensures that feedback is silenced "
                           "once no signal is detected at the input of the object.",
                           "Feedback"},
                      true, [this](bool v) { block().setFeedbackGateEnabled(v); });
        // The lowest setting is a very small gain, about 0.0003, and not zero.
        add_attribute(info{"envelope_gain", "Envelope gain",
                           "Sets the amplitude of the envelope follower modulator in dB.", "Envelope"},
                      0.0, {single(-70.6f), 36.0}, [this](double v) { block().setEnvelopeGain(db_to_gain(v)); });
        // The range includes 0, so the block's setter has to cope with an attack time of zero.
        add_attribute(info{"envelope_attack", "Envelope attack time", "Sets the envelope attack time in seconds.",
                           "Envelope"},
                      single(0.001f), {0.0, single(0.1f)},
                      [this](double v) { block().setEnvelopeAttackTime(static_cast<float>(v)); });
        add_attribute(info{"envelope_release", "Envelope release time", "Sets the envelope release time in seconds.",
                           "Envelope"},
                      single(0.1f), {single(0.01f), 3.0},
                      [this](double v) { block().setEnvelopeReleaseTime(static_cast<float>(v)); });
        // Default and lower bound are the same widened constant, which puts the default exactly on
        // the bound instead of a rounding error away from it.
        add_attribute(info{"envelope_threshold", "Envelope threshold", "Set the envelope threshold in dB.", "Envelope"},
                      single(-70.6f), {single(-70.6f), 0.0},
                      [this](double v) { block().setEnvelopeThreshold(db_to_gain(v)); });
        add_attribute(info{"envelope_filter_frequency", "Envelope filter frequency",
                           "Sets the envelope filter frequency in Hz.", "Envelope"},
                      1000.0, {50.0, 18000.0},
                      [this](double v) { block().setEnvelopeFilterFrequency(static_cast<float>(v)); });
        add_attribute(info{"envelope_filter_width", "Envelope filter width", "Sets the envelope filter bandwidth.",
                           "Envelope"},
                      8.0, {0.5, 9.0}, [this](double v) { block().setEnvelopeFilterWidth(static_cast<float>(v)); });
        add_attribute(info{"noise_frequency", "Noise frequency", "Sets the noise frequency in Hz.", "Noise"}, 1.0,
                      {single(0.01f), 10.0}, [this](double v) { block().setNoiseFrequency(static_cast<float>(v)); });
        add_attribute(info{"noise_smoothing", "Noise smoothing",
                           "Sets the noise smoothing. Only affects noise when in sample and hold mode.", "Noise"},
                      single(0.05f), {0.0, 1.0},
                      [this](double v) { block().setNoiseSmoothingAmount(static_cast<float>(v)); });
        // The default of 0.25 becomes a threshold of -6 dB and a ratio of 9.625 to 1 in
        // Grull::setCompressorAmount.
        add_attribute(info{"compressor_amount", "Compressor amount", "Sets the amount of main bus compression.",
                           "Output"},
                      single(0.25f), {0.0, 1.0},
                      [this](double v) { block().setCompressorAmount(static_cast<float>(v)); });
        // The highpass affects the level measurement only. The gain reduction is still applied to
        // the unfiltered signal, and the filter is tuned to 250 Hz in the block.
        add_attribute(info{"compressor_highpass", "Compressor sidechain HP filter",
                           "Activates a highpass filter for the analysis signal used in the compressor's sidechain. "
                           "This is useful to reduce the amount of gain reduction for low frequency signals.",
                           "Output"},
                      true, [this](bool v) { block().setCompressorHighpassEnabled(v); });
        // Acts on the wet signal after the feedback line has been written, so it does not change
        // the loop. The block limits the result to the range -1 to 1, so a boost can clip.
        add_attribute(info{"output_gain", "Output gain", "Sets the gain of the output signal in dB.", "Output"}, 0.0,
                      {-48.0, 12.0}, [this](double v) { block().setOutputGain(db_to_gain(v)); });
        add_lfo_parameters(1);
        add_lfo_parameters(2);
        add_attribute(info{"routing", "Routing", "Routing", "Input"}, g::routing_type::single, g::routing_type_names,
                      [this](int32_t v) {
                          // The six routing modes are 0 to 5. An accepted value also resets the
                          // dry delays, because their length depends on the mode.
                          if (v >= 0 && v <= 5)
                              block().setRouting(static_cast<grull::Routing>(v));
                      });
        add_attribute(info{"noise_rate_mode", "Noise rate mode",
                           "Set the rate mode of the noise modulator. Currently, only 'free' is supported.", "Noise"},
                      g::rate_mode_type::free, g::rate_mode_type_names, [this](int32_t v) {
                          if (v == 0)
                              block().setNoiseRateMode(grull::RateMode::Free);
                      });
        add_attribute(info{"noise_type", "Noise type", "Set the type of noise used in the noise modulator.", "Noise"},
                      g::noise_type::simplex, g::noise_type_names, [this](int32_t v) {
                          // Matches the four entries of noise_type_names, from "Simplex" at 0 to
                          // "Brown" at 3.
                          if (v >= 0 && v <= 3)
                              block().setNoiseType(static_cast<grull::NoiseType>(v));
                      });
        add_attribute(info{"feedback_mode", "Feedback mode",
                           "Set the mode of the feedback stage. Currently, only 'time' is supported.", "Feedback"},
                      g::feedback_time_mode::time, g::feedback_time_mode_names, [this](int32_t v) {
                          if (v == 0)
                              block().setFeedbackTimeMode(grull::FeedbackTimeMode::Time);
                      });
    }

    // lfo_morph_N, lfo_smooth_N, lfo_frequency_N, lfoNratemode, lfoNwaveform.
    void add_lfo_parameters(int n)
    {
        using orv::kel::info;
        const std::string N = std::to_string(n), category = "LFO " + N;
        // The block has separate setters for its two LFOs instead of an index, so the callbacks
        // capture this flag and choose between them. Any n other than 1 addresses LFO 2.
        const bool one = n == 1;
        add_attribute(info{"lfo_morph_" + N, "LFO " + N + " morph", "Sets the amount of morph of the LFO " + N + " shape.",
                           category.c_str()},
                      0.0, {0.0, 1.0}, [this, one](double v) {
                          one ? block().setLfo1Morph(static_cast<float>(v)) : block().setLfo2Morph(static_cast<float>(v));
                      });
        add_attribute(info{"lfo_smooth_" + N, "LFO " + N + " smooth",
                           "Sets the amount of smoothing of the LFO " + N + " shape.", category.c_str()},
                      0.0, {0.0, 1.0}, [this, one](double v) {
                          one ? block().setLfo1SmoothingAmount(static_cast<float>(v))
                              : block().setLfo2SmoothingAmount(static_cast<float>(v));
                      });
        add_attribute(info{"lfo_frequency_" + N, "LFO " + N + " frequency", "Sets the LFO " + N + " frequency in Hz.",
                           category.c_str()},
                      1.0, {single(0.01f), 10.0}, [this, one](double v) {
                          one ? block().setLfo1Frequency(static_cast<float>(v))
                              : block().setLfo2Frequency(static_cast<float>(v));
                      });
        // These two names put the number in the middle, "lfo1ratemode" and "lfo1waveform", unlike
        // the "lfo_morph_1" pattern above.
        add_attribute(info{"lfo" + N + "ratemode", "LFO " + N + " rate mode",
                           "Set the rate mode of LFO " + N + ". Currently, only 'free' is supported.", category.c_str()},
                      g::rate_mode_type::free, g::rate_mode_type_names, [this, one](int32_t v) {
                          // Free is the one entry in the list, so any integer but 0 is ignored.
                          if (v != 0)
                              return;
                          one ? block().setLfo1RateMode(grull::RateMode::Free)
                              : block().setLfo2RateMode(grull::RateMode::Free);
                      });
        add_attribute(info{"lfo" + N + "waveform", "LFO " + N + " waveform",
                           "Set the waveform for the LFO " + N + " modulator.", category.c_str()},
                      g::lfo_waveform_type::triangle, g::lfo_waveform_type_names, [this, one](int32_t v) {
                          // Five waveforms, 0 to 4; the test comes before the cast so that no
                          // undefined LfoWaveform reaches the block.
                          if (v < 0 || v > 4)
                              return;
                          const auto w = static_cast<grull::LfoWaveform>(v);
                          // The block passes the waveform on to the LFO and to the modulation
                          // matrix.
                          one ? block().setLfo1Waveform(w) : block().setLfo2Waveform(w);
                      });
    }
};

// Generates the entry point through which the host registers the class.
MIN_EXTERNAL(grull_tilde);
