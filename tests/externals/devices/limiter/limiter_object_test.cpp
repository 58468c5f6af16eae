// The limiter device as a bundle loaded by name: its attribute table, and
// its sound at three rates against the limiter block run here.
#include "externals/devices/dynamics_fixture.h"

#include "externals/dsp/blocks/limiter/limiter.h"
#include "externals/dsp/fast_math.h"
#include "support/console_capture.h"

namespace {

namespace lim = kelmara::blocks::limiter;
using zov_test::dynamics_devices;

// Plays a test signal through the loaded limiter device and through a limiter block built here,
// and demands equal samples. One settings record feeds both paths: play() writes it to the
// device's attributes in decibels, while expected() turns the levels into gain factors with db()
// and calls the block's setters. Other tests check the attribute table, rejected values, an
// absolute ceiling and the gain inlet. db() computes 2^(v * log2(10) / 20), which equals 10^(v /
// 20), so -6 gives about 0.501.
float db(double v) { return kelmara::dsp::fastExp2(static_cast<float>(v) * 0.1660964f); }

// The defaults equal those the attribute test expects from a fresh device, so settings{} stands
// for an untouched limiter. A new field has to be handled in both play() and expected().
struct settings {
    double gain = 0, ceiling = -0.3, release = 0.1;
    long lookahead = 1, mode = 0, routing = 0;
    double link = 1;
    bool maximize = false, autorelease = true;
    double threshold = 0, output = 0;
};

class limiter_device : public dynamics_devices {
protected:
    // Renders whole blocks of 64: 6400 samples make 100 blocks, and the division would drop a
    // shorter remainder. The box is made and freed within the call, so no limiter state reaches
    // the next run.
    std::vector<std::vector<double>> play(double rate, const settings &s, const std::vector<std::vector<double>> &x,
                                          const std::vector<double> &gain_signal = {})
    {
        // An earlier call leaves the audio running, so it is stopped before the rate changes.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired("kel.device.limiter~");
        t_object *d = object_of(b);
        object_attr_setfloat(d, gensym("gain"), s.gain);
        object_attr_setfloat(d, gensym("ceiling"), s.ceiling);
        object_attr_setfloat(d, gensym("release"), s.release);
        object_attr_setlong(d, gensym("autorelease"), s.autorelease);
        object_attr_setlong(d, gensym("lookahead"), s.lookahead);
        object_attr_setlong(d, gensym("mode"), s.mode);
        object_attr_setlong(d, gensym("routing"), s.routing);
        object_attr_setfloat(d, gensym("link"), s.link);
        object_attr_setlong(d, gensym("maximize"), s.maximize);
        object_attr_setfloat(d, gensym("threshold"), s.threshold);
        object_attr_setfloat(d, gensym("output"), s.output);
        if (!gain_signal.empty())
            connect(box("zovtest.in~ 3"), 0, b, 2);
        zovaudio_start();
        auto out = render(static_cast<long>(x[0].size()) / 64, {x[0], x[1], gain_signal});
        object_free(b);
        return out;
    }

    static std::vector<std::vector<double>> expected(double rate, const settings &s,
                                                     const std::vector<std::vector<double>> &x)
    {
        lim::Limiter b(static_cast<float>(rate));
        b.setGain(db(s.gain));
        b.setCeiling(db(static_cast<float>(s.ceiling)));
        b.setReleaseTime(static_cast<float>(s.release));
        b.setAutoReleaseEnabled(s.autorelease);
        b.setLookahead(static_cast<lim::LimiterLookahead>(s.lookahead));
        b.setMode(static_cast<lim::LimiterMode>(s.mode));
        b.setRouting(static_cast<lim::LimiterRouting>(s.routing));
        // The device has one link attribute but the block has two setters, so both get the same
        // value and the routing does not matter.
        b.setLinkAmount(static_cast<float>(s.link));
        b.setLinkAmountMidSide(static_cast<float>(s.link));
        b.setMaximizerModeEnabled(s.maximize);
        b.setMaximizerThreshold(db(s.threshold));
        b.setMaximizerOutput(db(s.output));
        return through(b, x);
    }
};

TEST_F(limiter_device, has_its_attributes_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.device.limiter~"));
    ASSERT_NE(device, nullptr);
    // Defaults such as double(-0.3f) are floats widened to double, which differ slightly from the
    // double literal -0.3.
    expect_attributes(device, {{"gain", "Gain", 0},
                               {"ceiling", "Ceiling", double(-0.3f)},
                               {"release", "Release", double(0.1f)},
                               {"autorelease", "Autorelease", 1},
                               {"lookahead", "Lookahead mode", 1},
                               {"mode", "Limiter mode", 0},
                               {"routing", "Routing", 0},
                               {"link", "Channel link", 1},
                               {"maximize", "Maximizer", 0},
                               {"threshold", "Maximizer threshold", 0},
                               {"output", "Maximizer output", 0}});
    EXPECT_EQ(inlet_count(device), 3);
    EXPECT_EQ(assist(device, 1, 0), "left channel");
    EXPECT_EQ(assist(device, 1, 1), "right channel");
    EXPECT_EQ(assist(device, 1, 2), "Gain");
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    EXPECT_EQ(refpage_name(device), "kel.device.limiter~");
    // Each row gives a name, the value set and the value read back: gain 30 lands on the limit 24.
    expect_clamps(device, {{"gain", 30, 24},
                           {"gain", -30, -24},
                           {"ceiling", 1, 0},
                           {"ceiling", -40, -24},
                           {"release", 0, double(0.00001f)},
                           {"release", 5, 3},
                           {"link", 2, 1},
                           {"link", -1, 0},
                           {"threshold", 30, 24},
                           {"output", 3, 0},
                           {"output", -30, -24}});
}

// Indices outside an enum are ignored, not clamped like the numbers above: mode 3 leaves 0, where
// clamping would give 2.
TEST_F(limiter_device, bad_values_change_nothing)
{
    t_object *device = object_of(box("kel.device.limiter~ 6"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(object_attr_getfloat(device, gensym("gain")), 6);
    object_attr_setlong(device, gensym("mode"), 3);
    EXPECT_EQ(object_attr_getlong(device, gensym("mode")), 0);
    object_attr_setlong(device, gensym("routing"), 2);
    EXPECT_EQ(object_attr_getlong(device, gensym("routing")), 0);
    // Setting by name first moves the look-ahead off its default 1, so the rejected 7 is seen to
    // keep the current value, not restore the default.
    object_attr_setsym(device, gensym("lookahead"), gensym("6 ms"));
    EXPECT_EQ(object_attr_getlong(device, gensym("lookahead")), 2);
    object_attr_setlong(device, gensym("lookahead"), 7);
    EXPECT_EQ(object_attr_getlong(device, gensym("lookahead")), 2);
    zov_test::console_capture console;
    object_attr_setsym(device, gensym("maximize"), gensym("loud"));
    EXPECT_EQ(object_attr_getlong(device, gensym("maximize")), 0);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "loud: bad number"), texts.end());
}

// Five settings at three rates make fifteen runs. Together they reach modes 0 to 2, look-ahead 0
// to 2 and routing 0 and 1.
TEST_F(limiter_device, sounds_like_the_block_at_each_rate)
{
    settings mid_side;
    mid_side.routing = 1;
    mid_side.link = 0.4;
    settings maximizer;
    maximizer.maximize = true;
    maximizer.threshold = -9;
    maximizer.output = -1;
    settings soft;
    soft.mode = 1;
    soft.gain = 6;
    soft.lookahead = 0;
    settings true_peak;
    true_peak.mode = 2;
    true_peak.ceiling = -6;
    true_peak.lookahead = 2;
    true_peak.autorelease = false;
    true_peak.release = 0.02;
    for (const double rate : {44100.0, 96000.0, 192000.0})
        for (const settings &s : {settings{}, mid_side, maximizer, soft, true_peak}) {
            // 6400 samples outlast the longest look-ahead at the highest rate: 6 ms at 192 kHz is
            // about 1152 samples.
            const auto x = stereo_signal(64 * 100, 1.3);
            const auto out = play(rate, s, x);
            const auto want = expected(rate, s, x);
            for (size_t i = 0; i < x[0].size(); ++i) {
                ASSERT_EQ(out[0][i], want[0][i]) << rate << " mode " << s.mode << " " << i;
                ASSERT_EQ(out[1][i], want[1][i]) << rate << " mode " << s.mode << " " << i;
            }
        }
}

TEST_F(limiter_device, a_ceiling_of_minus_six_decibels_holds_the_output_at_half)
{
    settings s;
    s.ceiling = -6;
    const auto out = play(48000, s, stereo_signal(64 * 100, 1.0));
    EXPECT_NEAR(db(-6), 0.50119f, 1e-5);
    double peak = 0;
    for (const auto &channel : out)
        for (double v : channel)
            peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, double(db(-6)));
    // The lower bound keeps a silent output from passing.
    EXPECT_GT(peak, 0.49);
}

TEST_F(limiter_device, the_gain_inlet_is_clamped_and_converted)
{
    // The input is tiny so that the limiter has nothing to reduce: 24 dB is a factor of about
    // 15.8, taking 0.001 to about 0.016, far below the ceiling of 1.
    const auto x = stereo_signal(64 * 40, 0.001);
    settings low, top;
    low.ceiling = top.ceiling = 0;
    top.gain = 24;
    // A steady 40 at the inlet must act as 24 dB from the first sample on, since the runs are
    // compared whole.
    const auto driven = play(48000, low, x, std::vector<double>(x[0].size(), 40.0));
    const auto set = play(48000, top, x);
    EXPECT_EQ(driven, set);
}

} // namespace
