// The delay device as a bundle loaded by name: its attribute table, ports
// and reference page, its refusals, "clear", the feedback inlet, and its
// sound at two rates against the delay block run here.
#include "externals/devices/dynamics_fixture.h"

#include "externals/dsp/blocks/delay/delay.h"
#include "support/console_capture.h"
#include "zov/legacy.h"

#include <limits>
#include <memory>

namespace {

namespace dly = kelmara::blocks::delay;

// One configuration, applied to the device by made and to the block by block_of. The defaults are
// the device's own, so settings{} describes an untouched object. A field added here has to be
// passed on in both functions, or the two sides stop matching. smoothmode is an index: 1 is Fade
// and 2 is Jump.
struct settings {
    double feedback = 0.5, frequency = 1000, width = 8, modfreq = 0.5, modtime = 0, modfilter = 0, mix = 0.5;
    bool pingpong = false, freeze = false, filter = true, eco = false;
    long smoothmode = 0;
    double left = 0.375, right = 0.375;
};

class delay_device : public zov_test::dynamics_devices {
protected:
    static void SetUpTestSuite()
    {
        // Has to run first: it prepares the folder whose bundles directory receives the copy
        // below.
        dynamics_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/kel.device.delay~.zvo";
        namespace fs = std::filesystem;
        fs::copy(from, fs::path(*folder / "bundles") / "kel.device.delay~.zvo", fs::copy_options::recursive);
    }

    // Sends as many values as it is given, without checking for two, because the tests use it to
    // send lists that are too short or empty.
    static void set_delay(t_object *device, std::initializer_list<double> times)
    {
        std::vector<t_atom> av(times.size());
        size_t i = 0;
        for (double t : times)
            atom_setfloat(&av[i++], t);
        object_attr_setvalueof(device, gensym("delay"), static_cast<long>(av.size()), av.data());
    }
    static std::vector<double> delay_of(t_object *device) { return list_of(device, "delay"); }
    static double peak(const std::vector<double> &x)
    {
        // The largest magnitude in x, or 0 when x is empty. The tests use it to prove that a
        // comparison was not made between two silences.
        double p = 0;
        for (double v : x)
            p = std::max(p, std::fabs(v));
        return p;
    }

    // Makes a wired box and sets every attribute from s, so values written in text are overridden.
    // It returns the box, not the device in it: callers get the device with object_of and free the
    // box.
    t_object *made(const settings &s, const std::string &text = "kel.device.delay~")
    {
        t_object *b = wired(text);
        t_object *d = object_of(b);
        const std::pair<const char *, double> floats[] = {
            {"feedback", s.feedback}, {"filter_frequency", s.frequency}, {"filter_width", s.width},
            {"modfreq", s.modfreq},   {"modtime", s.modtime},            {"modfilter", s.modfilter},
            {"mix", s.mix}};
        for (const auto &[name, v] : floats)
            object_attr_setfloat(d, gensym(name), v);
        const std::pair<const char *, bool> switches[] = {
            {"pingpong", s.pingpong}, {"freeze", s.freeze}, {"filter", s.filter}, {"eco", s.eco}};
        for (const auto &[name, on] : switches)
            object_attr_setlong(d, gensym(name), on);
        object_attr_setlong(d, gensym("smoothmode"), s.smoothmode);
        set_delay(d, {s.left, s.right});
        return b;
    }

    // A fresh device at rate, 64-sample vectors, the feedback inlet driven
    // by input 3 when a signal is given.
    t_object *started(double rate, const settings &s, bool feedback_signal = false)
    {
        // The rate is opened before the box is made and audio starts only after all attributes are
        // set, so the first sample is already rendered with s. This is what makes a comparison
        // with a block set up in advance possible.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = made(s);
        if (feedback_signal)
            connect(box("zovtest.in~ 3"), 0, b, 2);
        zovaudio_start();
        return b;
    }

    // The other side of each comparison: a block with empty lines, given the same values as the
    // device, narrowed to float. The smoothing mode is a plain cast, so s.smoothmode must be an
    // index the enum has, 0 to 2.
    static std::unique_ptr<dly::Delay> block_of(double rate, const settings &s)
    {
        auto b = std::make_unique<dly::Delay>(static_cast<float>(rate));
        b->setFeedbackGain(static_cast<float>(s.feedback));
        b->setFilterFrequency(static_cast<float>(s.frequency));
        b->setFilterBandwidth(static_cast<float>(s.width));
        b->setModulationFrequency(static_cast<float>(s.modfreq));
        b->setModulationAmountTime(static_cast<float>(s.modtime));
        b->setModulationAmountFilter(static_cast<float>(s.modfilter));
        b->setDryWetRatio(static_cast<float>(s.mix));
        b->setPingPongEnabled(s.pingpong);
        b->setFreezeEnabled(s.freeze);
        b->setFilterEnabled(s.filter);
        b->setEcoProcessing(s.eco);
        b->setSmoothingMode(static_cast<dly::SmoothingMode>(s.smoothmode));
        b->setDelayTimes({static_cast<float>(s.left), static_cast<float>(s.right)});
        return b;
    }

    // Short bursts in both channels, the right one later and softer.
    static std::vector<std::vector<double>> bursts(size_t n)
    {
        std::vector<std::vector<double>> x(2, std::vector<double>(n));
        // The left channel sounds for 200 samples from 0, 3000, 6000 and so on, the right for 150
        // from 2000, 5000 and so on. The silence between lets echoes be heard apart from the
        // input, and the different times and pitches tell the channels apart.
        for (size_t i = 0; i < n; ++i) {
            x[0][i] = i % 3000 < 200 ? 0.8 * std::sin(0.09 * static_cast<double>(i)) : 0.0;
            x[1][i] = (i + 1000) % 3000 < 150 ? 0.5 * std::sin(0.21 * static_cast<double>(i)) : 0.0;
        }
        return x;
    }

    // Vectors from .. from + count of x.
    static std::vector<std::vector<double>> slice(const std::vector<std::vector<double>> &x, long from, long count)
    {
        // Counted in vectors of 64 samples: from 10 and count 50 give samples 640 to 3839. The
        // range has to lie within x, as nothing is checked here.
        std::vector<std::vector<double>> p(2);
        for (size_t c = 0; c < 2; ++c)
            p[c].assign(x[c].begin() + from * 64, x[c].begin() + (from + count) * 64);
        return p;
    }

    static void expect_same(const std::vector<std::vector<double>> &out, const std::vector<std::vector<double>> &want,
                            const std::string &what)
    {
        // Goes by the length of out, so want has to be at least as long. A mismatch ends this
        // function at the first differing sample, but the test that called it carries on.
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < out[c].size(); ++i)
                ASSERT_EQ(out[c][i], want[c][i]) << what << " channel " << c << " sample " << i;
    }
};

TEST_F(delay_device, has_its_attributes_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.device.delay~"));
    ASSERT_NE(device, nullptr);
    expect_attributes(device, {{"feedback", "Feedback", 0.5},
                               {"filter_frequency", "Filter center frequency", 1000},
                               {"filter_width", "Filter bandwidth", 8},
                               {"modfreq", "Modulation frequency", 0.5},
                               {"modtime", "Delay time modulation amount", 0},
                               {"modfilter", "Filter modulation amount", 0},
                               {"mix", "Dry/wet", 0.5},
                               {"pingpong", "Ping-pong mode", 0},
                               {"freeze", "Freeze delay", 0},
                               {"filter", "Filter", 1},
                               {"eco", "Eco mode", 0},
                               {"smoothmode", "Delay transition mode", 0}});
    // The delay times are a list of two values, so they are checked apart from the table above,
    // which reads one float for each attribute.
    t_object *list = static_cast<t_object *>(object_attr_get(device, gensym("delay")));
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(object_attr_getsym(list, gensym("label"))->s_name, "Delay times");
    EXPECT_EQ(delay_of(device), (std::vector<double>{0.375, 0.375}));

    EXPECT_EQ(inlet_count(device), 3);
    const std::vector<std::string> inlets{"left channel", "right channel", "Feedback"};
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]);
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    for (const char *m : {"clear", "reset", "setup"})
        EXPECT_NE(object_getmethod(device, gensym(m)), nullptr) << m;
    EXPECT_EQ(refpage_name(device), "kel.device.delay~");

    const std::string page = zov_test::read_file(*folder / "docs/kel.device.delay~.zovref.xml");
    // The mix text ends in "<", the start of the closing tag, so it also checks that the sentence
    // ends there without a full stop.
    for (const char *text :
         {"Sets the gain of the feedback loops.", "Sets the frequency of the internal bandpass filter.",
          "Sets the width of the internal bandpass filter.",
          "Sets the internal modulation oscillator frequency which can control the filter and delay times.",
          "Sets the amplitude of the internal delay time modulation.",
          "Sets the amplitude of the internal filter modulation.", "Sets the dry/wet mix of the output signal<",
          "Enable/disable ping-pong delay mode.", "Enable/disable delay freeze.",
          "Enable/disable the internal bandpass filter.", "Enable/disable eco mode for cheaper processing.",
          "Jump immediately changes to the new delay time (which can cause audible artifacts).",
          "Sets the left and right delay time in seconds.", "Clear delay lines."})
        EXPECT_NE(page.find(text), std::string::npos) << text;

    expect_clamps(device, {{"feedback", 2, 0.95},
                           {"feedback", -1, 0},
                           {"filter_frequency", 10, 50},
                           {"filter_frequency", 30000, 18000},
                           {"filter_width", 0, 0.5},
                           {"filter_width", 12, 9},
                           {"modfreq", 0, 0.01},
                           {"modfreq", 100, 40},
                           {"modtime", 2, 1},
                           {"modfilter", -1, 0},
                           {"mix", 3, 1}});
    // Each entry of the list is clamped by itself: 0 becomes 0.001 and 9 becomes 5.
    set_delay(device, {0, 9});
    EXPECT_EQ(delay_of(device), (std::vector<double>{0.001, 5}));
}

TEST_F(delay_device, its_creation_argument_is_the_feedback)
{
    // The plain argument 0.8 goes to feedback; the rest are attributes, with the mode given by
    // name and the delay as a list of two.
    t_object *device = object_of(box("kel.device.delay~ 0.8 @smoothmode Fade @delay 0.2 0.3"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(object_attr_getfloat(device, gensym("feedback")), 0.8);
    EXPECT_EQ(object_attr_getlong(device, gensym("smoothmode")), 1);
    EXPECT_EQ(delay_of(device), (std::vector<double>{0.2, 0.3}));
}

TEST_F(delay_device, bad_values_are_refused_and_change_nothing)
{
    // Starting from Jump, index 2, rather than the default 0 shows that a refused mode keeps the
    // earlier value instead of falling back to the default.
    t_object *device = object_of(box("kel.device.delay~ @smoothmode Jump"));
    ASSERT_NE(device, nullptr);
    zov_test::console_capture console;
    // One value and then none: both lists have the wrong length, both are refused whole, and each
    // leaves its own message, which is why two are counted below.
    set_delay(device, {0.5});
    EXPECT_EQ(delay_of(device), (std::vector<double>{0.375, 0.375}));
    set_delay(device, {});
    EXPECT_EQ(delay_of(device), (std::vector<double>{0.375, 0.375}));
    // The modes are refused, not clamped. The case of -1 proves it, since clamping would give 0,
    // while 3 and 7 would end at 2 either way.
    for (long mode : {3L, -1L, 7L}) {
        object_attr_setlong(device, gensym("smoothmode"), mode);
        EXPECT_EQ(object_attr_getlong(device, gensym("smoothmode")), 2) << mode;
    }
    object_attr_setsym(device, gensym("smoothmode"), gensym("Slide"));
    EXPECT_EQ(object_attr_getlong(device, gensym("smoothmode")), 2);
    object_attr_setsym(device, gensym("pingpong"), gensym("loud"));
    EXPECT_EQ(object_attr_getlong(device, gensym("pingpong")), 0);
    // Not a number is not refused like the others but stored as 0, the low end of the range.
    object_attr_setfloat(device, gensym("feedback"), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(object_attr_getfloat(device, gensym("feedback")), 0);
    const auto texts = console.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "delay: 2 values expected"), 2);
    for (const char *text : {"smoothmode: no value named \"Slide\"", "loud: bad number"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

TEST_F(delay_device, an_engine_older_than_9_refuses_it)
{
    // The version is global to the engine, so it is kept and put back as soon as the box has been
    // made. That happens before any assertion, because a failing ASSERT leaves the test at once
    // and would leave the old version in force for later ones.
    const long ours = zovversion();
    zovversion_set(0x08FF);
    zov_test::console_capture console;
    t_object *refused = object_of(box("kel.device.delay~"));
    zovversion_set(ours);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Kelmara DSP objects require Zov 9 or later"), texts.end());
    // The box keeps an empty object in its place.
    ASSERT_NE(refused, nullptr);
    EXPECT_STREQ(object_classname(refused)->s_name, "newobj");
    // With the version restored the same text loads the real device, so the refusal was due to the
    // version alone.
    EXPECT_STREQ(object_classname(object_of(box("kel.device.delay~")))->s_name, "kel.device.delay~");
}

TEST_F(delay_device, sounds_like_the_block_at_each_rate)
{
    // The default delay of 0.375 s is 18000 samples at 48000, so in the 19200 samples rendered
    // below it gives little more than one echo. These times, 528 and 816 samples at that rate, let
    // the feedback loop go round many times, which the other cases build on.
    settings short_times;
    short_times.left = 0.011;
    short_times.right = 0.017;
    // Each case below varies several things at once, so that the modes, ping-pong, eco, the filter
    // and both modulations are all covered without rendering every combination.
    settings ping_fade = short_times;
    ping_fade.pingpong = true;
    ping_fade.smoothmode = 1;
    ping_fade.feedback = 0.9;
    ping_fade.width = 2;
    settings jump_modulated = short_times;
    jump_modulated.smoothmode = 2;
    jump_modulated.modtime = 0.4;
    jump_modulated.modfreq = 13;
    jump_modulated.filter = false;
    settings eco_ping = short_times;
    eco_ping.eco = true;
    eco_ping.pingpong = true;
    eco_ping.mix = 1;
    eco_ping.modfilter = 0.7;
    settings repitch_modulated = short_times;
    repitch_modulated.modtime = 0.3;
    repitch_modulated.modfreq = 7;
    repitch_modulated.modfilter = 0.5;
    repitch_modulated.frequency = 3000;
    repitch_modulated.mix = 0.25;
    for (const double rate : {44100.0, 48000.0})
        for (const settings &s : {settings{}, short_times, ping_fade, jump_modulated, eco_ping, repitch_modulated}) {
            // Device and block are both new for each rate and case, so each comparison starts with
            // empty delay lines.
            const auto x = bursts(64 * 300);
            t_object *b = started(rate, s);
            const auto out = render(300, {x[0], x[1]});
            object_free(b);
            auto want = block_of(rate, s);
            expect_same(out, through(*want, x), std::to_string(rate) + " mode " + std::to_string(s.smoothmode));
        }
}

TEST_F(delay_device, echoes_an_impulse_after_each_channels_time)
{
    // Everything that could alter or repeat the impulse is off: no feedback, no filter, no dry
    // part, and Jump as the mode. What is left is a pure delay, so each channel should hold a
    // single sample of exactly 1.
    settings s;
    s.feedback = 0;
    s.filter = false;
    s.mix = 1;
    s.smoothmode = 2;
    s.left = 0.01;
    s.right = 0.02;
    std::vector<std::vector<double>> x(2, std::vector<double>(64 * 20));
    x[0][0] = x[1][0] = 1;
    t_object *b = started(44100, s);
    const auto out = render(20, x);
    object_free(b);
    for (size_t i = 0; i < x[0].size(); ++i) {
        // 0.01 s at 44100 is 441 samples and 0.02 s is 882. Both lie within the 20 * 64 = 1280
        // samples rendered, and every other sample has to be exactly 0.
        ASSERT_EQ(out[0][i], i == 441 ? 1.0 : 0.0) << i;
        ASSERT_EQ(out[1][i], i == 882 ? 1.0 : 0.0) << i;
    }
}

TEST_F(delay_device, the_feedback_inlet_overrides_the_attribute_clamped)
{
    settings s;
    s.feedback = 0.2;
    s.left = 0.005;
    s.right = 0.007;
    // The sound wanted from all three runs: feedback at its highest, 0.95, and not the 0.2 that
    // the attribute holds.
    settings top = s;
    top.feedback = 0.95;
    const auto x = bursts(64 * 100);
    const auto want = through(*block_of(48000, top), x);
    // The signal 2.0 is clamped to 0.95, and not a number ends at 0.95 too. The attribute treats
    // the latter differently: set to not a number it becomes 0.
    for (const double driven : {2.0, std::numeric_limits<double>::quiet_NaN(), 0.95}) {
        t_object *b = started(48000, s, true);
        const auto out = render(100, {x[0], x[1], std::vector<double>(x[0].size(), driven)});
        object_free(b);
        expect_same(out, want, "driven by " + std::to_string(driven));
    }
}

TEST_F(delay_device, a_short_delay_list_or_a_mode_past_jump_never_reaches_the_block)
{
    settings s;
    s.left = 0.004;
    s.right = 0.006;
    const auto x = bursts(64 * 60);
    t_object *b = started(48000, s);
    t_object *d = object_of(b);
    // Ten vectors are rendered before the bad values arrive, so the refusal is tested on a device
    // that is already running.
    auto out = render(10, {x[0], x[1]});
    set_delay(d, {0.5});
    object_attr_setlong(d, gensym("smoothmode"), 3);
    // Continues with the input where the first render stopped, at sample 640. Joined, the two
    // parts have to equal one unbroken run of a block that never heard of the bad values.
    const auto later = render(50, slice(x, 10, 50));
    object_free(b);
    for (size_t c = 0; c < 2; ++c)
        out[c].insert(out[c].end(), later[c].begin(), later[c].end());
    expect_same(out, through(*block_of(48000, s), x), "after the refusals");
}

TEST_F(delay_device, a_delay_time_that_is_not_a_number_acts_as_the_shortest)
{
    settings s;
    // In Jump mode a new time applies at once. The time is changed before the first vector is
    // rendered, so the device should sound like a block that had 0.001 from the beginning.
    s.smoothmode = 2;
    s.left = 0.004;
    s.right = 0.006;
    settings shortest = s;
    shortest.left = 0.001;
    const auto x = bursts(64 * 60);
    t_object *b = started(48000, s);
    t_object *d = object_of(b);
    // Unlike a list of the wrong length, this one is accepted: the bad entry becomes the lower
    // bound, 0.001, and the good one is kept.
    set_delay(d, {std::numeric_limits<double>::quiet_NaN(), 0.006});
    EXPECT_EQ(delay_of(d), (std::vector<double>{0.001, 0.006}));
    const auto out = render(60, {x[0], x[1]});
    object_free(b);
    expect_same(out, through(*block_of(48000, shortest), x), "not a number");
}

TEST_F(delay_device, clear_silences_a_frozen_loop_until_new_input_travels_through)
{
    settings s;
    s.mix = 1;
    s.feedback = 0.9;
    s.left = 0.01;
    s.right = 0.012;
    const auto x = bursts(64 * 400);
    t_object *b = started(44100, s);
    t_object *d = object_of(b);
    // This block keeps its state through the whole test. Each change made to the device is made to
    // it as well, between the same two vectors, and the input parts follow one another without
    // gaps: vectors 0, 20, 60 and 160 up to 260 of the 400 available.
    auto want = block_of(44100, s);
    const auto part = [&](long from, long vectors) { return slice(x, from, vectors); };
    // Sounding, then frozen for a while: the loop keeps repeating.
    expect_same(render(20, part(0, 20)), through(*want, part(0, 20)), "before freeze");
    object_attr_setlong(d, gensym("freeze"), 1);
    want->setFreezeEnabled(true);
    const auto frozen = render(40, part(20, 40));
    expect_same(frozen, through(*want, part(20, 40)), "frozen");
    // A silent loop would also match the block, so this makes sure that the frozen lines really
    // hold sound.
    EXPECT_GT(peak(frozen[0]), 0.1);
    // Cleared: silent from the next vector on while freeze stays on.
    object_method_typed(d, gensym("clear"), 0, nullptr, nullptr);
    want->clearDelayLines();
    // These 6400 samples start at 3840, so the input has bursts in them, for example on the left
    // at 6000. The exact zeros below thus show both that the lines were emptied and that freeze
    // lets no input in.
    const auto cleared = render(100, part(60, 100));
    expect_same(cleared, through(*want, part(60, 100)), "cleared");
    for (const auto &channel : cleared)
        for (double v : channel)
            ASSERT_EQ(v, 0.0);
    // Thawed: new input sounds again once it has passed through the lines.
    object_attr_setlong(d, gensym("freeze"), 0);
    want->setFreezeEnabled(false);
    const auto thawed = render(100, part(160, 100));
    object_free(b);
    expect_same(thawed, through(*want, part(160, 100)), "thawed");
    // Bursts from sample 12000 on fall in this part, so the device has to sound again and not only
    // agree with the block.
    EXPECT_GT(peak(thawed[0]), 0.1);
}

} // namespace
