// The compressor device as a bundle loaded by name: its parameters, ports
// and reference page, and its sound at each rate against the double
// compressor run here with the same settings.
#include "externals/devices/dynamics/dynamics_fixture.h"

#include "externals/dsp/dynamics/compressor.h"

namespace {

using Block = kelmara::blocks::Compressor<double>;
using zov_test::dynamics_devices;

// The defaults equal the device's own starting values, which the first test checks, so settings{}
// means an untouched device.
struct settings {
    double attack = 0.01, release = 0.1, threshold = 0.1, ratio = 4, gain = 0;
};

// Gives the reference output by running the block alone, one sample at a time from a fresh state,
// with the values that play() sets as attributes.
std::vector<double> expected(double rate, const settings &s, const std::vector<double> &x)
{
    Block b(static_cast<float>(rate));
    b.attackTime = s.attack;
    // The coefficients come from the times, so computeCoeff has to run after they are assigned;
    // the second call covers the release.
    b.computeCoeff();
    b.releaseTime = s.release;
    b.computeCoeff();
    b.threshold = s.threshold;
    // The block takes the inverse of the ratio: 4 becomes 0.25 and 64 becomes 0.015625. The
    // attribute's lower limit of 1 keeps the divisor away from zero.
    b.slope = 1.0 / s.ratio;
    b.makeUpGain = kelmara::dsp::fastDbToAmp(s.gain);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = b.tick(static_cast<float>(x[i]));
    return y;
}

class compressor_device : public dynamics_devices {
protected:
    // Renders x through a new device in vectors of 64 samples. A remainder is dropped, so the
    // length of x must be a multiple of 64 or the result is shorter than x and the callers' loops
    // read past its end. reset_at counts vectors, not samples: 60 means just before sample 3840,
    // and -1 never matches.
    std::vector<double> play(double rate, const settings &s, const std::vector<double> &x, long reset_at = -1)
    {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired("kel.device.compressor~", 1);
        t_object *device = object_of(b);
        // All attributes are set before audio starts, so the first vector already runs with them,
        // as the block does in expected().
        object_attr_setfloat(device, gensym("attack"), s.attack);
        object_attr_setfloat(device, gensym("release"), s.release);
        object_attr_setfloat(device, gensym("threshold"), s.threshold);
        object_attr_setfloat(device, gensym("ratio"), s.ratio);
        object_attr_setfloat(device, gensym("gain"), s.gain);
        zovaudio_start();
        std::vector<double> out;
        const long vectors = static_cast<long>(x.size()) / 64;
        for (long v = 0; v < vectors; ++v) {
            if (v == reset_at)
                object_method_typed(device, gensym("reset"), 0, nullptr, nullptr);
            const std::vector<double> part(x.begin() + v * 64, x.begin() + (v + 1) * 64);
            const auto y = render(1, {part})[0];
            out.insert(out.end(), y.begin(), y.end());
        }
        // One test calls play() nine times, so each device is removed before the next one is wired
        // to the same output.
        object_free(b);
        return out;
    }
};

TEST_F(compressor_device, has_its_parameters_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.device.compressor~"));
    ASSERT_NE(device, nullptr);
    const struct {
        const char *name, *title;
        double value, low, high;
    } rows[] = {
        {"attack", "Attack time", 0.01, 0, 10}, {"release", "Release time", 0.1, 0, 10},
        {"threshold", "Threshold", 0.1, -70.6, 6}, {"ratio", "Ratio", 4, 1, 64},
        {"gain", "Make-up gain", 0, -70.6, 36},
    };
    // Each row checks the starting value, then sets 100 beyond either end and expects the limit
    // back: attack set to 110 reads 10, set to -100 reads 0. Equality is exact in double, so a
    // 0.01 kept as float would fail.
    for (const auto &r : rows) {
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.name;
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
        object_attr_setfloat(device, gensym(r.name), r.high + 100);
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.high) << r.name;
        object_attr_setfloat(device, gensym(r.name), r.low - 100);
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.low) << r.name;
    }
    // The signal inlet comes first, then one inlet per parameter in the order of the rows above,
    // described by the same words as the labels.
    const std::vector<std::string> inlets{"mono channel", "Attack time", "Release time", "Threshold", "Ratio",
                                          "Make-up gain"};
    EXPECT_EQ(inlet_count(device), 6);
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]);
    EXPECT_EQ(assist(device, 2, 0), "mono channel");
    EXPECT_EQ(refpage_name(device), "kel.device.compressor~");
    EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
    const std::string page = reference_page("kel.device.compressor~");
    EXPECT_NE(page.find("<digest>Compressor</digest>"), std::string::npos) << page;
    EXPECT_NE(page.find("<metadata name='tag'>dynamics</metadata>"), std::string::npos);
    // The search is exact, so the double space has to stay as it is in the page.
    EXPECT_NE(page.find("the output  level will only increase"), std::string::npos);
}

TEST_F(compressor_device, creation_arguments_follow_the_declaration_order)
{
    t_object *device = object_of(box("kel.device.compressor~ 0.2 0.3 -12 8 6"));
    ASSERT_NE(device, nullptr);
    const char *names[] = {"attack", "release", "threshold", "ratio", "gain"};
    // Each value lies within its limits and differs from the default, so an argument that was
    // ignored, clamped or put in another place would show.
    const double values[] = {0.2, 0.3, -12, 8, 6};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(object_attr_getfloat(device, gensym(names[i])), values[i]) << names[i];
}

TEST_F(compressor_device, sounds_like_the_block_with_the_attributes_applied_at_each_rate)
{
    for (double rate : kRates) {
        for (const settings &s : {settings{}, settings{0.001, 0.05, -20, 4, 6}, settings{0, 0, -40, 64, -10}}) {
            // Of 7680 samples the sine fills 640 to 5119, so the comparison covers silence, the
            // attack, the held level and 2560 samples of release.
            const auto x = tone(64 * 120, 0.9, 0.031, 64 * 10, 64 * 80);
            const auto out = play(rate, s, x);
            const auto want = expected(rate, s, x);
            // The tolerance is tight enough that the float cast in expected() matters: without it
            // an input near 0.9 could differ by about 3e-8.
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR(out[i], want[i], 1e-12) << rate << " " << s.threshold << " " << i;
        }
    }
}

TEST_F(compressor_device, reset_returns_the_envelope_to_0_db_at_the_next_vector)
{
    // A peak of 1.0 is 20 dB over the threshold, and ratio 8 asks for 17.5 dB less. The 1 s
    // release is far too slow to undo that by itself, so only the reset can bring the gain back at
    // once.
    const settings s{0.05, 1.0, -20, 8, 0};
    const auto x = tone(64 * 100, 1.0, 0.05);
    const auto out = play(48000, s, x, 60);
    // The block reset at sample 60 * 64 instead: the same samples after it.
    Block b(48000.0f);
    b.attackTime = s.attack;
    b.releaseTime = s.release;
    b.computeCoeff();
    b.threshold = s.threshold;
    b.slope = 1.0 / s.ratio;
    for (size_t i = 0; i < x.size(); ++i) {
        if (i == 60 * 64) {
            // Shows that the block was turning the signal down by more than 5 dB at this point;
            // with little reduction the comparison would pass even if the device ignored the
            // message.
            EXPECT_LT(b.gainState, -5.0);
            // The reset comes before this sample's tick, just as play() sends the message before
            // rendering vector 60.
            b.reset();
        }
        ASSERT_NEAR(out[i], b.tick(static_cast<float>(x[i])), 1e-12) << i;
    }
}

} // namespace
