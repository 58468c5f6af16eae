// The chorus and ensemble devices as bundles loaded by name: their
// parameters, ports and reference pages, and their sound at each rate
// against the chorus block run here in the classic mode.
#include "externals/devices/effects/effects_fixture.h"

#include "externals/dsp/blocks/chorus/chorus.h"
#include "externals/dsp/fast_math.h"
#include "support/console_capture.h"
#include "zov/legacy.h"

namespace {

using kelmara::blocks::chorus::Chorus;
using kelmara::blocks::chorus::ChorusModes;
using zov_test::effects_devices;

struct settings {
    double mix = 1, rate = 0.9, mod = 0.5, feedback = 0;
    bool invert = false;
    double shaping = 0, width = 0.5, warmth = 0, gain = 0;
};

class chorus_device : public effects_devices {
protected:
    t_object *made(const char *name, const settings &s)
    {
        t_object *b = wired(name);
        t_object *d = object_of(b);
        const std::pair<const char *, double> values[] = {{"mix", s.mix},       {"rate", s.rate},
                                                          {"mod", s.mod},       {"feedback", s.feedback},
                                                          {"width", s.width},   {"warmth", s.warmth},
                                                          {"gain", s.gain}};
        for (const auto &[attr, v] : values)
            object_attr_setfloat(d, gensym(attr), v);
        object_attr_setlong(d, gensym("invert"), s.invert);
        if (object_attr_get(d, gensym("shaping")))
            object_attr_setfloat(d, gensym("shaping"), s.shaping);
        return b;
    }

    std::vector<std::vector<double>> play(const char *name, double rate, const settings &s,
                                          const std::vector<std::vector<double>> &x,
                                          const std::vector<double> &rate_signal = {})
    {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = made(name, s);
        if (!rate_signal.empty())
            connect(box("zovtest.in~ 3"), 0, b, 2);
        zovaudio_start();
        auto out = render(static_cast<long>(x[0].size()) / 64, {x[0], x[1], rate_signal});
        object_free(b);
        return out;
    }

    // The block as the device drives it: classic mode, then every value.
    static void configure(Chorus &c, const settings &s)
    {
        c.setMode(ChorusModes::Classic);
        c.setDryWet(static_cast<float>(s.mix));
        for (size_t i = 0; i < 3; ++i)
            c.modulator(i).setFrequency(static_cast<float>(s.rate));
        c.setAmount(static_cast<float>(s.mod));
        c.setFeedback(static_cast<float>(s.feedback));
        c.setInvertFeedback(s.invert);
        c.setLfoShaping(static_cast<float>(s.shaping));
        c.setWidth(static_cast<float>(s.width));
        c.setWarmth(static_cast<float>(s.warmth));
        c.setGain(kelmara::dsp::fastExp2(static_cast<float>(s.gain) * 0.1660964f));
    }
    static std::vector<std::vector<double>> expected(double rate, const settings &s,
                                                     const std::vector<std::vector<double>> &x)
    {
        Chorus c(static_cast<float>(rate));
        configure(c, s);
        return through(c, x);
    }
};

TEST_F(chorus_device, has_its_parameters_ports_and_reference_page)
{
    for (const char *name : {"kel.dsp.chorus~", "kel.dsp.ensemble~"}) {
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
        EXPECT_EQ(object_attr_get(device, gensym("shaping")) != nullptr, ensemble) << name;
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
    const settings rows[] = {{}, {0.7, 2.5, 0.8, 0.4, true, 0, 0.8, 0.3, -3}, {0.3, 15, 1, 1, false, 0, 0, 1, 6}};
    const auto x = stereo_signal(1280, 0.6);
    for (double rate : kRates)
        for (const auto &s : rows) {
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
    expect_same(play("kel.dsp.ensemble~", 48000, shaped, x), play("kel.dsp.ensemble~", 48000, {}, x), "shaping");
}

TEST_F(chorus_device, a_rate_signal_is_held_inside_the_range)
{
    const auto x = stereo_signal(640, 0.5);
    settings fast;
    fast.rate = 15;
    const auto want = expected(48000, fast, x);
    expect_same(play("kel.dsp.chorus~", 48000, {}, x, std::vector<double>(640, 30.0)), want, "rate signal");
}

TEST_F(chorus_device, a_new_rate_rebuilds_the_block_with_the_values)
{
    zovaudio_stop();
    open(44100, 64);
    t_object *b = made("kel.dsp.chorus~", {0.8, 3, 0.7, 0.5});
    zovaudio_start();
    const auto x = stereo_signal(640, 0.5);
    expect_same(render(10, x), expected(44100, {0.8, 3, 0.7, 0.5}, x), "first rate");
    zovaudio_stop();
    open(96000, 64);
    zovaudio_start();
    expect_same(render(10, x), expected(96000, {0.8, 3, 0.7, 0.5}, x), "second rate");
    object_free(b);
}

TEST_F(chorus_device, reset_clears_the_memory_at_the_next_vector)
{
    zovaudio_stop();
    open(48000, 64);
    t_object *b = made("kel.dsp.chorus~", {});
    zovaudio_start();
    const auto x = stereo_signal(640, 0.5);
    const auto first = render(10, x);
    object_method_typed(object_of(b), gensym("reset"), 0, nullptr, nullptr);
    const auto after = render(10, x);
    Chorus c(48000.0f);
    configure(c, {});
    through(c, x);
    c.reset();
    expect_same(after, through(c, x), "after reset");
    object_free(b);
    (void)first;
}

TEST_F(chorus_device, every_effect_refuses_engines_older_than_9)
{
    const long ours = zovversion();
    for (const char *name : {"kel.dsp.chorus~", "kel.dsp.ensemble~", "kel.device.channeleq~", "kel.dsp.dfm~",
                             "kel.dsp.vowel~", "kel.dsp.murk~"}) {
        for (long version : {0x08FFL, 0x0900L}) {
            zovversion_set(version);
            zov_test::console_capture console;
            t_object *x = make(name);
            EXPECT_EQ(x != nullptr, version >= 0x900) << name << std::hex << version;
            if (!x)
                EXPECT_EQ(console.texts(), std::vector<std::string>{"Kelmara DSP objects require Zov 9 or later"})
                    << name;
            else
                object_free(x);
        }
    }
    zovversion_set(ours);
}

} // namespace
