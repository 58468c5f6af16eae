// The chorus and ensemble devices as bundles loaded by name: their
// parameters, ports and reference pages, and their sound at each rate
// against the chorus block run here in the classic mode.
#include "externals/devices/effects/chorus_fixture.h"

namespace {

using settings = zov_test::chorus_settings;

class chorus_device : public zov_test::chorus_devices {
protected:
    static void configure(Chorus &c, const settings &s) { chorus_devices::configure(c, ChorusModes::Classic, s); }
    // Hides the base function of the same name and fixes the mode to classic. The base call has to
    // be qualified, because an unqualified name would find this three-argument version first.
    static std::vector<std::vector<double>> expected(double rate, const settings &s,
                                                     const std::vector<std::vector<double>> &x)
    {
        return chorus_devices::expected(ChorusModes::Classic, rate, s, x);
    }
};

TEST_F(chorus_device, has_its_parameters_ports_and_reference_page)
{
    for (const char *name : {"kel.dsp.chorus~", "kel.dsp.ensemble~"}) {
        // Compared as a std::string, since == on two char pointers would compare addresses and not
        // the text.
        const bool ensemble = std::string(name) == "kel.dsp.ensemble~";
        t_object *device = object_of(box(name));
        ASSERT_NE(device, nullptr) << name;
        std::vector<attribute_row> rows = {{"mix", "Dry/wet", 1},        {"rate", "Modulation rate", 0.9},
                                           {"mod", "Modulation amount", 0.5}, {"feedback", "Feedback", 0},
                                           {"invert", "Invert feedback polarity", 0},
                                           {"width", "Stereo width", 0.5}, {"warmth", "Warmth", 0},
                                           {"gain", "Gain", 0}};
        if (ensemble)
            rows.push_back({"shaping", "LFO shaping", 0});
        expect_attributes(device, rows);
        // The chorus must lack this attribute altogether. The fixture relies on such a lookup
        // giving null when it decides whether to set shaping on a device.
        EXPECT_EQ(object_attr_get(device, gensym("shaping")) != nullptr, ensemble) << name;
        // Rows read as attribute, value set, value kept. Both ends of the rate range (0.1 to 15)
        // and of the gain range (-70.6 to 6) are tried.
        expect_clamps(device, {{"rate", 20, 15}, {"rate", 0, 0.1}, {"mod", 2, 1}, {"feedback", -1, 0},
                               {"gain", 10, 6}, {"gain", -100, -70.6}, {"width", 3, 1}, {"mix", -0.5, 0}});
        EXPECT_EQ(inlet_count(device), 5) << name;
        const char *inlets[] = {"left channel", "right channel", "Modulation rate", "Modulation amount", "Feedback"};
        for (long i = 0; i < 5; ++i)
            EXPECT_EQ(assist(device, 1, i), inlets[i]) << name;
        EXPECT_EQ(assist(device, 2, 0), "left channel");
        EXPECT_EQ(assist(device, 2, 1), "right channel");
        EXPECT_EQ(refpage_name(device), name);
        EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
        const std::string page = reference_page(name);
        EXPECT_NE(page.find("<metadata name='tag'>effect</metadata>"), std::string::npos) << page;
        EXPECT_NE(page.find("0.5 is unchanged"), std::string::npos) << name;
    }
}

TEST_F(chorus_device, sounds_like_the_block_in_classic_mode_at_each_rate)
{
    // Filled by position: the second row is mix 0.7, rate 2.5, mod 0.8, feedback 0.4, inverted,
    // shaping 0, width 0.8, warmth 0.3, gain -3. Shaping stays 0 because the chorus has no
    // attribute to carry it. The last row takes rate, mod, feedback, warmth and gain to high
    // settings.
    const settings rows[] = {{}, {0.7, 2.5, 0.8, 0.4, true, 0, 0.8, 0.3, -3}, {0.3, 15, 1, 1, false, 0, 0, 1, 6}};
    const auto x = stereo_signal(1280, 0.6);
    for (double rate : kRates)
        for (const auto &s : rows) {
            // One reference serves both devices, so with equal settings the chorus and the
            // ensemble must agree with each other sample for sample.
            const auto want = expected(rate, s, x);
            expect_same(play("kel.dsp.chorus~", rate, s, x), want, "chorus at " + std::to_string(rate));
            expect_same(play("kel.dsp.ensemble~", rate, s, x), want, "ensemble at " + std::to_string(rate));
        }
}

TEST_F(chorus_device, the_ensemble_shaping_changes_nothing)
{
    const auto x = stereo_signal(1280, 0.5);
    settings shaped;
    shaped.shaping = 0.9;
    // Compares the device with itself at shaping 0.9 and 0, leaving the block out, so the result
    // does not depend on how the block treats shaping.
    expect_same(play("kel.dsp.ensemble~", 48000, shaped, x), play("kel.dsp.ensemble~", 48000, {}, x), "shaping");
}

TEST_F(chorus_device, a_rate_signal_is_held_inside_the_range)
{
    const auto x = stereo_signal(640, 0.5);
    settings fast;
    // The signal of 30 goes to the default inlet 2, the modulation rate, and must sound like a
    // steady 15. The attribute stays at 0.9, so a device that ignored the signal would fail.
    fast.rate = 15;
    const auto want = expected(48000, fast, x);
    expect_same(play("kel.dsp.chorus~", 48000, {}, x, std::vector<double>(640, 30.0)), want, "rate signal");
}

TEST_F(chorus_device, a_new_rate_rebuilds_the_block_with_the_values)
{
    zovaudio_stop();
    open(44100, 64);
    // Made once and kept through both rates. Its values (mix 0.8, rate 3, mod 0.7, feedback 0.5)
    // are not set again after the change.
    t_object *b = made("kel.dsp.chorus~", {0.8, 3, 0.7, 0.5});
    zovaudio_start();
    const auto x = stereo_signal(640, 0.5);
    expect_same(render(10, x), expected(44100, {0.8, 3, 0.7, 0.5}, x), "first rate");
    zovaudio_stop();
    open(96000, 64);
    zovaudio_start();
    // The reference is a new block at 96000, so neither the old rate nor sound left from the first
    // render may survive the restart.
    expect_same(render(10, x), expected(96000, {0.8, 3, 0.7, 0.5}, x), "second rate");
    object_free(b);
}

TEST_F(chorus_device, reset_clears_the_memory_at_the_next_vector)
{
    // Here the reference block has itself played the same 640 frames and been reset, unlike the
    // channel EQ test, which compares with a new block. State that the block's own reset leaves
    // alone therefore still matches.
    expect_reset_at_the_next_vector("kel.dsp.chorus~", ChorusModes::Classic);
}

TEST_F(chorus_device, every_effect_refuses_engines_older_than_9)
{
    // The helper changes the engine's version number for each name and puts it back afterwards, so
    // later tests see the real one.
    for (const char *name : {"kel.dsp.chorus~", "kel.dsp.ensemble~", "kel.device.channeleq~", "kel.dsp.dfm~",
                             "kel.dsp.vowel~", "kel.dsp.murk~"})
        expect_refused_before_zov_9(name);
}

} // namespace
