// The tape echo device as a bundle loaded by name: its thirty attributes,
// ports and reference page, its refusals, "clear", and its sound at 48 kHz
// and after a restart at 44.1 kHz against the echo block run here.
#include "externals/devices/dynamics_fixture.h"

#include "externals/devices/kel.device.echo_tilde/echo_buffers.h"
#include "support/console_capture.h"
#include "zov/legacy.h"

#include <memory>
#include <utility>

namespace {

namespace ech = kelmara::blocks::echo;

// Runs the echo device in the engine and an echo block in the test from one shared list of
// settings, and requires bit-identical output. The list travels two ways: made applies it to the
// device as attributes, and block_of turns each name into the matching call on the block. The two
// delay times are kept apart from the named values because the device takes them together as one
// list. Other tests need no block: they check the attributes, limits and refusals against tables,
// or follow a single impulse through the delay.
struct settings {
    std::vector<std::pair<const char *, double>> values;
    double left = 0.05, right = 0.07;
};

class echo_device : public zov_test::dynamics_devices {
protected:
    static void SetUpTestSuite()
    {
        dynamics_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/kel.device.echo~.zvo";
        namespace fs = std::filesystem;
        // The base setup has to run first, since the bundle is copied into the folder it provides.
        fs::copy(from, fs::path(*folder / "bundles") / "kel.device.echo~.zvo", fs::copy_options::recursive);
    }

    // The number of values is left open so that a test can also send a list of the wrong length
    // and see it refused.
    static void set_delay(t_object *device, std::initializer_list<double> times)
    {
        std::vector<t_atom> av(times.size());
        size_t i = 0;
        for (double t : times)
            atom_setfloat(&av[i++], t);
        object_attr_setvalueof(device, gensym("delay"), static_cast<long>(av.size()), av.data());
    }

    // Callers use this with audio stopped, so the settings are in place before the first sample.
    // The returned box has to be freed by the caller.
    t_object *made(const settings &s)
    {
        t_object *b = wired("kel.device.echo~");
        t_object *d = object_of(b);
        for (const auto &[name, v] : s.values)
            object_attr_setfloat(d, gensym(name), v);
        set_delay(d, {s.left, s.right});
        return b;
    }

    // The block as the object builds it: its material, then every setting.
    struct reference {
        // The order of these two members matters. The buffers are built with a plain pointer to
        // the block, and members are destroyed in reverse order, so the buffers go before the
        // block. Keeping the block on the heap also means its address does not change when the
        // struct is moved.
        std::unique_ptr<ech::Echo> block;
        std::unique_ptr<orv::kel::echo::EchoBuffers> buffers;
    };
    static reference block_of(double rate, const settings &s)
    {
        reference r;
        r.block = std::make_unique<ech::Echo>(static_cast<float>(rate));
        r.buffers = std::make_unique<orv::kel::echo::EchoBuffers>(r.block.get(), static_cast<float>(rate));
        ech::Echo &e = *r.block;
        // These calls give the block the device's default attribute values, such as mix 1, phase
        // 90 and frequency 2, so that a setting left out of the list means the same on both sides.
        e.setDryWet(1.0);
        e.setModulationPhase(90.0f);
        e.modulation.setFrequency(2.0f);
        e.setGateRelease(0.05f);
        e.setDuckRelease(0.1f);
        e.setDuckThreshold(0.0f);
        e.setGateThreshold(0.0f);
        e.reverb.setDecay({0.5f, 0.5f});
        e.setDelayTimes(static_cast<float>(s.left), static_cast<float>(s.right));
        // Repitch is looked up ahead of the other settings and applied once even when it is off.
        // The loop below then passes over it.
        bool repitch = false;
        for (const auto &[name, v] : s.values)
            if (std::string(name) == "repitch")
                repitch = v != 0;
        e.setRepitch(repitch);
        // A name without a branch here fails the test instead of being ignored, so a new setting
        // needs its own line. The delay and the gate and duck release times have no branch,
        // because they are fixed above or come from the left and right fields.
        for (const auto &[name, value] : s.values) {
            const std::string n = name;
            const auto f = static_cast<float>(value);
            const int i = static_cast<int>(value);
            if (n == "mix") e.setDryWet(value);
            else if (n == "channel_mode") e.setChannelMode(i);
            else if (n == "feedback") e.feedbackGain = f;
            else if (n == "fbinvert") e.feedbackInvert = i != 0;
            else if (n == "input") e.setInputGain(f);
            else if (n == "output") e.setOutputGain(f);
            else if (n == "clip") e.dryClip = i != 0;
            else if (n == "gate") e.setGateOn(i != 0);
            else if (n == "gate_threshold") e.setGateThreshold(f);
            else if (n == "duck") e.setDuckOn(i != 0);
            else if (n == "duck_threshold") e.setDuckThreshold(f);
            else if (n == "mod_waveform") e.setModulationWaveform(i);
            else if (n == "mod_freq") e.modulation.setFrequency(f);
            else if (n == "mod_envelope") e.modulation.envelopeMix = f;
            else if (n == "mod_phase") e.setModulationPhase(f);
            else if (n == "mod_delay") e.modulationDepth = f;
            else if (n == "mod_mult") e.depthMultiplier = i != 0;
            else if (n == "reverb") e.reverbAmount = f;
            else if (n == "reverb_decay") e.setReverbDecay(f);
            else if (n == "reverb_location") e.setReverbLocation(i);
            else if (n == "noise") e.setNoiseAmount(f);
            else if (n == "noise_morph") e.setNoiseMorph(f);
            else if (n == "wobble") e.setWobbleAmount(f);
            else if (n == "wobble_morph") e.setWobbleMorph(f);
            else if (n == "width") e.width = f;
            else if (n == "drywetmode") e.setDryWetMode(i);
            else if (n != "repitch") ADD_FAILURE() << "no reference setter for " << n;
        }
        // This comes after all the settings, so the first tick starts from a modulation reset
        // under the final values.
        e.delayLine.resetModulation();
        return r;
    }

    static std::vector<std::vector<double>> bursts(size_t n)
    {
        std::vector<std::vector<double>> x(2, std::vector<double>(n));
        for (size_t i = 0; i < n; ++i) {
            // The left channel sounds for 300 samples at the start of every 5000 and the right for
            // 200 samples from sample 3000 of each 5000. The channels never sound together, and
            // the long gaps leave room for the echoes to be compared on their own.
            x[0][i] = i % 5000 < 300 ? 0.7 * std::sin(0.05 * static_cast<double>(i)) : 0.0;
            x[1][i] = (i + 2000) % 5000 < 200 ? 0.4 * std::sin(0.13 * static_cast<double>(i)) : 0.0;
        }
        return x;
    }

    // Equality is exact because both sides run the same calculation on the same input. Even a tiny
    // difference in a setting or in the order of the calls should therefore show. A failure ends
    // this helper only, and the calling test goes on.
    static void expect_same(const std::vector<std::vector<double>> &out, const std::vector<std::vector<double>> &want,
                            const std::string &what)
    {
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < out[c].size(); ++i)
                ASSERT_EQ(out[c][i], want[c][i]) << what << " channel " << c << " sample " << i;
    }
    // Looks at samples from the first index up to, but not including, the second, and gives 0 for
    // an empty range. A NaN does not raise the result, because std::max keeps its first argument
    // when the comparison is false.
    static double peak(const std::vector<double> &x, size_t from = 0, size_t to = SIZE_MAX)
    {
        double p = 0;
        for (size_t i = from; i < x.size() && i < to; ++i)
            p = std::max(p, std::fabs(x[i]));
        return p;
    }
};

// One expected attribute: an empty category stands for an attribute that has none, and the
// description is text the reference page has to contain.
struct row {
    const char *name, *title, *category;
    double value;
    const char *description;
};

const std::vector<row> &rows()
{
    // Built on first use and then shared by the tests. The delay row holds one number although the
    // attribute is a pair, because reading it as a single float is expected to give the first
    // value.
    static const std::vector<row> table = {
        {"mix", "Dry/wet", "", 1, "Sets the dry/wet mix of the output signal"},
        {"channel_mode", "Channel mode", "", 0, "Set the echo channel mode."},
        {"gate", "Gate", "Gate", 0, "Enable/disable the output gate."},
        {"gate_threshold", "Gate threshold", "Gate", 0, "Set the gate threshold in dB."},
        {"gate_release", "Gate release", "Gate", 0.05, "Set the gate release time in seconds."},
        {"repitch", "Repitch", "", 0,
         "This causes a pitch variation when changing the delay time, similar to the behavior of hardware delay "
         "units. When disabled, changing the delay time creates a crossfade between the new and old delay times."},
        {"feedback", "Feedback", "", 0.5,
         "Sets the amount of each channel's output that is fed back into its input."},
        {"fbinvert", "Invert feedback", "", 0,
         "Enable/disable inverting the feedback signal before adding it back to the input. This can change the "
         "sound significantly for short delay times."},
        {"delay", "Delay times", "", 0.375, "Sets the left and right delay time in seconds."},
        {"input", "Input gain", "", 0, "Set the input gain in dB."},
        {"output", "Output gain", "", 0, "Set the output gain in dB."},
        {"duck", "Ducking", "Ducking", 0,
         "When enabled, the wet signal will be proportionally reduced as long as there is an input signal."},
        {"duck_threshold", "Ducking threshold", "Ducking", 0, "Set the ducking threshold in dB."},
        {"duck_release", "Ducking release", "Ducking", 0.1, "Set the ducking release time in seconds."},
        {"clip", "Clip dry signal", "", 0,
         "Apply the input gain to the dry signal as well, allowing distortion for an authentic hardware feel."},
        {"mod_waveform", "Modulation waveform", "Modulation", 0, "Set the modulation waveform."},
        {"mod_freq", "Modulation frequency", "Modulation", 2, "Set the frequency of the modulation oscillator in Hz."},
        {"mod_envelope", "Modulation envelope mix", "Modulation", 0,
         "Blend between the modulation oscillator and an envelope follower."},
        {"mod_phase", "Modulation phase offset", "Modulation", 90,
         "Adjust the amount of offset between the waveforms for the left and right channel. At 180 degrees, the "
         "channels will be perfectly out of phase."},
        {"mod_delay", "Modulation delay amount", "Modulation", 0,
         "Adjust the amount of modulation that is applied to the delay time."},
        {"mod_mult", "Modulation times four", "Modulation", 0,
         "Enable/disable scaling the delay time modulation depth by a factor of four. With short delay times, this "
         "produces deep flanging sounds."},
        {"reverb", "Reverb amount", "Reverb", 0, "Set the amount of reverb."},
        {"reverb_decay", "Reverb decay", "Reverb", 0.5, "Set the length of the reverb tail."},
        {"reverb_location", "Reverb location", "Reverb", 1,
         "Set the location in the processing chain where reverb is added."},
        {"noise", "Noise amount", "Noise", 0, "Set the amount of noise added to the signal."},
        {"noise_morph", "Noise type morph", "Noise", 0, "Morph between different types of noise."},
        {"wobble", "Wobble amount", "Wobble", 0,
         "Set the amount of wobble added to the signal. This adds irregular modulation of the delay time, "
         "simulating tape delays."},
        {"wobble_morph", "Wobble morph", "Wobble", 0, "Morph between different types of wobble modulation."},
        {"width", "Stereo width", "", 1,
         "Set the stereo width of the wet signal. 0 yields a mono signal whereas values from 1 to 2 create a "
         "widened stereo panorama."},
        {"drywetmode", "Dry/wet mode", "", 0,
         "When equal-loudness is enabled, a 50/50 mix will sound equally loud for most signals."},
    };
    return table;
}

TEST_F(echo_device, has_its_thirty_attributes_with_their_texts_defaults_and_categories)
{
    t_object *device = object_of(box("kel.device.echo~"));
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(rows().size(), 30u);
    for (const row &r : rows()) {
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
        // An attribute without a category may return no symbol at all. This is treated as an empty
        // name so that it matches the empty entries in the table.
        t_symbol *category = object_attr_getsym(a, gensym("category"));
        EXPECT_STREQ(category ? category->s_name : "", r.category) << r.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.name;
    }
    // The loop reads only one number per attribute, so both delay times are checked here.
    EXPECT_EQ(list_of(device, "delay"), (std::vector<double>{0.375, 0.375}));
    EXPECT_EQ(inlet_count(device), 2) << "no attribute has an inlet";
    EXPECT_EQ(assist(device, 1, 0), "left channel");
    EXPECT_EQ(assist(device, 1, 1), "right channel");
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    for (const char *m : {"clear", "reset", "setup"})
        EXPECT_NE(object_getmethod(device, gensym(m)), nullptr) << m;
    EXPECT_EQ(refpage_name(device), "kel.device.echo~");
    const std::string page = zov_test::read_file(*folder / "docs/kel.device.echo~.zovref.xml");
    for (const row &r : rows())
        EXPECT_NE(page.find(r.description), std::string::npos) << r.name;
    EXPECT_NE(page.find("Clear feedback."), std::string::npos);
}

TEST_F(echo_device, takes_each_enumeration_by_its_labels)
{
    t_object *device = object_of(box("kel.device.echo~"));
    ASSERT_NE(device, nullptr);
    const struct {
        const char *name;
        std::vector<const char *> labels;
    } rows[] = {{"channel_mode", {"stereo", "pingpong", "midside"}},
                {"mod_waveform", {"Sine", "Triangle", "Saw up", "Saw down", "Square", "Random"}},
                {"reverb_location", {"Pre", "Post", "Feedback"}},
                {"drywetmode", {"Linear", "Equal-loudness"}}};
    // Labels are tried from last to first so that the first one tried differs from the default.
    // Starting with "stereo" at 0 would prove nothing, as channel_mode is already 0.
    for (const auto &r : rows)
        for (long i = static_cast<long>(r.labels.size()) - 1; i >= 0; --i) {
            object_attr_setsym(device, gensym(r.name), gensym(r.labels[static_cast<size_t>(i)]));
            EXPECT_EQ(object_attr_getlong(device, gensym(r.name)), i) << r.name << " " << r.labels[i];
        }
}

TEST_F(echo_device, limits_numbers_and_refuses_bad_lists_names_and_enumerations)
{
    // Enumerations can also be typed into the box by label, and "midside" and "Feedback" both have
    // index 2. These values stay in place for the refusals checked further down.
    t_object *device = object_of(box("kel.device.echo~ @channel_mode midside @reverb_location Feedback"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(object_attr_getlong(device, gensym("channel_mode")), 2);
    EXPECT_EQ(object_attr_getlong(device, gensym("reverb_location")), 2);
    expect_clamps(device, {{"mix", 3, 1},
                           {"gate_threshold", -100, -60},
                           {"gate_release", 0, 0.05},
                           {"feedback", 2, 1.5},
                           {"input", 50, 40},
                           {"output", -100, -76},
                           {"duck_release", 2, 1.5},
                           {"mod_freq", 100, 40},
                           {"mod_phase", 200, 180},
                           {"width", 3, 2},
                           {"noise_morph", -1, 0}});
    // Each delay time is limited on its own: 0 is raised to 0.001 and 9 is lowered to 5.
    set_delay(device, {0, 9});
    EXPECT_EQ(list_of(device, "delay"), (std::vector<double>{0.001, 5}));

    // The capture begins here and stays open to the end of the test, so the messages of the
    // refusals below are collected together.
    zov_test::console_capture console;
    // A list with one value is refused as a whole, and the pair set before it stays.
    set_delay(device, {0.5});
    EXPECT_EQ(list_of(device, "delay"), (std::vector<double>{0.001, 5}));
    const struct {
        const char *name;
        // Each value is one past the last label. It has to be refused, not limited: a limit would
        // turn 6 into 5 for mod_waveform, but the device keeps 0.
        long value, kept;
    } enums[] = {{"channel_mode", 3, 2}, {"mod_waveform", 6, 0}, {"reverb_location", 3, 2}, {"drywetmode", 2, 0}};
    for (const auto &e : enums) {
        object_attr_setlong(device, gensym(e.name), e.value);
        EXPECT_EQ(object_attr_getlong(device, gensym(e.name)), e.kept) << e.name;
    }
    object_attr_setsym(device, gensym("mod_waveform"), gensym("Wobbly"));
    EXPECT_EQ(object_attr_getlong(device, gensym("mod_waveform")), 0);
    object_attr_setsym(device, gensym("gate"), gensym("loud"));
    EXPECT_EQ(object_attr_getlong(device, gensym("gate")), 0);
    const auto texts = console.texts();
    // The expected messages are looked up one at a time, so their order and any other lines do not
    // matter.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "delay: 2 values expected"), texts.end());
    for (const char *text : {"mod_waveform: no value named \"Wobbly\"", "loud: bad number"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

TEST_F(echo_device, an_engine_older_than_9_refuses_it)
{
    const long ours = zovversion();
    // The old version is needed only while the box is made. It is put back before the first check,
    // because a failed ASSERT leaves the test at once and later tests would otherwise run with the
    // wrong version.
    zovversion_set(0x08FF);
    zov_test::console_capture console;
    t_object *refused = object_of(box("kel.device.echo~"));
    zovversion_set(ours);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Kelmara DSP objects require Zov 9 or later"), texts.end());
    // A refused object still leaves a box behind. Its class name, "newobj", shows that it is not
    // the device.
    ASSERT_NE(refused, nullptr);
    EXPECT_STREQ(object_classname(refused)->s_name, "newobj");
}

TEST_F(echo_device, sounds_like_the_block_at_48_khz_and_after_a_restart_at_44_1)
{
    settings plain;
    // Together the settings cover all three channel modes and all three reverb locations. This one
    // stays in stereo and adds modulation, noise, wobble and a partial mix. The next feeds the
    // channels across with repitch, gate and clipping, and the last uses ducking, the envelope and
    // the random waveform.
    settings loaded{{{"feedback", 0.8},
                     {"mod_delay", 0.3},
                     {"mod_freq", 5},
                     {"mod_waveform", 1},
                     {"noise", 0.2},
                     {"noise_morph", 0.4},
                     {"wobble", 0.05},
                     {"wobble_morph", 0.7},
                     {"reverb", 0.5},
                     {"width", 1.5},
                     {"mix", 0.6},
                     {"drywetmode", 1}}};
    settings ping{{{"channel_mode", 1}, {"feedback", 0.7}, {"repitch", 1}, {"reverb", 0.3}, {"reverb_location", 2},
                   {"gate", 1}, {"gate_threshold", -20}, {"clip", 1}, {"input", 6}, {"output", -3}}};
    settings midside{{{"channel_mode", 2}, {"duck", 1}, {"duck_threshold", -30}, {"mod_envelope", 0.5},
                      {"mod_delay", 0.2}, {"mod_mult", 1}, {"mod_waveform", 5}, {"reverb", 0.4},
                      {"reverb_location", 0}, {"fbinvert", 1}}};
    for (const settings *s : {&plain, &loaded, &ping, &midside}) {
        // 400 vectors make 25600 samples, a little over half a second at 48 kHz, which holds six
        // bursts on the left and five on the right.
        const auto x = bursts(64 * 400);
        zovaudio_stop();
        open(48000, 64);
        t_object *b = made(*s);
        zovaudio_start();
        const auto at48 = render(400, {x[0], x[1]});
        // The device is kept while the rate changes, so the second run tests the restart and not a
        // new object.
        zovaudio_stop();
        open(44100, 64);
        zovaudio_start();
        const auto at44 = render(400, {x[0], x[1]});
        object_free(b);
        auto want48 = block_of(48000, *s);
        expect_same(at48, through(*want48.block, x), "48 kHz");
        // The reference for the second run is built from scratch, so a match means that no echo,
        // noise position or modulation phase is left over from the run at 48 kHz.
        auto want44 = block_of(44100, *s);
        expect_same(at44, through(*want44.block, x), "44.1 kHz");
        // Two silent outputs would also be equal, so this makes sure there was something to
        // compare.
        EXPECT_GT(peak(at44[0]), 0.05);
    }
}

TEST_F(echo_device, echoes_an_impulse_after_each_channels_time)
{
    // At 48 kHz the times 0.01 and 0.02 come to 480 and 960 samples. No feedback leaves a single
    // echo per channel, and the default mix of 1 leaves out the dry impulse at sample 0.
    settings s{{{"feedback", 0}}, 0.01, 0.02};
    std::vector<std::vector<double>> x(2, std::vector<double>(64 * 20));
    x[0][0] = 0.5;
    x[1][0] = -0.25;
    zovaudio_stop();
    open(48000, 64);
    t_object *b = made(s);
    zovaudio_start();
    const auto out = render(20, x);
    object_free(b);
    // The echo passes through two tanh steps with a small offset. Subtracting k, the result for
    // zero input, brings silence back to exactly 0. An input of 0.5 comes out at about 0.477.
    const auto clip = [](double v) {
        const double k = std::tanh(std::tanh(0.0025));
        return (std::tanh(std::tanh(0.5287 * v + 0.0025)) - k) * 1.8914318;
    };
    // All other samples have to stay within 1e-4 of zero, which also catches an impulse that leaks
    // into the other channel.
    for (size_t i = 0; i < x[0].size(); ++i) {
        ASSERT_NEAR(out[0][i], i == 480 ? clip(0.5) : 0.0, 1e-4) << i;
        ASSERT_NEAR(out[1][i], i == 960 ? clip(-0.25) : 0.0, 1e-4) << i;
    }
}

TEST_F(echo_device, clear_silences_the_echoes_at_once_and_new_input_is_echoed_after_the_delay)
{
    settings s{{{"feedback", 0.9}}, 0.01, 0.012};
    const auto x = bursts(64 * 200);
    zovaudio_stop();
    open(48000, 64);
    t_object *b = made(s);
    t_object *d = object_of(b);
    zovaudio_start();
    const auto before = render(60, {x[0], x[1]});
    // The left burst ends at sample 300, so the level found after sample 2000 comes from echoes
    // that the feedback keeps alive. This proves there is something for "clear" to remove.
    EXPECT_GT(peak(before[0], 2000), 0.1);
    t_atom rv;
    // The message is sent with an argument and a filled result atom, so it also has to work when
    // called with extras. Neither is looked at afterwards.
    atom_setlong(&rv, 7);
    t_atom arg;
    atom_setlong(&arg, 3);
    object_method_typed(d, gensym("clear"), 1, &arg, &rv);
    // Silence in, silence out, from the next vector on.
    const auto cleared = render(60);
    for (const auto &channel : cleared)
        for (double v : channel)
            ASSERT_EQ(v, 0.0);
    std::vector<std::vector<double>> one(2, std::vector<double>(64 * 20));
    one[0][0] = 0.5;
    const auto again = render(20, one);
    object_free(b);
    // The loop takes it round again after another 480 samples.
    for (size_t i = 0; i < 900; ++i)
        ASSERT_EQ(again[0][i] != 0.0, i == 480) << i;
}

TEST_F(echo_device, repitch_and_reverb_location_act_only_on_a_change)
{
    // The same value again: no restart of the read model, no reset of the reverb.
    settings s{{{"feedback", 0.6}, {"reverb", 0.5}}, 0.03, 0.04};
    // The input is split at sample 6400, the end of the first 100 vectors, so that the attributes
    // can be set between the two halves.
    const auto x = bursts(64 * 200);
    zovaudio_stop();
    open(48000, 64);
    t_object *b = made(s);
    t_object *d = object_of(b);
    zovaudio_start();
    auto out = render(100, {x[0], x[1]});
    // Both values are the ones the device already has, since repitch is off and the reverb
    // location is 1 by default.
    object_attr_setlong(d, gensym("repitch"), 0);
    object_attr_setlong(d, gensym("reverb_location"), 1);
    const auto later = render(100, {std::vector<double>(x[0].begin() + 6400, x[0].end()),
                                    std::vector<double>(x[1].begin() + 6400, x[1].end())});
    object_free(b);
    for (size_t c = 0; c < 2; ++c)
        out[c].insert(out[c].end(), later[c].begin(), later[c].end());
    // The reference plays the whole input without a break and never has its settings repeated. The
    // joined halves can match it exactly only if the repeated values left the sound untouched.
    auto want = block_of(48000, s);
    expect_same(out, through(*want.block, x), "unchanged");
}

} // namespace
