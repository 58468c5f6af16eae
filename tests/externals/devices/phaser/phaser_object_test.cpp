// The phaser, flanger and doubler as bundles loaded by name: their
// attribute tables, ports, arguments and refusals, and their sound at
// 48 kHz in vectors of 64 against the block set up here as each object
// sets it up.
#include "externals/devices/dynamics_fixture.h"

#include "externals/dsp/blocks/phaser/phaser.h"
#include "support/console_capture.h"

#include "zov/outlet.h"

namespace {

using namespace kelmara::blocks::phaser;
using zov_test::dynamics_devices;

// The values of one case, read both by the object under test and by the block it is compared with.
// The defaults equal those of the attributes, so an unchanged settings describes an object as it
// is created. Times and frequencies are in the attributes' units, with time in milliseconds and
// the envelope times in seconds.
struct settings {
    PhaserFlangerMode mode = PhaserFlangerMode::phaser;
    double mix = 1, mod_freq = 0.2, mod = 1, feedback = 0, center = 1000, spread = 0.5, blend = 0.5;
    long notches = 4;
    double time = 0; // 0: the object's default
    bool invert = false;
    double duty = 0, stereo_phase = 180, spin = 0;
    bool envelope = true;
    double env_amount = 0, env_attack = 0.006, env_release = 0.2, lfo_2_freq = 0.2, lfo_blend = 0, bass_freq = 100,
           warmth = 0;
    long waveform = 1, stereo = 0;
};

// Whatever is neither phaser nor flanger is taken for the doubler.
const char *name_of(PhaserFlangerMode m)
{
    return m == PhaserFlangerMode::phaser ? "kel.dsp.phaser~"
           : m == PhaserFlangerMode::flanger ? "kel.dsp.flanger~"
                                             : "kel.dsp.doubler~";
}

// Gives milliseconds. A time of 5 stays 5, while 0 becomes 2.5 for the flanger and 80 otherwise.
// The phaser has no such attribute, so callers ask only in the other two modes.
double time_of(const settings &s)
{
    return s.time > 0 ? s.time : s.mode == PhaserFlangerMode::flanger ? 2.5 : 80.0;
}

// Renders each case twice: play drives the real object through its attributes and the audio graph,
// expected drives a block directly. Both start from a new instance each time, so no delay line,
// envelope or LFO position carries over from one case to the next.
class phaser_devices : public dynamics_devices {
protected:
    // This hides the base class's function of the same name, and the test framework calls only
    // this one, so the base's set-up has to be called explicitly. It comes first because the
    // copying below relies on the folder.
    static void SetUpTestSuite()
    {
        dynamics_devices::SetUpTestSuite();
        // Without the environment variable the bundles are looked for under the current directory.
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const char *b : {"kel.dsp.phaser~.zvo", "kel.dsp.flanger~.zvo", "kel.dsp.doubler~.zvo"})
            zov_test::fs::copy(from + b, zov_test::fs::path(*folder / "bundles") / b, zov_test::fs::copy_options::recursive);
    }

    // Attributes go to the object inside the box, but the box is what is returned, since
    // connecting and freeing are done on it.
    t_object *made(const settings &s)
    {
        t_object *b = wired(name_of(s.mode));
        t_object *d = object_of(b);
        // The order counts: mod_freq sets both LFO rates, so it must come before lfo_2_freq. With
        // 0.9 and 1.3 the other order would leave both rates at 0.9.
        const std::pair<const char *, double> floats[] = {
            {"mix", s.mix},
            {"mod_freq", s.mod_freq},
            {"mod", s.mod},
            {"feedback", s.feedback},
            {"duty", s.duty},
            {"stereo_phase", s.stereo_phase},
            {"spin", s.spin},
            {"env_amount", s.env_amount},
            {"env_attack", s.env_attack},
            {"env_release", s.env_release},
            {"lfo_2_freq", s.lfo_2_freq},
            {"lfo_blend", s.lfo_blend},
            {"bass_freq", s.bass_freq},
            {"warmth", s.warmth}};
        for (const auto &[name, v] : floats)
            object_attr_setfloat(d, gensym(name), v);
        // Each mode is sent only the attributes it declares; the phaser has no time, and the other
        // two have none of these four.
        if (s.mode == PhaserFlangerMode::phaser) {
            object_attr_setfloat(d, gensym("center"), s.center);
            object_attr_setfloat(d, gensym("spread"), s.spread);
            object_attr_setfloat(d, gensym("blend"), s.blend);
            object_attr_setlong(d, gensym("notches"), s.notches);
        } else {
            // Sent even when the case leaves the time at 0, in which case the object is given its
            // own default again.
            object_attr_setfloat(d, gensym("time"), time_of(s));
        }
        object_attr_setlong(d, gensym("invert"), s.invert);
        object_attr_setlong(d, gensym("envelope"), s.envelope);
        object_attr_setlong(d, gensym("waveform"), s.waveform);
        object_attr_setlong(d, gensym("stereo"), s.stereo);
        return b;
    }

    // With a signal, when given, into the inlet after the feedback's.
    std::vector<std::vector<double>> play(const settings &s, const std::vector<std::vector<double>> &x,
                                          double rate = 48000, const std::vector<double> &driving = {})
    {
        // Audio is off while the rate is changed and the object is built and connected, and starts
        // once the graph is complete.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = made(s);
        // Inlets count from 0: left, right, modulation amount and feedback take 0 to 3, so 4 is
        // the centre frequency of the phaser and the delay time of the other two. Without a
        // driving signal it stays unconnected and the attribute's value holds.
        if (!driving.empty())
            connect(box("zovtest.in~ 3"), 0, b, 4);
        zovaudio_start();
        // The length is passed as a number of 64-sample vectors, and the division drops a
        // remainder, so the input should be a multiple of 64 long. The driving signal is the third
        // in the list, and is empty when there is none.
        auto out = render(static_cast<long>(x[0].size()) / 64, {x[0], x[1], driving});
        object_free(b);
        return out;
    }

    // The block as the object sets it up: its mode, then every value in
    // the order the attributes are declared.
    static std::vector<std::vector<double>> expected(const settings &s, const std::vector<std::vector<double>> &x,
                                                     double rate = 48000, const std::vector<double> &driving = {})
    {
        // The block takes floats while the attributes are doubles. Narrowing at the same point as
        // the object matters, because the results are compared for equality.
        const auto f = [](double v) { return static_cast<float>(v); };
        Phaser b(static_cast<float>(rate));
        b.setMode(s.mode);
        b.setDryWet(f(s.mix));
        // Setting mod_freq moves both rates, so both get the same value here. The second one is
        // replaced further down, where lfo_2_freq has its turn.
        b.setModulationFrequencies({f(s.mod_freq), f(s.mod_freq)});
        b.setModulationLfoAmount(f(s.mod));
        b.setFeedback(f(s.feedback));
        if (s.mode == PhaserFlangerMode::phaser) {
            b.setCenterFrequency(f(s.center));
            b.setSpread(f(s.spread));
            b.setSpread(f(s.blend));
            // The cast would turn a negative count into a huge one, so a case must keep to the
            // attribute's range of 1 to 42.
            b.setAllpassNumber(static_cast<std::uint64_t>(s.notches));
        } else if (s.mode == PhaserFlangerMode::flanger) {
            // Milliseconds to seconds: 2.5 becomes 0.0025. The product is formed in double and
            // narrowed once; narrowing before multiplying could change the last bit and break the
            // exact comparison.
            b.setFlangerDelayTime(f(time_of(s) * 0.001));
        } else {
            b.setDoublerDelayTime(f(time_of(s) * 0.001));
        }
        b.invertWetSignal(s.invert);
        b.setModulationDutyCycle(f(s.duty));
        b.setModulationPhaseOffset(f(s.stereo_phase));
        b.setModulationSpinAmount(f(s.spin));
        b.setModulationEnvelope(s.envelope);
        b.setModulationEnvelopeAmount(f(s.env_amount));
        b.setModulationEnvelopeAttack(f(s.env_attack));
        b.setModulationEnvelopeRelease(f(s.env_release));
        // The block takes both rates together, so the first is repeated unchanged next to the new
        // second one.
        b.setModulationFrequencies({f(s.mod_freq), f(s.lfo_2_freq)});
        b.setModulationLfoBlend(f(s.lfo_blend));
        b.setSafeBassFrequency(f(s.bass_freq));
        b.setWarmthBlend(f(s.warmth));
        // The cast checks nothing, so the case has to hold a value from 0 to 9.
        b.setModulationWaveform(static_cast<kelmara::blocks::StereoLfoWaveform>(s.waveform));
        // 1 is the "spin" label and 0 is "phase".
        b.setModulationSpin(s.stereo == 1);
        // With constant settings the block can simply be run over the whole input. A driving
        // signal needs a setter call between the samples, hence the loop below.
        if (driving.empty())
            return through(b, x);
        // The inlet's sample, clamped, reaches the setter before each tick.
        std::vector<std::vector<double>> out(2, std::vector<double>(x[0].size()));
        for (size_t i = 0; i < x[0].size(); ++i) {
            // The limits are those of the attribute, in its own unit, so clamping comes before the
            // conversion to seconds. A flanger sample of 19000 becomes 20 and then 0.02, and a
            // negative one becomes 0.1 and then 0.0001.
            if (s.mode == PhaserFlangerMode::phaser)
                b.setCenterFrequency(f(std::clamp(driving[i], 70.0, 18500.0)));
            else if (s.mode == PhaserFlangerMode::flanger)
                b.setFlangerDelayTime(f(std::clamp(driving[i], 0.1, 20.0) * 0.001));
            else
                b.setDoublerDelayTime(f(std::clamp(driving[i], 20.0, 150.0) * 0.001));
            const auto y = b.tick({f(x[0][i]), f(x[1][i])});
            // Widening a float to a double is exact, so nothing is lost before the comparison.
            out[0][i] = y.left;
            out[1][i] = y.right;
        }
        return out;
    }
};

TEST_F(phaser_devices, the_phaser_has_its_attributes_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.dsp.phaser~"));
    ASSERT_NE(device, nullptr);
    // These are the dry/wet mix followed by the 21 attributes of the phaser's shared table.
    expect_attributes(device, {{"mix", "Dry/wet", 1},
                               {"mod_freq", "Modulation frequency", 0.2},
                               {"mod", "Modulation amount", 1},
                               {"feedback", "Feedback", 0},
                               {"center", "Center frequency", 1000},
                               {"spread", "Spread", 0.5},
                               {"blend", "Modulation blend", 0.5},
                               {"notches", "Notches", 4},
                               {"invert", "Invert feedback", 0},
                               {"duty", "Duty cycle", 0},
                               {"stereo_phase", "LFO stereo phase", 180},
                               {"spin", "LFO spin", 0},
                               {"envelope", "Envelope follower", 1},
                               {"env_amount", "Envelope amount", 0},
                               {"env_attack", "Envelope attack", 0.006},
                               {"env_release", "Envelope release", 0.2},
                               {"lfo_2_freq", "Modulation frequency 2", 0.2},
                               {"lfo_blend", "LFO 2 blend", 0},
                               {"bass_freq", "Safe bass frequency", 100},
                               {"warmth", "Warmth", 0},
                               {"waveform", "LFO waveform", 1},
                               {"stereo", "LFO stereo mode", 0}});
    EXPECT_EQ(object_attr_get(device, gensym("time")), nullptr);
    // The two audio channels come first, then one inlet for each attribute declared with one, in
    // the order of declaration. notches is a plain integer attribute and gets none, which makes
    // seven.
    const std::vector<std::string> inlets{"left channel",     "right channel", "Modulation amount", "Feedback",
                                          "Center frequency", "Spread",        "Modulation blend"};
    EXPECT_EQ(inlet_count(device), 7);
    for (long i = 0; i < 7; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]);
    EXPECT_EQ(outlet_count(device), 2);
    EXPECT_EQ(refpage_name(device), "kel.dsp.phaser~");
    // Each row gives an attribute, the value sent and the value expected back. Out-of-range
    // numbers are moved to the nearest limit, not refused: 50 notches become 42, and 0 become 1.
    expect_clamps(device, {{"notches", 0, 1},
                           {"notches", 50, 42},
                           {"center", 10, 70},
                           {"center", 30000, 18500},
                           {"mod_freq", 0, 0.001},
                           {"mod_freq", 9, 5},
                           {"env_amount", -3, -1},
                           {"env_attack", 1, 0.03},
                           {"env_release", 0, 0.0001},
                           {"stereo_phase", 400, 360},
                           {"bass_freq", 1, 5},
                           {"bass_freq", 5000, 3000}});
}

TEST_F(phaser_devices, the_flanger_and_doubler_have_a_delay_time_in_place_of_the_notches)
{
    // The two objects differ in this test only by name and by the default and range of the delay
    // time.
    const struct {
        const char *name;
        double time, low, high;
    } rows[] = {{"kel.dsp.flanger~", 2.5, 0.1, 20}, {"kel.dsp.doubler~", 80, 20, 150}};
    for (const auto &r : rows) {
        t_object *device = object_of(box(r.name));
        ASSERT_NE(device, nullptr) << r.name;
        // A selection only; duty and warmth, for example, are declared by both objects but not
        // listed here.
        expect_attributes(device, {{"mix", "Dry/wet", 1},
                                   {"mod_freq", "Modulation frequency", 0.2},
                                   {"mod", "Modulation amount", 1},
                                   {"feedback", "Feedback", 0},
                                   {"time", "Delay time", r.time},
                                   {"invert", "Invert feedback", 0},
                                   {"envelope", "Envelope follower", 1},
                                   {"waveform", "LFO waveform", 1},
                                   {"stereo", "LFO stereo mode", 0}});
        for (const char *absent : {"center", "spread", "blend", "notches"})
            EXPECT_EQ(object_attr_get(device, gensym(absent)), nullptr) << r.name << " " << absent;
        // Two audio channels, then modulation amount, feedback and delay time.
        EXPECT_EQ(inlet_count(device), 5) << r.name;
        const std::vector<std::string> inlets{"left channel", "right channel", "Modulation amount", "Feedback",
                                              "Delay time"};
        for (long i = 0; i < 5; ++i)
            EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]) << r.name;
        EXPECT_EQ(refpage_name(device), r.name);
        // 0 and 1000 lie outside both ranges, so the flanger must give 0.1 and 20 and the doubler
        // 20 and 150.
        expect_clamps(device, {{"time", 0, r.low}, {"time", 1000, r.high}});
    }
}

TEST_F(phaser_devices, creation_arguments_follow_the_inlets)
{
    // Positional arguments fill the attributes that have inlets, starting after the two audio
    // channels. mod_freq has no inlet and takes none of them, so 0.5 goes to mod. notches has none
    // either and is given by name.
    t_object *phaser = object_of(box("kel.dsp.phaser~ 0.5 0.3 2000 0.2 0.7 @notches 9"));
    ASSERT_NE(phaser, nullptr);
    const std::pair<const char *, double> want[] = {
        {"mod", 0.5}, {"feedback", 0.3}, {"center", 2000}, {"spread", 0.2}, {"blend", 0.7}, {"notches", 9}};
    // Exact equality also shows that the values are kept as doubles: 0.3 stored as a float would
    // read back as about 0.300000012.
    for (const auto &[name, v] : want)
        EXPECT_EQ(object_attr_getfloat(phaser, gensym(name)), v) << name;
    // The third argument is the delay time here, where the phaser has its centre frequency.
    t_object *flanger = object_of(box("kel.dsp.flanger~ 0.25 0.5 7"));
    ASSERT_NE(flanger, nullptr);
    EXPECT_EQ(object_attr_getfloat(flanger, gensym("mod")), 0.25);
    EXPECT_EQ(object_attr_getfloat(flanger, gensym("feedback")), 0.5);
    EXPECT_EQ(object_attr_getfloat(flanger, gensym("time")), 7);
}

TEST_F(phaser_devices, values_outside_the_labels_change_nothing_and_names_are_no_numbers)
{
    t_object *device = object_of(box("kel.dsp.phaser~"));
    ASSERT_NE(device, nullptr);
    // Has to exist before the attributes are set, since the messages checked at the end are
    // printed along the way.
    zov_test::console_capture console;
    // An enumeration refuses a number past its labels and does not clamp it: 12 leaves the default
    // of 1 and not 9, whereas an integer such as notches would go to its limit.
    object_attr_setlong(device, gensym("waveform"), 12);
    EXPECT_EQ(object_attr_getlong(device, gensym("waveform")), 1);
    object_attr_setlong(device, gensym("waveform"), -1);
    EXPECT_EQ(object_attr_getlong(device, gensym("waveform")), 1);
    object_attr_setlong(device, gensym("stereo"), 2);
    EXPECT_EQ(object_attr_getlong(device, gensym("stereo")), 0);
    // A label is accepted in place of its number, and "Saw down" is the seventh, so the value
    // reads back as 6.
    object_attr_setsym(device, gensym("waveform"), gensym("Saw down"));
    EXPECT_EQ(object_attr_getlong(device, gensym("waveform")), 6);
    object_attr_setsym(device, gensym("stereo"), gensym("spin"));
    EXPECT_EQ(object_attr_getlong(device, gensym("stereo")), 1);
    // An unknown name leaves the 6 just set; falling back to the default would read 1.
    object_attr_setsym(device, gensym("waveform"), gensym("Wobble"));
    EXPECT_EQ(object_attr_getlong(device, gensym("waveform")), 6);
    // envelope is a switch without labels, so a word is reported as a bad number and not as an
    // unknown name.
    object_attr_setsym(device, gensym("envelope"), gensym("loud"));
    const auto texts = console.texts();
    // Each message must match a whole console text. Their order and any other texts do not matter.
    for (const char *text : {"waveform: no value named \"Wobble\"", "loud: bad number"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

TEST_F(phaser_devices, each_sounds_like_its_block)
{
    settings phaser;
    // Departs from the defaults in everything but the mode, the envelope switch and the delay
    // time, so a setter that was left out or wired to the wrong attribute has a chance to be
    // heard.
    settings busy;
    busy.mix = 0.6;
    busy.mod_freq = 0.9;
    busy.mod = 0.7;
    busy.feedback = 0.6;
    busy.center = 2000;
    busy.spread = 0.2;
    busy.blend = 0.8;
    busy.notches = 12;
    busy.invert = true;
    busy.duty = 0.3;
    busy.stereo_phase = 90;
    busy.spin = 0.3;
    busy.env_amount = 0.5;
    busy.env_attack = 0.002;
    busy.env_release = 0.1;
    busy.lfo_2_freq = 1.3;
    busy.lfo_blend = 0.4;
    busy.bass_freq = 300;
    busy.warmth = 0.5;
    busy.waveform = 7;
    busy.stereo = 1;
    // Copied only after busy is complete, since later changes to busy would not reach it. 42 is
    // the highest number of notches.
    settings many = busy;
    many.notches = 42;
    many.stereo = 0;
    many.waveform = 0;
    settings flanger;
    flanger.mode = PhaserFlangerMode::flanger;
    // The centre, spread, blend and notches copied from busy have no effect in this mode, as
    // neither side passes them on.
    settings fed = busy;
    fed.mode = PhaserFlangerMode::flanger;
    fed.time = 5;
    fed.feedback = 0.7;
    settings doubler;
    doubler.mode = PhaserFlangerMode::doubler;
    // The delay time and the envelope amount are both at the top of their ranges.
    settings longest = busy;
    longest.mode = PhaserFlangerMode::doubler;
    longest.time = 150;
    longest.env_amount = 1;
    // Equality can hold for the random shapes only if the object's block and the one built here
    // draw the same sequence, so a new block has to start its generator from the same state each
    // time.
    settings random = busy;
    random.waveform = 8;
    settings held = fed;
    held.waveform = 9;
    for (const settings &s : {phaser, busy, many, flanger, fed, doubler, longest, random, held}) {
        // 9600 samples, or 0.2 s at 48 kHz. The default LFO at 0.2 Hz covers just 4% of its cycle
        // in that time; the cases at 0.9 Hz move further.
        const auto x = stereo_signal(64 * 150, 0.8);
        const auto out = play(s, x);
        const auto want = expected(s, x);
        // No tolerance is allowed: both sides must do the same float arithmetic in the same order.
        // The first sample that differs ends the test, which keeps one fault from printing
        // thousands of failures.
        for (size_t i = 0; i < x[0].size(); ++i) {
            ASSERT_EQ(out[0][i], want[0][i]) << name_of(s.mode) << " " << s.notches << " at " << i;
            ASSERT_EQ(out[1][i], want[1][i]) << name_of(s.mode) << " " << s.notches << " at " << i;
        }
    }
}

TEST_F(phaser_devices, full_feedback_on_a_loud_input_with_a_falling_envelope_stays_finite)
{
    // env_amount -1 and a level above 1 push the notches towards 0 Hz,
    // where the loop has no solution at feedback 1.
    settings s;
    s.feedback = 1;
    s.env_amount = -1;
    // With the LFO's amount at zero the envelope alone moves the notches, so no LFO swing can
    // carry them back up.
    s.mod = 0;
    // 12800 samples, about 0.27 s, against an envelope attack of 6 ms, so the envelope has ample
    // time to rise.
    const auto x = stereo_signal(64 * 200, 8.0);
    // There is no block to compare with here; the only demand is that no sample is infinite or not
    // a number.
    const auto out = play(s, x);
    for (const auto &channel : out)
        for (size_t i = 0; i < channel.size(); ++i)
            ASSERT_TRUE(std::isfinite(channel[i])) << i;
}

} // namespace

namespace {

// The fixture can be used here because unnamed namespaces in one source file are the same
// namespace.
TEST_F(phaser_devices, the_delay_time_keeps_its_milliseconds_at_each_rate)
{
    for (const double rate : {44100.0, 96000.0})
        for (const auto mode : {PhaserFlangerMode::flanger, PhaserFlangerMode::doubler}) {
            settings s;
            s.mode = mode;
            // Both times differ from the defaults of 2.5 and 80. 7 ms is 308.7 samples at 44.1 kHz
            // and 672 at 96 kHz, so a delay worked out for a fixed rate would not match.
            s.time = mode == PhaserFlangerMode::flanger ? 7 : 120;
            s.feedback = 0.4;
            const auto x = stereo_signal(64 * 100, 0.8);
            const auto out = play(s, x, rate);
            const auto want = expected(s, x, rate);
            for (size_t i = 0; i < x[0].size(); ++i)
                ASSERT_EQ(out[1][i], want[1][i]) << name_of(mode) << " at " << rate << ", " << i;
        }
}

TEST_F(phaser_devices, a_signal_moves_the_centre_or_the_delay_every_sample)
{
    for (const auto mode : {PhaserFlangerMode::phaser, PhaserFlangerMode::flanger, PhaserFlangerMode::doubler}) {
        settings s;
        s.mode = mode;
        const auto x = stereo_signal(64 * 80, 0.8);
        // Past both ends of every range.
        std::vector<double> driving(x[0].size());
        // The sine runs from -1000 to 19000, beyond 70 and 18500 as well as beyond the far
        // narrower delay ranges. One period is about 2094 samples, so the 5120 samples cross the
        // limits several times in both directions.
        for (size_t i = 0; i < driving.size(); ++i)
            driving[i] = 10000 * std::sin(0.003 * static_cast<double>(i)) + 9000;
        const auto out = play(s, x, 48000, driving);
        // The default centre or delay time is still set at the start on both sides, but the signal
        // replaces it from the first sample on.
        const auto want = expected(s, x, 48000, driving);
        for (size_t i = 0; i < x[0].size(); ++i) {
            ASSERT_EQ(out[0][i], want[0][i]) << name_of(mode) << " at " << i;
            ASSERT_EQ(out[1][i], want[1][i]) << name_of(mode) << " at " << i;
        }
    }
}

} // namespace
