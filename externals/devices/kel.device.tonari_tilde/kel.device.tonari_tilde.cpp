// The spectral resonator device: harmonic partials at a set fundamental
// that ring with the energy of a stereo input, through the resonator block.
#include "kel.h"

#include "externals/dsp/blocks/morvex/morvex.h"
#include "externals/dsp/fast_math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvex = kelmara::blocks::morvex;

namespace {
constexpr char k_refpage[] = "kel.device.tonari~";
// Shared by the voices and unison attributes, so an edit changes the text of both.
constexpr char k_unison_description[] = "Set the intensity of the unison effect.";
} // namespace

// The constructor splits its declarations between two private methods and then fixes the pitch and
// voice modes through a hook. Audio processing is left to the base; this class only forwards
// settings to the block.
class tonari : public orv::kel::dsp_wrapper<tonari, morvex::Morvex, 2, 2> {
public:
    static constexpr const char *class_description = "Spectral resonator";
    static constexpr const char *class_author = "Orvane";

    // The numeric values matter: they index the labels and are cast to morvex::ModulationModes, so
    // a new mode has to take the same position in all three.
    enum class modulation_mode { none, chorus, wandering, granular };

    explicit tonari(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        // Has to precede declare_modulation(), which hands this list to add_attribute; before this
        // line it is empty.
        m_modulation_labels = {"None", "Chorus", "Wandering", "Granular"};
        declare_resonator();
        declare_modulation();
        // The device has no note input: fixed pitch, one layout voice.
        set_samplerate_hook([this](double, int) {
            // Neither of these settings has an attribute, so this hook is the only place in the
            // class that applies them.
            block().setPitchMode(morvex::PitchModes::Fixed);
            block().setMonoPolyMode(morvex::MonoPolyModes::Mono);
        });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};

private:
    // Attribute callbacks receive doubles while the block's setters are given floats; this keeps
    // the narrowing explicit and short.
    static float as_float(double v) noexcept { return static_cast<float>(v); }

    // The lambdas capture this and call block() each time they run, so they follow the device to
    // its current block. Except for the gain, values go to the block in the attribute's own unit,
    // such as semitones, seconds or Hz.
    void declare_resonator()
    {
        using orv::kel::info;
        // The dB value becomes a linear factor by the base-2 form of 10^(dB / 20): 24 dB gives an
        // exponent of about 3.99 and a factor of about 15.8, and -24 dB gives about 0.063.
        add_attribute(info{"gain", "Post gain", "Set the amount of gain applied to the processed signal in dB."}, 0.0,
                      {-24.0, 24.0},
                      [this](double v) { block().setInputSend(kelmara::dsp::fastExp2(as_float(v) * 0.1660964f)); });
        add_attribute(info{"stretch", "Partial stretch",
                           "Stretch (positive values) or compress (negative values) the spacing of the harmonics."},
                      0.0, {-1.0, 1.0}, [this](double v) { block().setPartialStretch(as_float(v)); });
        add_attribute(info{"shift", "Pitch shift", "Shift the input spectrum up or down in semitones"}, 0.0,
                      {-48.0, 48.0}, [this](double v) { block().setShift(as_float(v)); });
        add_attribute(info{"decay", "Decay time", "Set the decay length in seconds"}, 0.222, {0.001, 20.0},
                      [this](double v) {
                          // The decay is set on the two channel processors directly, so both have
                          // to be written to keep left and right ringing equally long. The
                          // pointers are used unchecked and must be valid whenever the callback
                          // runs.
                          for (morvex::MorvexProcessor *p : {block().leftProcessor, block().rightProcessor})
                              p->setDecayTime(as_float(v));
                      });
        add_attribute(info{"hf_damp", "High frequency damping", "Set the amount of damping of high frequencies"}, 0.0,
                      {0.0, 1.0}, [this](double v) { block().setHighFreqDamp(as_float(v)); });
        add_attribute(info{"lf_damp", "Low frequency damping", "Set the amount of damping of low frequencies"}, 0.0,
                      {0.0, 1.0}, [this](double v) { block().setLowFreqDamp(as_float(v)); });
        // The cast to unsigned needs a value that is not negative, since -1 would turn into
        // 4294967295; the declared range starts at 1.
        add_attribute(info{"voices", "Unison voices", k_unison_description}, 1, {1, 8},
                      [this](int32_t v) { block().setUnison(static_cast<unsigned>(v)); });
        add_attribute(info{"unison", "Unison amount", k_unison_description}, 0.0, {0.0, 1.0},
                      [this](double v) { block().setUnisonAmount(as_float(v)); });
        // An integer attribute, though the setter is given a float. Whole numbers up to 256 are
        // exact in float, so no count is altered by the conversion.
        add_attribute(info{"harmonics", "Harmonics",
                           "Set the number of harmonics in the spectrum. A higher number results in more CPU use."},
                      256, {1, 256}, [this](int32_t v) { block().setNumHarmonics(static_cast<float>(v)); });
        add_attribute(info{"frequency", "Frequency", "Set the fundamental frequency of the resonator."}, 440.0,
                      {20.0, 20000.0}, [this](double v) { block().setFrequencyHz(as_float(v)); });
    }

    // These attributes pass "Modulation" as a fourth info field, which the resonator's attributes
    // leave out. The label list must already be filled when this runs.
    void declare_modulation()
    {
        using orv::kel::info;
        add_attribute(info{"mod_type", "Modulation mode",
                           "Set the mode that determines how harmonics are modulated. None (0) applies no modulation. "
                           "Chorus (1) applies triangle wave modulation at different frequencies for every partial. "
                           "Wander (2) ramps to random levels at random intervals. Granular (3) randomly triggers "
                           "exponential envelopes.",
                           "Modulation"},
                      modulation_mode::none, m_modulation_labels, [this](int32_t v) {
                          // Four modes, so 3 is the last valid value. The unsigned conversion
                          // makes negative numbers fail the same test, and a rejected value leaves
                          // the current mode in place.
                          if (static_cast<uint32_t>(v) <= 3u)
                              block().setModMode(static_cast<morvex::ModulationModes>(v));
                      });
        add_attribute(info{"mod_rate", "Modulation rate", "Set the modulation rate.", "Modulation"},
                      0.1, {0.0, 1.0}, [this](double v) { block().setModRate(as_float(v)); });
        // The amount is passed on in semitones, so the top of the range is a third of an octave.
        add_attribute(info{"pitch_mod", "Pitch modulation", "Set the pitch modulation amount in semitones.",
                           "Modulation"},
                      0.0, {0.0, 4.0}, [this](double v) { block().setPitchModAmount(as_float(v)); });
    }

    std::vector<std::string> m_modulation_labels;
};

MIN_EXTERNAL(tonari);
