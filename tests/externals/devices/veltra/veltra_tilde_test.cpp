// The synthesizer device in a patcher, rendered offline at 48 kHz in
// 64-sample vectors: MIDI bytes as "int" messages, its parameters as
// attributes, its sound read by DFTs.
#include "externals/framework/kel/device_fixture.h"

#include "support/log_files.h"

#include "zov/jbox.h"
#include "zov/outlet.h"

#include "tests/externals/dsp/reference.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// In vectors of 64 samples this makes 750 vectors a second.
constexpr double kRate = 48000.0;

class veltra_tilde_test : public zov_test::device_test {
protected:
    // A copy, so that its reference page is written beside it and not into
    // the build tree.
    static void SetUpTestSuite()
    {
        // The static function here hides the one of the base class, so the base's has to be called
        // by name, before anything uses what it sets up.
        device_test::SetUpTestSuite();
        folder = std::make_unique<zov_test::temp_folder>();
        zov_test::copy_delivered_bundles(*folder / "bundles", {"kel.device.veltra~.zvo"});
    }
    // The folder is static and shared by the tests of the suite; without this it would live until
    // the program ends.
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override
    {
        // Set before the box is made, so that the value is in place when the object is built; the
        // 1 overwrites one that is already there.
        setenv("ZOV_DSP_FIXED_SEED", "7", 1);
        // The box is looked up by name, so the path must point to the copied bundle before the box
        // is created.
        zov_test::search_path_set({*folder / "bundles"});
        open(kRate, 64);
        m_box = box("kel.device.veltra~");
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests need
        // not check either pointer again.
        ASSERT_NE(m_box, nullptr);
        // The box takes the patch cords, while the object inside it takes attributes and messages;
        // the tests need both.
        synth = object_of(m_box);
        ASSERT_NE(synth, nullptr);
        t_object *dac = box("dac~ 1 2");
        connect(m_box, 0, dac, 0);
        connect(m_box, 1, dac, 1);
        // Every ratio exactly 1, so pitches are the notes'.
        set("veltra", 0.0);
    }
    void set(const char *name, double v) { object_attr_setfloat(synth, gensym(name), v); }
    void set_long(const char *name, long v) { object_attr_setlong(synth, gensym(name), v); }
    // Each byte goes in as a message of its own, so a note on takes three, and the object has to
    // put them together.
    void bytes(std::initializer_list<long> list)
    {
        for (long b : list) {
            t_atom a;
            atom_setlong(&a, b);
            typedmess(synth, gensym("int"), 1, &a);
        }
    }
    // Seconds of both channels.
    std::vector<std::vector<double>> play(double seconds)
    {
        // The cast drops any part of a vector: 0.05 s are 37.5 vectors, of which 37 are rendered,
        // or 2368 samples.
        return render(static_cast<long>(seconds * kRate / 64.0));
    }
    // The signal must be longer than the skipped part, as the sum is divided by what remains.
    static double rms(const std::vector<double> &x, size_t from = 0)
    {
        double e = 0;
        for (size_t i = from; i < x.size(); ++i)
            e += x[i] * x[i];
        return std::sqrt(e / static_cast<double>(x.size() - from));
    }
    // Scans in steps of 0.25 Hz and returns the strongest one. Starting from -1 lets the first
    // step win even over silence, so a silent signal returns the lower bound and not an error.
    static double peak_frequency(const std::vector<double> &x, double from, double to)
    {
        double best = from, most = -1;
        for (double f = from; f <= to; f += 0.25) {
            // The transform takes radians per sample: 440 Hz is 2 * pi * 440 / 48000, about
            // 0.0576.
            const double m = std::abs(dsp_reference::dft(x, 2 * M_PI * f / kRate));
            if (m > most) {
                most = m;
                best = f;
            }
        }
        return best;
    }

    static inline std::unique_ptr<zov_test::temp_folder> folder;
    t_object *m_box = nullptr;
    t_object *synth = nullptr;
};

TEST_F(veltra_tilde_test, it_has_two_signal_outlets_and_its_documentation)
{
    EXPECT_EQ(outlet_count(synth), 2);
    EXPECT_EQ(jbox_numinlets(reinterpret_cast<t_jbox *>(m_box)), 1) << "no signal inlet";
    const char *kinds[] = {"left channel", "right channel"};
    for (long i = 0; i < 2; ++i) {
        char text[512] = "";
        // The 2 asks for the text of an outlet and not of an inlet; i is the outlet's index from
        // 0.
        object_method(synth, gensym("assist"), nullptr, 2L, i, text);
        EXPECT_EQ(std::string(text), kinds[i]);
    }
}

TEST_F(veltra_tilde_test, its_reference_page_is_written_with_its_description_author_and_tag)
{
    // The page lands in a docs folder next to the copied bundles, and SetUp has already loaded the
    // device by now.
    const std::string page = zov_test::read_file(*folder / "docs/kel.device.veltra~.zovref.xml");
    // The leading line break and tabs are part of each search, so an element at the wrong depth
    // fails as well as a wrong text.
    for (const char *line : {"<orvobject name='kel.device.veltra~' category='instrument'>\n",
                             "\n\t<digest>Veltra synthesizer</digest>\n",
                             "\n\t<description>Veltra synthesizer</description>\n",
                             "\n\t\t<metadata name='author'>Orvane</metadata>\n",
                             "\n\t\t<metadata name='tag'>instrument</metadata>\n",
                             "\n\t\t<method name='int'>\n\t\t\t<digest>MIDI input</digest>\n",
                             "\n\t\t<attribute name='voicemode' get='1' set='1' type='long' size='1' >\n"})
        EXPECT_NE(page.find(line), std::string::npos) << line << page.substr(0, 400);
}

TEST_F(veltra_tilde_test, the_70_parameters_exist_with_their_titles_and_categories)
{
    const char *names[] = {
        "osc1enable", "osc1type", "osc1octave", "osc1shape", "osc1gain", "osc1shapemodsrc", "osc1shapemod",
        "osc2enable", "osc2type", "osc2octave", "osc2detune", "osc2gain", "oscmodsrc1", "oscmod1amount", "oscmodsrc2",
        "oscmod2amount", "noisegain", "noiseenable", "lpfreq", "lpres", "hpfreq", "filtertracking", "osc1filter",
        "osc2filter", "noisefilter", "filtermodsrc1", "filtermod1amount", "filtermodsrc2", "filtermod2amount",
        "env1attack", "env1decay", "env1sustain", "env1release", "env2attack", "env2decay", "env2sustain",
        "env2release", "env2mode", "gain", "retrigger", "legato", "notepitchbend", "velocityvolume", "veltra",
        "stereospread", "pitchbendrange", "transpose", "voicemode", "unison", "thickness", "voices", "glidetime",
        "lfoshape", "lfofreq", "lfoamount", "lforetrigger", "lfomodsrc", "lfomodamount", "env2freq", "env2tilt",
        "env2hold", "modsrc1", "moddst1", "modamt1", "modsrc2", "moddst2", "modamt2", "modsrc3", "moddst3", "modamt3"};
    // Keeps the list complete: a name lost or added in an edit stops the build.
    static_assert(sizeof(names) / sizeof(names[0]) == 70);
    for (const char *name : names)
        EXPECT_NE(object_attr_get(synth, gensym(name)), nullptr) << name;
    const struct {
        const char *name, *title, *category;
    } rows[] = {{"osc1enable", "Enable oscillator 1", "Oscillator 1"},
                {"filtermodsrc2", "Low-pass modulation source 2", "Filter"},
                {"env1attack", "Envelope 1 attack", "Envelope 1"},
                {"env2release", "Envelope 2 release", "Envelope 2"},
                {"env2mode", "Envelope 2 cycling on", "Envelope"},
                {"voices", "Voice count", "Polyphony"},
                {"env2freq", "Cycling envelope rate", "Envelope 2"},
                {"modsrc1", "Modulation source 1", "Modulation matrix"},
                {"moddst3", "Modulation destination 3", "Modulation matrix"}};
    for (const auto &r : rows) {
        // An attribute is an object with attributes of its own; its title and category are read
        // from those.
        t_object *a = static_cast<t_object *>(object_attr_get(synth, gensym(r.name)));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title);
        EXPECT_STREQ(object_attr_getsym(a, gensym("category"))->s_name, r.category);
    }
}

TEST_F(veltra_tilde_test, a_full_midi_ring_drops_and_the_next_message_in_tells_how_many)
{
    zov_test::console_capture console;
    // The remainder keeps the notes between 20 and 99, all valid data bytes, through the 1030
    // messages.
    for (int n = 0; n < 1030; ++n)
        bytes({144, 20 + n % 80, 100}); // audio off: nothing drains
    // Nothing is printed while bytes are being lost, so a flood of notes does not become a flood
    // of console lines.
    EXPECT_TRUE(console.texts().empty());
    zovaudio_start();
    // One vector is enough for the audio side to empty the ring and make room for the next
    // message.
    render(1);
    bytes({128, 20, 0});
    const auto texts = console.texts();
    // Three ints went in and one line came out: the loss is told once and not for each byte.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("dropped"), std::string::npos) << texts[0];
}

TEST_F(veltra_tilde_test, parameters_start_at_their_defaults_of_each_kind)
{
    // Parameters with named values read back as an index: 4 for voices is the fifth choice, not
    // four voices.
    const struct {
        const char *name;
        double value;
    } rows[] = {{"osc1enable", 1},    {"osc1type", 0},         {"osc1octave", 0},     {"osc1gain", -6},
                {"osc1shapemodsrc", 7}, {"osc1shapemod", 0.05}, {"osc2type", 5},       {"osc2octave", -1},
                {"oscmodsrc1", 1},    {"oscmodsrc2", 2},       {"noisegain", -70.6},  {"lpfreq", 20000},
                {"hpfreq", 10},       {"filtermodsrc1", 6},    {"env1attack", 0.001}, {"env2release", 0.6},
                {"env1sustain", 0.7}, {"gain", 0},             {"notepitchbend", 1},  {"velocityvolume", 1},
                {"pitchbendrange", 2}, {"voicemode", 0},       {"voices", 4},         {"lfofreq", 0.4},
                {"lfomodsrc", 5},     {"env2freq", 5},         {"env2tilt", 0.5},     {"modsrc3", 2},
                {"moddst3", 0},       {"modamt3", 0}};
    // The tolerance also demands that values are kept in double: 0.6 rounded to float is off by
    // about 2.4e-8.
    for (const auto &r : rows)
        EXPECT_NEAR(object_attr_getfloat(synth, gensym(r.name)), r.value, 1e-9) << r.name;
    EXPECT_NEAR(object_attr_getfloat(synth, gensym("veltra")), 0.0, 1e-9) << "set by the fixture";
}

TEST_F(veltra_tilde_test, values_outside_a_range_or_the_names_are_clamped_or_ignored)
{
    // Numeric ranges clamp, so an octave of 5 becomes 3. Values outside the names are ignored: an
    // osc1type of 7 leaves the 0 that was there, where clamping would give 6. The valid 6 and 11
    // therefore come after the refused values, which need the old 0 to be recognised.
    const struct {
        const char *name;
        double value, expected;
    } rows[] = {{"osc1octave", 5, 3},   {"transpose", -60, -48}, {"gain", 3, 0},       {"lpfreq", 10, 20},
                {"hpfreq", 30000, 20500}, {"lpres", 2, 1.1},     {"env1release", 0, 0.01}, {"env1attack", 0, 0},
                {"osc1type", 7, 0},     {"osc1type", -1, 0},     {"osc1type", 6, 6},   {"moddst2", 12, 0},
                {"moddst2", 11, 11},    {"pitchbendrange", 20, 12}};
    for (const auto &r : rows) {
        set(r.name, r.value);
        EXPECT_NEAR(object_attr_getfloat(synth, gensym(r.name)), r.expected, 1e-9) << r.name << " " << r.value;
    }
}

TEST_F(veltra_tilde_test, an_enumerated_parameter_is_set_by_its_value_names)
{
    // The rows run in order on one object, so a refused text must leave the value of the row
    // before: "Chord" keeps the 3 that "Unison" set. Names are matched with their case. A text
    // that is no name is tried as a number, hence "2" works, while "16" for the voices is found as
    // a name first and gives index 2.
    const struct {
        const char *name, *text;
        long expected;
        std::vector<std::string> console;
    } rows[] = {
        {"voicemode", "Mono", 1, {}},
        {"voicemode", "Unison", 3, {}},
        {"voicemode", "Chord", 3, {"voicemode: no value named \"Chord\""}},
        {"voicemode", "mono", 3, {"voicemode: no value named \"mono\""}},
        {"voicemode", "2", 2, {}},
        {"voicemode", "9", 2, {}}, // outside the names: ignored, as the number is
        {"voices", "16", 2, {}},   // a name before a number
        {"osc1type", "Shark tooth", 1, {}},
        {"lfoshape", "Sample & hold", 5, {}},
        {"moddst1", "LP Frequency", 6, {}},
        {"env2mode", "Cycling", 1, {}},
    };
    for (const auto &r : rows) {
        // A new capture for each row, so that a line printed by one is not counted against the
        // next.
        zov_test::console_capture console;
        t_atom a;
        atom_setsym(&a, gensym(r.text));
        typedmess(synth, gensym(r.name), 1, &a);
        EXPECT_EQ(object_attr_getlong(synth, gensym(r.name)), r.expected) << r.name << " " << r.text;
        EXPECT_EQ(console.texts(), r.console) << r.name << " " << r.text;
    }
    zov_test::console_capture console;
    // The value can also come as an argument in the box text, where names have to work in the same
    // way.
    t_object *named = object_of(box("kel.device.veltra~ @voicemode Stereo"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(object_attr_getlong(named, gensym("voicemode")), 2);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

TEST_F(veltra_tilde_test, three_int_messages_start_a_note_at_its_pitch_and_note_off_ends_it)
{
    set("osc2enable", 0);
    set("osc1type", 5); // quadratic sine: one clear peak
    zovaudio_start();
    play(0.05);
    // An exact 0 is right here, as no voice has been started yet.
    EXPECT_EQ(rms(play(0.1)[0]), 0.0) << "silent until a note";
    bytes({144, 69, 100});
    // Lets the attack pass, so that the next stretch holds only the steady note.
    play(0.05);
    const auto held = play(0.2);
    EXPECT_GT(rms(held[0]), 0.01);
    // The scan moves in steps of 0.25 Hz, so 0.5 allows the peak to be two steps off.
    EXPECT_NEAR(peak_frequency(held[0], 400, 480), 440.0, 0.5);
    EXPECT_EQ(held[0], held[1]) << "poly: both channels alike";
    bytes({128, 69, 0});
    play(1.0);
    // A small bound and not 0, since a released note fades out and may leave a trace.
    EXPECT_LT(rms(play(0.1)[0]), 1e-5) << "released";
}

TEST_F(veltra_tilde_test, running_status_400_and_realtime_bytes_in_a_message)
{
    set("osc2enable", 0);
    set("osc1type", 5);
    zovaudio_start();
    // 400 is the byte 0x90; a clock and a start inside the message.
    bytes({400, 0xF8, 69, 0xFA, 100});
    play(0.05);
    EXPECT_NEAR(peak_frequency(play(0.2)[0], 400, 480), 440.0, 0.5);
    bytes({144, 69, 0}); // a note on at velocity 0 ends it
    play(1.0);
    EXPECT_LT(rms(play(0.1)[0]), 1e-5);
    // The 5 belongs to the program change, and 1 and 2 lie inside the exclusive message; taken for
    // notes, they would break the silence checked next.
    bytes({0xC0, 5, 0xF0, 1, 2, 0xF7}); // program change, exclusive: nothing
    EXPECT_EQ(rms(play(0.1)[0]), 0.0);
    // The status is sent afresh after the exclusive message. The pair 69, 100 has none of its own
    // and reuses the 144 before it.
    bytes({144, 57, 100, 69, 100}); // running status: a second note
    play(0.05);
    const auto two = play(0.2)[0];
    EXPECT_NEAR(peak_frequency(two, 400, 480), 440.0, 0.5);
    // Note 57 is an octave below 69, so 220 Hz. Each search window holds just one of the two
    // notes.
    EXPECT_NEAR(peak_frequency(two, 200, 240), 220.0, 0.5);
}

TEST_F(veltra_tilde_test, a_full_pitch_bend_is_two_semitones_through_the_object)
{
    set("osc2enable", 0);
    set("osc1type", 5);
    zovaudio_start();
    // The bend's two data bytes make 127 * 128 + 127 = 16383, which is 8191 above the centre of
    // 8192.
    bytes({144, 69, 100, 0xE0, 0x7F, 0x7F});
    play(0.05);
    // The upward bend stops one step short of the full range, so the ratio uses 8191 / 8192 of two
    // semitones: about 493.88 Hz.
    EXPECT_NEAR(peak_frequency(play(0.2)[0], 450, 520), 440.0 * std::pow(2.0, 2.0 * 8191 / 8192 / 12), 0.6);
}

TEST_F(veltra_tilde_test, notes_sent_before_audio_starts_play_once_it_does)
{
    set("osc2enable", 0);
    // Nine bytes wait in the ring with nothing to read them until audio starts; they must be kept,
    // not dropped.
    bytes({144, 60, 100, 144, 64, 100, 144, 67, 100});
    zovaudio_start();
    play(0.05);
    EXPECT_GT(rms(play(0.1)[0]), 0.01);
}

TEST_F(veltra_tilde_test, the_voice_mode_and_stereo_spread_reach_the_block)
{
    set("osc2enable", 0);
    // Index 2 is Stereo, in which each note sounds on two voices that the spread moves apart.
    set_long("voicemode", 2);
    set("stereospread", 1.0);
    set("veltra", 1.0); // the two voices of a note differ
    zovaudio_start();
    bytes({144, 60, 100});
    play(0.05);
    const auto out = play(0.2);
    EXPECT_GT(rms(out[0]), 0.005);
    // Differing channels need both settings: the spread alone would pan two identical voices and
    // give the same signal twice.
    EXPECT_NE(out[0], out[1]);
    bytes({0xB0, 123, 0}); // all notes off: silent at once
    play(0.01);
    // Exactly 0 after 7 vectors, so the voices are cut and do not fade through their release.
    EXPECT_EQ(rms(play(0.1)[0]), 0.0);
}

TEST_F(veltra_tilde_test, reset_silences_and_a_rate_change_rebuilds_with_every_value)
{
    set("osc2enable", 0);
    set("gain", -6.0);
    zovaudio_start();
    bytes({144, 60, 100});
    play(0.2);
    // The note is still held at this point, so the silence comes from the reset and not from a
    // note off.
    object_method_typed(synth, gensym("reset"), 0, nullptr, nullptr);
    play(0.01);
    EXPECT_EQ(rms(play(0.1)[0]), 0.0);
    // Audio is stopped before the rate changes. The note has to be sent again afterwards, but the
    // parameters do not.
    zovaudio_stop();
    open(96000, 64);
    zovaudio_start();
    bytes({144, 60, 100});
    // Counted in vectors because play() reckons at 48 kHz: 100 vectors at 96 kHz are 6400 samples,
    // about 67 ms.
    render(100);
    EXPECT_GT(rms(render(100)[0]), 0.005);
    EXPECT_NEAR(object_attr_getfloat(synth, gensym("gain")), -6.0, 1e-9);
}

TEST_F(veltra_tilde_test, the_voice_count_takes_the_low_eight_bits_untested)
{
    set("osc2enable", 0);
    set("osc1type", 5);
    // 256 has 0 in its low eight bits, which selects the first choice, four voices; the number is
    // not clamped to the last one.
    set_long("voices", 256); // 0: four voices
    zovaudio_start();
    bytes({144, 48, 100, 144, 55, 100, 144, 60, 100, 144, 64, 100});
    play(0.05);
    const auto four = play(0.2)[0];
    bytes({144, 67, 100}); // the fifth takes the oldest voice: note 48's
    // Gives the taken voice time to move to its new note before anything is measured.
    play(0.3);
    const auto stolen = play(0.2)[0];
    const double f48 = 440.0 * std::pow(2.0, (48 - 69) / 12.0);
    // Divided by the length, a sine of amplitude A reads about A / 2, however long the stretch is.
    const auto level = [](const std::vector<double> &x, double f) {
        return std::abs(dsp_reference::dft(x, 2 * M_PI * f / kRate)) / static_cast<double>(x.size());
    };
    EXPECT_GT(level(four, f48), 0.002);
    // A share of the old level and not 0, as the other notes leak a little into this frequency.
    EXPECT_LT(level(stolen, f48), level(four, f48) * 0.05);
    EXPECT_GT(level(stolen, 440.0 * std::pow(2.0, (67 - 69) / 12.0)), 0.002);
}

// The lowest setting, -70.6 dB, is 10^(-70.6 / 20), about 0.00029512, so the output gets very
// quiet but never stops.
TEST_F(veltra_tilde_test, the_gain_range_ends_at_a_factor_of_0_00029512_not_0)
{
    set("osc2enable", 0);
    zovaudio_start();
    bytes({144, 60, 100});
    play(0.1);
    const double full = rms(play(0.2)[0]);
    set("gain", -70.6);
    // Passes over the change, so that no sample at the old gain enters the second measurement.
    play(0.1);
    const double low = rms(play(0.2)[0]);
    // The ratio of two stretches of one held note cancels its own level and leaves the gain alone,
    // here to within one percent.
    EXPECT_NEAR(low / full, 0.00029512, 0.00029512 * 0.01);
}

} // namespace
