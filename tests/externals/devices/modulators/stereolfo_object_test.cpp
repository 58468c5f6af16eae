// The stereo LFO object loaded by name: ports, attributes, arguments and
// reference page; its shapes at the phases it accumulates, the stereo
// offset, spin, clamping and out-of-range shapes; "reset" and DSP set-ups
// at the same and at a new rate.
#include "externals/devices/modulators/modulators_fixture.h"

#include <cmath>
#include <functional>

namespace {

using zov_test::modulator_objects;

constexpr const char *kName = "kel.dsp.stereolfo~";
constexpr double kPi = 3.141592653589793;

double tri(double x) { return 1 - std::fabs(2 - std::fabs(4 * x - 3)); }
double frac(double x) { return x - std::floor(x); }

class stereolfo_object : public modulator_objects {
protected:
    t_object *wired(const std::string &args = "") { return wired_to_outputs(std::string(kName) + args); }
    // The shape at the left and right phases, accumulated from start as the
    // block does: one addition and one wrap a sample.
    static void expect_shape(const std::vector<std::vector<double>> &out, double left, double right, double step,
                             const std::function<double(double)> &at, double rightStep = -1)
    {
        if (rightStep < 0)
            rightStep = step;
        for (size_t i = 0; i < out[0].size(); ++i) {
            ASSERT_NEAR(out[0][i], at(frac(left)), 2e-6) << i;
            ASSERT_NEAR(out[1][i], at(frac(right)), 2e-6) << i;
            left += step;
            right += rightStep;
            left = left >= 1 ? left - 1 : left;
            right = right >= 1 ? right - 1 : right;
        }
    }
};

TEST_F(stereolfo_object, has_its_ports_attributes_arguments_and_reference_page)
{
    t_object *o = object_of(box(kName));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(inlet_count(o), 2);
    EXPECT_EQ(assist(o, 1, 0), "(number) frequency");
    EXPECT_EQ(assist(o, 1, 1), "(number) phase");
    ASSERT_EQ(outlet_count(o), 2);
    EXPECT_EQ(assist(o, 2, 0), "(signal) L output");
    EXPECT_EQ(assist(o, 2, 1), "(signal) R output");

    struct Row {
        const char *name, *label;
        double value;
        const char *description;
    } rows[] = {
        {"waveform", "Waveform", 0, "Sets the shape of the LFO."},
        {"frequency", "Frequency", 0, "Sets the frequency of the LFO (in Hz)."},
        {"phase", "Phase", 0, "Sets the normalized phase."},
        {"stereophase", "Stereo phase offset", 0, "Sets the phase offset for the right channel LFO (in degrees)."},
        {"duty", "Duty cycle", 0,
         "Sets the warping of the LFO waveform. Values between -1 and 0 stretch the start of the waveform and "
         "compress the end. Values between 0 and 1 compress the start and compress the end."},
        {"enablespin", "Enable spin", 0,
         "When spin is on, stereo phase offset is disabled. Spin allows changing the relative frequencies of the left "
         "and right channels by a given spin factor."},
        {"spin", "Spin", 0,
         "Sets the factor by which the right channel LFO will be faster than the left.For example, if spin is 0.5, "
         "the right frequency is 1.5 * left frequency."},
    };
    EXPECT_EQ(refpage_name(o), kName);
    const std::string page = read_file(*folder / (std::string("docs/") + kName + ".zovref.xml"));
    EXPECT_NE(page.find("<description>A stereo low-frequency oscillator.</description>"), std::string::npos) << page;
    EXPECT_NE(page.find("<metadata name='tag'>utility</metadata>"), std::string::npos);
    EXPECT_NE(page.find("Reset the LFO phase."), std::string::npos);
    EXPECT_NE(page.find("Set value of an attribute."), std::string::npos);
    EXPECT_NE(page.find("(optional) Frequency in Hz."), std::string::npos);
    EXPECT_NE(page.find("(optional) Normalized phase offset."), std::string::npos);
    for (const Row &r : rows) {
        EXPECT_EQ(get(o, r.name), r.value) << r.name;
        EXPECT_EQ(label_of(o, r.name), r.label) << r.name;
        EXPECT_NE(page.find(r.description), std::string::npos) << r.name;
    }

    struct Clamp {
        const char *name;
        double set, got;
    } clamps[] = {
        {"frequency", 30000, 20500}, {"frequency", -5, 0},   {"phase", 1.5, 1},       {"phase", -1, 0},
        {"stereophase", 400, 360},   {"stereophase", -1, 0}, {"duty", -2, -1},        {"duty", 3, 1},
        {"spin", 1e9, 20500},        {"spin", -1, 0},        {"waveform", 12, 9},     {"waveform", -3, 0},
    };
    for (const Clamp &c : clamps) {
        set(o, c.name, c.set);
        EXPECT_EQ(get(o, c.name), c.got) << c.name << " " << c.set;
    }
    // Floats at the two inlets set frequency and phase, clamped.
    send_float(o, 0, 30000);
    EXPECT_EQ(get(o, "frequency"), 20500);
    send_float(o, 0, -5);
    EXPECT_EQ(get(o, "frequency"), 0);
    send_float(o, 1, 0.75);
    EXPECT_EQ(get(o, "phase"), 0.75);

    t_object *args = object_of(box(std::string(kName) + " 2 0.25 9"));
    EXPECT_EQ(get(args, "frequency"), 2);
    EXPECT_EQ(get(args, "phase"), 0.25);
}

TEST_F(stereolfo_object, a_box_without_arguments_holds_its_shape_at_phase_zero)
{
    struct Case {
        double waveform;
        double value;
    } cases[] = {{0, 0}, {1, 0}, {7, 1}, {5, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.waveform);
        t_object *b = wired();
        set(object_of(b), "waveform", c.waveform);
        zovaudio_start();
        const auto out = render(4);
        for (size_t i = 0; i < out[0].size(); ++i) {
            ASSERT_EQ(out[0][i], c.value) << i;
            ASSERT_EQ(out[1][i], c.value) << i;
        }
        zovaudio_stop();
        object_free(b);
    }
    // The analog triangle settles towards +1; the random shapes hold one draw.
    t_object *b = wired();
    t_object *o = object_of(b);
    set(o, "waveform", 2);
    zovaudio_start();
    const auto analog = render(20)[0];
    // About 1.309e-5 a sample at 48 kHz: the fast exponential's coefficient
    // is within 2e-4 of the exact one.
    const double c = 1 - std::exp(-1 / (48000 * 1.5915494309189535));
    for (size_t i = 0; i < analog.size(); ++i) {
        const double expected = 1 - std::pow(1 - c, static_cast<double>(i + 1));
        ASSERT_NEAR(analog[i], expected, 2e-4 * expected) << i;
    }
    for (double waveform : {8.0, 9.0}) {
        set(o, "waveform", waveform);
        send_message(o, "reset");
        const auto held = render(4);
        for (size_t i = 0; i < held[0].size(); ++i) {
            ASSERT_NEAR(held[0][i], held[0][0], 1e-15) << waveform << " " << i;
            ASSERT_NEAR(held[1][i], held[1][0], 1e-15) << waveform << " " << i;
        }
        EXPECT_GE(held[0][0], -1.0);
        EXPECT_LT(held[0][0], 1.0);
    }
}

TEST_F(stereolfo_object, runs_at_its_arguments_with_the_right_channel_ahead_by_the_stereo_phase)
{
    t_object *b = wired(" 2 0.25");
    t_object *o = object_of(b);
    // Signals into the inlets are ignored: they take numbers.
    connect(box("zovtest.in~ 1"), 0, b, 0);
    connect(box("zovtest.in~ 2"), 0, b, 1);
    zovaudio_start();
    auto out = render(20, {std::vector<double>(1280, 7.0), std::vector<double>(1280, 0.6)});
    expect_shape(out, 0.25, 0.25, 2.0 / 48000, [](double w) { return std::sin(2 * kPi * w); });

    // A quarter cycle ahead: the right phase is derived again from the left.
    set(o, "stereophase", 90);
    set(o, "waveform", 1);
    out = render(20);
    double left = 0.25;
    for (int i = 0; i < 1280; ++i) {
        left += 2.0 / 48000;
        left = left >= 1 ? left - 1 : left;
    }
    double right = left + 0.25;
    right = right >= 1 ? right - 1 : right;
    expect_shape(out, left, right, 2.0 / 48000, tri);

    // Spin at 0.5: the right channel 1.5 times as fast from where it stood.
    for (int i = 0; i < 1280; ++i) {
        left += 2.0 / 48000;
        left = left >= 1 ? left - 1 : left;
        right += 2.0 / 48000;
        right = right >= 1 ? right - 1 : right;
    }
    set(o, "spin", 0.5);
    set(o, "enablespin", 1);
    out = render(20);
    // Spin on with a factor in place: the phases go on where they stood.
    expect_shape(out, left, right, 2.0 / 48000, tri, 3.0 / 48000);
}

TEST_F(stereolfo_object, a_shape_outside_the_list_is_silent_and_names_select_shapes)
{
    t_object *b = wired(" 5");
    t_object *o = object_of(b);
    set(o, "waveform", 12);
    EXPECT_EQ(get(o, "waveform"), 9);
    zovaudio_start();
    auto out = render(4);
    for (size_t i = 0; i < out[0].size(); ++i) {
        ASSERT_EQ(out[0][i], 0.0) << i;
        ASSERT_EQ(out[1][i], 0.0) << i;
    }
    t_atom name;
    atom_setsym(&name, gensym("Square"));
    object_attr_setvalueof(o, gensym("waveform"), 1, &name);
    EXPECT_EQ(get(o, "waveform"), 7);
    out = render(1);
    EXPECT_EQ(out[0][0], 1.0);
}

TEST_F(stereolfo_object, reset_and_a_new_rate_restart_the_phases_an_unchanged_rate_keeps_them)
{
    t_object *b = wired(" 3 0.5");
    t_object *o = object_of(b);
    set(o, "waveform", 5);
    zovaudio_start();
    render(10);
    zovaudio_stop();
    zovaudio_start();
    // Same rate: 640 samples on from 0.5.
    auto out = render(2);
    double phase = 0.5;
    for (int i = 0; i < 640; ++i) {
        phase += 3.0 / 48000;
        phase = phase >= 1 ? phase - 1 : phase;
    }
    const auto saw = [](double w) { return w < 0.5 ? 2 * w : 2 * (w - 1); };
    expect_shape(out, phase, phase, 3.0 / 48000, saw);

    send_message(o, "reset");
    out = render(2);
    expect_shape(out, 0, 0, 3.0 / 48000, saw);

    // A new rate: a new block, the settings again, then a reset; the
    // phase attribute keeps its value.
    zovaudio_stop();
    open(96000, 64);
    zovaudio_start();
    out = render(4);
    expect_shape(out, 0, 0, 3.0 / 96000, saw);
    EXPECT_EQ(get(o, "phase"), 0.5);
    EXPECT_EQ(get(o, "waveform"), 5);
}

} // namespace
