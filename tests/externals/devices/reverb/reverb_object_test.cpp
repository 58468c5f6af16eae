// The plate reverb device as a bundle loaded by name: its parameters and
// ports, and its sound rendered offline against the double plate run
// in-process, mixed as the device mixes.
#include "externals/devices/spectral_fixture.h"

#include "externals/dsp/reverb/dattorro_reverb.h"

namespace {

using Plate = kelmara::blocks::DattorroReverb<double>;
using zov_test::kel_devices;

// The member order matters, because the tests fill this struct by position: settings{0.3, 0.01,
// 5000, 0.7} is mix, predelay in seconds, damping in hertz, decay. The defaults equal the values
// the parameter test expects of a new device.
struct settings {
    double mix = 0.5, predelay = 0.001, damping = 1500, decay = 0.5;
};

// A 300-sample sine followed by zeros, so that most of a long render is the plate's tail rather
// than its response to ongoing input. The second loop condition keeps an n below 300 within the
// vector.
std::vector<double> burst(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < 300 && i < n; ++i)
        x[i] = 0.8 * std::sin(0.07 * static_cast<double>(i));
    return x;
}

// What the device should give for x at rate with s, computed here.
std::vector<std::vector<double>> expected(double rate, const settings &s, const std::vector<double> &x)
{
    Plate plate(static_cast<float>(rate));
    // Only the pre-delay is limited here, at the device's own maximum of 10. The plate gets the
    // other settings as they are, so callers must keep them within the device's ranges or the two
    // sides would differ.
    plate.setPredelay(static_cast<float>(std::min(s.predelay, 10.0)));
    plate.setDampingFrequency(s.damping);
    plate.setDecay(s.decay);
    std::vector<std::vector<double>> out(2, std::vector<double>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
        const auto y = plate.tick(x[i]);
        // The mono input is the dry signal on both sides. In this form a mix of 0 returns x
        // exactly, and a mix of 1 with a silent plate gives x + (0 - x), which is exactly 0; the
        // tests with exact comparisons rely on both.
        out[0][i] = x[i] + s.mix * (y.left - x[i]);
        out[1][i] = x[i] + s.mix * (y.right - x[i]);
    }
    return out;
}

class reverb_device : public kel_devices {
protected:
    std::vector<std::vector<double>> play(double rate, const settings &s, const std::vector<double> &x,
                                          const std::vector<double> &damping_signal = {})
    {
        // Audio is stopped before it is reopened at the new rate, and the attributes are set
        // before it starts again, so the first rendered sample already uses them.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired_mono("kel.device.reverb~");
        t_object *device = object_of(b);
        object_attr_setfloat(device, gensym("mix"), s.mix);
        object_attr_setfloat(device, gensym("predelay"), s.predelay);
        object_attr_setfloat(device, gensym("damping"), s.damping);
        object_attr_setfloat(device, gensym("decay"), s.decay);
        // With no signal given, inlet 2 stays unconnected and the damping attribute set above is
        // what counts.
        if (!damping_signal.empty())
            connect(box("zovtest.in~ 2"), 0, b, 2);
        zovaudio_start();
        // The division drops a partial vector, so x must be a multiple of 64 long: 64 * 200
        // samples render as 200 vectors. A remainder would leave callers comparing samples that
        // were not rendered.
        auto out = render(static_cast<long>(x.size()) / 64, {x, damping_signal});
        object_free(b);
        return out;
    }
};

TEST_F(reverb_device, has_its_parameters_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.device.reverb~"));
    ASSERT_NE(device, nullptr);
    const struct {
        const char *name;
        const char *title;
        double value;
    } rows[] = {
        {"mix", "Dry/wet", 0.5},
        {"predelay", "Pre-delay", 0.001},
        {"damping", "Damping frequency", 1500},
        {"decay", "Decay", 0.5},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.name;
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
    }
    // The mix has no inlet of its own: one audio inlet is followed by the other three parameters,
    // in the order the creation arguments use.
    const std::vector<std::string> inlets{"mono channel", "Pre-delay", "Damping frequency", "Decay"};
    EXPECT_EQ(inlet_count(device), 4);
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]);
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    EXPECT_EQ(refpage_name(device), "kel.device.reverb~");

    // Each row sets a value outside the range and names the limit it must land on, so 50000 for
    // damping reads back as 20000. The rows run on one device, one after another.
    const struct {
        const char *name;
        double set, got;
    } clamps[] = {{"mix", 2, 1},           {"mix", -1, 0},          {"predelay", 20, 10}, {"predelay", -1, 0},
                  {"damping", 50000, 20000}, {"damping", 1, 20}, {"decay", 1.5, 1}};
    for (const auto &c : clamps) {
        object_attr_setfloat(device, gensym(c.name), c.set);
        EXPECT_EQ(object_attr_getfloat(device, gensym(c.name)), c.got) << c.name << " " << c.set;
    }
}

TEST_F(reverb_device, creation_arguments_are_predelay_damping_and_decay)
{
    t_object *device = object_of(box("kel.device.reverb~ 0.02 3000 0.7 @mix 0.25"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(object_attr_getfloat(device, gensym("predelay")), 0.02);
    EXPECT_EQ(object_attr_getfloat(device, gensym("damping")), 3000);
    EXPECT_EQ(object_attr_getfloat(device, gensym("decay")), 0.7);
    EXPECT_EQ(object_attr_getfloat(device, gensym("mix")), 0.25);
}

TEST_F(reverb_device, sounds_like_the_plate_mixed_at_each_rate)
{
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        // The third set sits on the limits of its ranges: fully wet, no pre-delay and the highest
        // damping frequency.
        for (const settings &s : {settings{}, settings{0.3, 0.01, 5000, 0.7}, settings{1, 0, 20000, 0.9}}) {
            const auto x = burst(64 * 200);
            const auto out = play(rate, s, x);
            const auto want = expected(rate, s, x);
            for (size_t i = 0; i < x.size(); ++i) {
                ASSERT_NEAR(out[0][i], want[0][i], 1e-12) << rate << " " << s.mix << " " << i;
                ASSERT_NEAR(out[1][i], want[1][i], 1e-12) << rate << " " << s.mix << " " << i;
            }
        }
    }
}

TEST_F(reverb_device, no_mix_passes_the_input_exactly)
{
    const auto x = burst(64 * 20);
    const auto out = play(48000, settings{0, 0.001, 1500, 0.5}, x);
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(out[0][i], x[i]) << i;
        ASSERT_EQ(out[1][i], x[i]) << i;
    }
}

TEST_F(reverb_device, a_ten_second_predelay_acts_as_a_quarter_second)
{
    // 25600 samples reach well past the 11025 silent ones (0.25 * 44100), so the comparison covers
    // the plate's sound and not just zeros.
    const auto x = burst(64 * 400);
    const auto longest = play(44100, settings{1, 10, 1500, 0.5}, x);
    const auto quarter = play(44100, settings{1, 0.25, 1500, 0.5}, x);
    EXPECT_EQ(longest, quarter);
    // Silent until a quarter second has passed.
    for (size_t i = 0; i < 11025; ++i)
        ASSERT_EQ(longest[0][i], 0.0) << i;
}

TEST_F(reverb_device, a_damping_signal_is_clamped_to_the_range)
{
    const auto x = burst(64 * 100);
    // The attribute stays at 1500 while the signal asks for 50000. A match with a plain 20000
    // shows both that the signal replaces the attribute and that it is limited like it.
    const auto driven = play(48000, settings{1, 0.001, 1500, 0.5}, x, std::vector<double>(x.size(), 50000.0));
    const auto top = play(48000, settings{1, 0.001, 20000, 0.5}, x);
    EXPECT_EQ(driven, top);
}

} // namespace
