// The envelope follower, compander and exponential shaper loaded by name:
// their ports, attributes and reference pages, and their output at each
// rate against closed forms.
#include "externals/devices/dynamics/dynamics_fixture.h"

#include "externals/dsp/fast_math.h"

#include "zov/legacy.h"

#include <limits>

namespace {

using zov_test::dynamics_devices;

// Drives three small audio objects through the running engine and compares each output sample with
// a value worked out in the test itself. Most sound tests follow the same path: stop audio, open
// the wanted rate with 64-sample vectors, wire the object, start, render, then compare. The shape
// helper packs that path into one call for objects that can be judged from a single vector, while
// the follower tests spell it out because they need longer runs or a change of rate. The last test
// alters the engine's version number, so it has to put the old one back.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class plain_objects : public dynamics_devices {
protected:
    // One vector of x through the object, after the attributes are set.
    std::vector<double> shape(const std::string &text, const std::vector<std::pair<const char *, double>> &attrs,
                              std::vector<double> x, double rate = 44100)
    {
        // Audio stays off while the rate, the wiring and the attributes are changed, so the first
        // sample rendered already uses the wanted settings.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired(text, 1);
        for (const auto &[name, v] : attrs)
            object_attr_setfloat(object_of(b), gensym(name), v);
        zovaudio_start();
        // Short inputs are filled up with zeros to one full vector, and anything beyond 64 samples
        // would be cut off. The caller therefore reads only the indices it supplied.
        x.resize(64);
        auto y = render(1, {x})[0];
        // Freeing the object here lets one test call shape several times, each with a new object
        // and no state from the call before.
        object_free(b);
        return y;
    }
    void expect_page(const char *name, const std::string &description, const char *tag)
    {
        // The search text includes the opening and closing tags, so the description has to match
        // the whole element and not just part of it.
        const std::string page = reference_page(name);
        EXPECT_NE(page.find("<description>" + description + "</description>"), std::string::npos) << page;
        EXPECT_NE(page.find(std::string("<metadata name='tag'>") + tag + "</metadata>"), std::string::npos);
    }
    void expect_ports(t_object *o, const std::vector<std::string> &inlets, const std::string &outlet)
    {
        // The inlets are counted as well as read, so an extra one fails too. In the assist calls 1
        // selects inlet texts and 2 outlet texts.
        EXPECT_EQ(inlet_count(o), static_cast<long>(inlets.size()));
        for (size_t i = 0; i < inlets.size(); ++i)
            EXPECT_EQ(assist(o, 1, static_cast<long>(i)), inlets[i]);
        EXPECT_EQ(assist(o, 2, 0), outlet);
    }
};

// The closed form for a time t in seconds at fs samples per second. With t = 0.01 and fs = 44100
// the product is 441, which gives 1 - exp(-1/441), about 0.002265.
double one_pole(double t, double fs) { return 1 - std::exp(-1 / (t * fs)); }

TEST_F(plain_objects, the_follower_has_its_ports_times_and_page)
{
    t_object *o = object_of(box("kel.dsp.envfollower~ 0.2 0.05"));
    ASSERT_NE(o, nullptr);
    expect_ports(o, {"(signal) input", "attack", "release"}, "(signal) envelope");
    EXPECT_EQ(object_attr_getfloat(o, gensym("attack")), 0.2);
    EXPECT_EQ(object_attr_getfloat(o, gensym("release")), 0.05);
    // Times are limited when they are set: 0 is raised to 0.001 and 100 is lowered to 10.
    object_attr_setfloat(o, gensym("attack"), 0.0);
    EXPECT_EQ(object_attr_getfloat(o, gensym("attack")), 0.001);
    object_attr_setfloat(o, gensym("release"), 100.0);
    EXPECT_EQ(object_attr_getfloat(o, gensym("release")), 10.0);
    // A float into inlet 1 sets the attack. The 0.7 sent to inlet 0, the signal inlet, must leave
    // it at 0.3.
    send_float(o, 1, 0.3);
    send_float(o, 0, 0.7);
    EXPECT_EQ(object_attr_getfloat(o, gensym("attack")), 0.3);
    EXPECT_EQ(refpage_name(o), "kel.dsp.envfollower~");
    expect_page("kel.dsp.envfollower~", "Envelope follower", "utility");
    t_object *d = object_of(box("kel.dsp.envfollower~"));
    EXPECT_EQ(object_attr_getfloat(d, gensym("attack")), 0.1);
    EXPECT_EQ(object_attr_getfloat(d, gensym("release")), 0.01);
}

TEST_F(plain_objects, the_follower_rises_with_the_attack_and_falls_with_the_release_at_each_rate)
{
    for (double rate : kRates) {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired("kel.dsp.envfollower~ 0.01 0.002", 1);
        // A signal into a time inlet does nothing: those take floats.
        connect(box("zovtest.in~ 2"), 0, b, 1);
        zovaudio_start();
        // The first 20 vectors alternate between 0.5 and -0.5, so the rectified input is a steady
        // 0.5 and the envelope climbs smoothly. The rest is silence for the release, with a NaN
        // placed at sample 1600, in the middle of the fall. The constant 5.0 in junk goes to the
        // attack inlet, where it would upset the timing if it were read.
        std::vector<double> x(64 * 40, 0.0), junk(64 * 40, 5.0);
        for (size_t i = 0; i < 64 * 20; ++i)
            x[i] = i % 2 ? -0.5 : 0.5;
        x[64 * 25] = kNaN;
        const auto y = render(40, {x, junk})[0];
        // The coefficients as the library computes them (checked there
        // against closed forms): the loop itself is compared exactly.
        const double ka = kelmara::dsp::onePoleCoefficient(0.01, rate);
        const double kr = kelmara::dsp::onePoleCoefficient(0.002, rate);
        EXPECT_NEAR(ka, one_pole(0.01, rate), 4e-6);
        double env = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            // A NaN counts as silence. If it entered the recurrence below, every later value of
            // env would be NaN as well.
            const double a = std::isnan(x[i]) ? 0.0 : std::fabs(x[i]);
            // Input above the envelope uses the attack, anything else the release. From env = 0
            // and a = 0.5 at 44100, the first step gives about 0.5 * 0.002265 = 0.00113.
            env += (a - env) * (a > env ? ka : kr);
            ASSERT_NEAR(y[i], env, 1e-12) << rate << " " << i;
            ASSERT_GE(y[i], 0.0);
        }
        object_free(b);
    }
}

TEST_F(plain_objects, the_follower_restarts_at_zero_at_a_new_rate)
{
    zovaudio_stop();
    open(44100, 64);
    t_object *b = wired("kel.dsp.envfollower~", 1);
    zovaudio_start();
    // With the default attack of 0.1 s, 640 samples of ones bring the envelope to about 0.135, so
    // there is clearly a state to lose before the rate changes.
    const std::vector<double> ones(64 * 10, 1.0);
    EXPECT_GT(render(10, {ones})[0].back(), 0.01);
    zovaudio_stop();
    open(48000, 64);
    connect(box("zovtest.in~ 1"), 0, b, 0);
    zovaudio_start();
    // The same object runs on with silent input. A leftover envelope would only have decayed
    // slightly by the first sample, so an exact zero shows that it was cleared.
    const auto y = render(1, {std::vector<double>(64, 0.0)})[0];
    EXPECT_EQ(y[0], 0.0);
}

TEST_F(plain_objects, the_compander_has_its_ports_modes_and_page)
{
    t_object *o = object_of(box("kel.dsp.compander~"));
    ASSERT_NE(o, nullptr);
    expect_ports(o, {"(signal) input"}, "(signal) output");
    EXPECT_EQ(object_attr_getfloat(o, gensym("shape")), 1.0);
    EXPECT_EQ(object_attr_getlong(o, gensym("mode")), 0);
    // The rows build on each other, because each starts from the mode the last one left.
    // "nonsense" expects 1 only because "expand" came before it, which shows that an unknown name
    // changes nothing. Among the numbers, 0.5 gives 1, so it is not cut down to 0, while 3 ends at
    // 1 and -2 at 0.
    const struct {
        bool symbol;
        const char *name;
        double number;
        long mode;
    } rows[] = {{true, "expand", 0, 1}, {true, "nonsense", 0, 1}, {true, "compress", 0, 0},
                {false, "", 0.5, 1},    {false, "", 0, 0},         {false, "", 3, 1},
                {false, "", -2, 0}};
    for (const auto &r : rows) {
        t_atom a;
        if (r.symbol)
            atom_setsym(&a, gensym(r.name));
        else
            atom_setfloat(&a, r.number);
        object_attr_setvalueof(o, gensym("mode"), 1, &a);
        EXPECT_EQ(object_attr_getlong(o, gensym("mode")), r.mode) << r.name << r.number;
    }
    EXPECT_EQ(refpage_name(o), "kel.dsp.compander~");
    expect_page("kel.dsp.compander~", "An ALaw compression/expanding compander.", "utility");
}

TEST_F(plain_objects, the_compander_follows_the_a_law_in_both_directions)
{
    // The expected curve has two parts that meet at 1 / 87.6, about 0.0114. Above it, 0.5 gives (1
    // + ln 43.8) / 5.4728 = 0.8733; below it, 0.01 gives 0.876 / 5.4728 = 0.160.
    const double a = 87.6, lnA = 1 + std::log(a);
    const auto c = shape("kel.dsp.compander~", {}, {0.5, 0.01, -0.5, 0.0, 1.0, 7.0, -3.0, kNaN, -kNaN, 1e-4});
    // Shape 1's curve, to the bit: A, then A b / (1 + ln A) below 1 / A.
    EXPECT_EQ(c[9], static_cast<double>(87.60042572021484f * 1e-4f / 5.4727888107299805f));
    EXPECT_NEAR(c[0], (1 + std::log(a * 0.5)) / lnA, 2e-5);
    EXPECT_NEAR(c[0], 0.8733, 1e-4);
    EXPECT_NEAR(c[1], a * 0.01 / lnA, 2e-5);
    EXPECT_EQ(c[2], -c[0]);
    EXPECT_EQ(c[3], 0.0);
    EXPECT_EQ(c[4], 1.0);
    EXPECT_EQ(c[5], 1.0);
    EXPECT_EQ(c[6], -1.0);
    // A NaN comes out at full scale with its own sign. The language does not fix the sign bit of a
    // quiet NaN, so the test reads it from kNaN, and the negated input must give the opposite
    // sign.
    EXPECT_EQ(std::fabs(c[7]), 1.0);
    EXPECT_EQ(std::signbit(c[7]), std::signbit(kNaN));
    EXPECT_EQ(std::signbit(c[8]), !std::signbit(kNaN));
    // Expanding undoes compressing.
    std::vector<double> x(64);
    // The ramp stays within 0.99 of zero, because samples beyond full scale would be clipped and
    // could not be recovered by expanding.
    for (size_t i = 0; i < 64; ++i)
        x[i] = -0.99 + 1.98 * static_cast<double>(i) / 63;
    const auto compressed = shape("kel.dsp.compander~", {}, x, 48000);
    const auto back = shape("kel.dsp.compander~ @mode expand", {}, compressed, 48000);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(back[i], x[i], 1e-4 + 1e-4 * std::fabs(x[i])) << i;
}

TEST_F(plain_objects, the_compander_at_shape_0_passes_magnitudes_below_1_and_clips)
{
    for (const char *mode : {"compress", "expand"}) {
        const std::vector<double> x{0.3, -0.71, 0.999, 1.5, -2.0, 1e-9};
        const auto y = shape(std::string("kel.dsp.compander~ @mode ") + mode, {{"shape", 0.0}}, x);
        // At shape 0 both modes must act alike: 0.3 passes, 1.5 becomes 1 and -2 becomes -1. The
        // tolerance scales with the input, so the sample of 1e-9 may be off by only 2e-16 and
        // still has to survive as a value of its own.
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(y[i], std::clamp(static_cast<double>(static_cast<float>(x[i])), -1.0, 1.0),
                        2e-7 * std::fabs(x[i]))
                << mode << " " << x[i];
    }
}

TEST_F(plain_objects, the_shaper_has_its_ports_amount_and_page)
{
    t_object *o = object_of(box("kel.dsp.expshaper~ 0.25"));
    ASSERT_NE(o, nullptr);
    expect_ports(o, {"(signal) input", "(number) input"}, "(signal) shaped output");
    EXPECT_EQ(object_attr_getfloat(o, gensym("amount")), 0.25);
    // The amount is limited to 1, and the float sent to the signal inlet afterwards must not
    // change it.
    send_float(o, 1, 3.0);
    EXPECT_EQ(object_attr_getfloat(o, gensym("amount")), 1.0);
    send_float(o, 0, 0.1);
    EXPECT_EQ(object_attr_getfloat(o, gensym("amount")), 1.0);
    EXPECT_EQ(refpage_name(o), "kel.dsp.expshaper~");
    expect_page("kel.dsp.expshaper~",
                "Exponential shaper. Shapes a normalized value to give a variable exponential/logarithmic bend. The "
                "amount parameter scales the bending from exponential to linear to logarithmic.",
                "utility");
    EXPECT_NE(reference_page("kel.dsp.expshaper~").find("Set amount of shaping"), std::string::npos);
}

TEST_F(plain_objects, the_shaper_bends_between_fixed_ends)
{
    const std::vector<double> x{0.5, 0.0, 1.0, -0.3, 1.7, kNaN, 0.25};
    const struct {
        double amount;
    } rows[] = {{1}, {-1}, {0.4}, {0}, {0.0001}, {-0.0001}};
    for (const auto &r : rows) {
        const auto y = shape("kel.dsp.expshaper~", {{"amount", r.amount}}, x, 48000);
        // The curve is (e^(k u) - 1) / (e^k - 1). Where k is within 0.001 of zero the expected
        // output is the input itself, which also avoids dividing zero by zero. An amount of 0.0001
        // gives k = -0.00075 and so counts as linear.
        double k = -7.5 * r.amount;
        if (std::fabs(k) <= 0.001)
            k = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            // Inputs are limited to 0 through 1 before shaping, so -0.3 acts as 0 and 1.7 as 1. A
            // NaN acts as 1.
            const double u = std::isnan(x[i]) ? 1.0 : std::clamp(x[i], 0.0, 1.0);
            const double want = k == 0 ? u : std::expm1(k * u) / std::expm1(k);
            // The linear case must match exactly. The curved case is allowed more error as the
            // divisor e^k - 1 gets smaller: for amount 0.4, k is -3 and the limit is about 8.2e-6.
            if (k == 0)
                EXPECT_EQ(y[i], want) << r.amount << " " << x[i];
            else
                EXPECT_NEAR(y[i], want, 4e-6 * (1 + std::fabs(1 / std::expm1(k)))) << r.amount << " " << x[i];
        }
        EXPECT_EQ(y[1], 0.0);
        EXPECT_EQ(y[3], 0.0);
        EXPECT_EQ(y[4], y[2]);
    }
    // Opposite amounts mirror the curve about its centre, so the two midpoints add up to 1: 0.977
    // and 0.023.
    EXPECT_NEAR(shape("kel.dsp.expshaper~", {{"amount", 1.0}}, {0.5})[0], 0.977, 1e-3);
    EXPECT_NEAR(shape("kel.dsp.expshaper~", {{"amount", -1.0}}, {0.5})[0], 0.023, 1e-3);
}

} // namespace

namespace {

TEST_F(plain_objects, every_dynamics_object_refuses_engines_older_than_9)
{
    // The version applies to the whole engine and is put back at the end. The loop uses only
    // EXPECT checks, so a failed one does not skip that step.
    const long ours = zovversion();
    for (const char *name : {"kel.device.compressor~", "kel.dsp.transientdesign~", "kel.dsp.envfollower~",
                             "kel.dsp.compander~", "kel.dsp.expshaper~"}) {
        // These are the last refused version and the first accepted one. The console capture is
        // created anew for each try, so a refusal has to print its own message, and exactly one.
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
