// The modal resonator object loaded by name: ports, attributes, arguments
// and reference page; the frequency range at the attribute and at the signal inlet, the type switch and
// "reset", at 44.1 and 48 kHz.
#include "externals/devices/modulators/modulators_fixture.h"

#include "support/console_capture.h"

#include <cmath>

namespace {

using zov_test::modulator_objects;

// Loads the resonator by name, checks its ports, attributes and reference page, and then listens
// to it through rendered audio. excited() wires a box to the outputs with an input at its
// excitation inlet, impulse() supplies the signal for it, and energy() reduces the result to one
// number that tells ringing from silence. The sound tests set attributes or send messages between
// calls to render(), so each check depends on the state that the earlier renders left behind.
constexpr const char *kName = "kel.dsp.modalresonator~";

class modalresonator_object : public modulator_objects {
protected:
    // An impulse into the excitation inlet, the output at outlet 0.
    t_object *excited(const std::string &args = "")
    {
        t_object *b = wired_to_outputs(std::string(kName) + args);
        connect(box("zovtest.in~ 1"), 0, b, 0);
        return b;
    }
    // Needs n of at least 1, since the first sample is written without a check.
    static std::vector<double> impulse(size_t n)
    {
        std::vector<double> x(n);
        x[0] = 1;
        return x;
    }
    // Squares cannot cancel, so a result of zero means silence, whatever the signs of the samples.
    static double energy(const std::vector<double> &x)
    {
        double e = 0;
        for (double v : x)
            e += v * v;
        return e;
    }
};

TEST_F(modalresonator_object, has_its_ports_attributes_arguments_and_reference_page)
{
    // Capturing starts before the box is made, so messages printed while it loads are caught too.
    zov_test::console_capture console;
    t_object *o = object_of(box(kName));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(console.texts().empty());
    ASSERT_EQ(inlet_count(o), 3);
    EXPECT_EQ(assist(o, 1, 0), "mono channel");
    EXPECT_EQ(assist(o, 1, 1), "Frequency");
    EXPECT_EQ(assist(o, 1, 2), "Decay");
    ASSERT_EQ(outlet_count(o), 1);
    EXPECT_EQ(refpage_name(o), kName);

    // The damping default is 0.7 stored as a float and widened to double, hence its long literal.
    const struct {
        const char *name, *label, *description;
        double value;
    } rows[] = {
        {"frequency", "Frequency", "Sets the resonator frequency.", 0},
        {"decay", "Decay", "Sets the resonator decay amount.", 0},
        {"ratio", "Ratio", "Sets the plate resonator ratio amount.", 0},
        {"damping", "Damping", "Sets the membrane resonator damping amount.", 0.699999988079071},
    };
    const std::string page = read_file(*folder / (std::string("docs/") + kName + ".zovref.xml"));
    for (const auto &r : rows) {
        EXPECT_EQ(get(o, r.name), r.value) << r.name; // frequency's default lies outside its range
        EXPECT_EQ(label_of(o, r.name), r.label) << r.name;
        EXPECT_NE(page.find(r.description), std::string::npos) << r.name;
    }
    EXPECT_EQ(object_attr_getlong(o, gensym("resonator_type")), 0);
    EXPECT_EQ(label_of(o, "resonator_type"), "Resonator type");
    EXPECT_NE(page.find("<description>A resonator using a modal filter bank.</description>"), std::string::npos);
    EXPECT_NE(page.find("<metadata name='tag'>effect</metadata>"), std::string::npos);
    // The search for the description starts at the reset method, so the same text earlier in the
    // page does not count.
    const auto reset = page.find("<method name='reset'>");
    ASSERT_NE(reset, std::string::npos);
    EXPECT_NE(page.find("<description>Reset</description>", reset), std::string::npos);

    set(o, "frequency", 10);
    // Values set from outside are clamped to 20 up to 20480, although the default 0 lies below
    // that range.
    EXPECT_EQ(get(o, "frequency"), 20);
    set(o, "frequency", 30000);
    EXPECT_EQ(get(o, "frequency"), 20480);
    t_object *args = object_of(box(std::string(kName) + " 220 0.5"));
    EXPECT_EQ(get(args, "frequency"), 220);
    EXPECT_EQ(get(args, "decay"), 0.5);
}

TEST_F(modalresonator_object, silent_until_a_frequency_then_rings_switches_and_resets)
{
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        zovaudio_stop();
        open(rate, 64);
        t_object *b = excited();
        t_object *o = object_of(b);
        zovaudio_start();
        // No frequency yet: the default 0 reaches the new block as it is.
        EXPECT_EQ(get(o, "frequency"), 0);
        // 20 blocks of 64 samples take exactly the 1280 samples of the impulse signal.
        EXPECT_EQ(energy(render(20, {impulse(1280)})[0]), 0.0);
        set(o, "frequency", 300);
        set(o, "decay", 0.8);
        // Two blocks let the new frequency and decay reach the coefficients before the next
        // impulse arrives.
        render(2);
        auto out = render(20, {impulse(1280)});
        const double plate = energy(out[0]);
        EXPECT_GT(plate, 0.0);
        // The membrane has rung on the same input all along.
        set(o, "resonator_type", 1);
        // No impulse is given here, so the energy comes from ringing that began before the switch.
        out = render(2);
        EXPECT_GT(energy(out[0]), 0.0);

        send_message(o, "reset");
        out = render(4);
        // Exact zero is required from the first sample after the reset; a fading tail would fail.
        EXPECT_EQ(energy(out[0]), 0.0);
        object_free(b);
    }
}

TEST_F(modalresonator_object, a_frequency_signal_is_held_to_the_range)
{
    // Both boxes excited alike; one driven by 30000 at inlet 1, one set to 20480.
    t_object *driven = excited(" @decay 0.5");
    // The frequency comes from the signal alone here, as the box text sets only the decay.
    connect(box("zovtest.in~ 2"), 0, driven, 1);
    zovaudio_start();
    std::vector<double> high(1280, 30000.0);
    const auto a = render(20, {impulse(1280), high});
    // Freed before the second box is made, so that the second render holds that box's sound alone.
    object_free(driven);

    t_object *set_box = excited(" 20480 0.5");
    // Audio is started again for the changed set of boxes.
    zovaudio_start();
    const auto b = render(20, {impulse(1280)});
    // Equal lengths are required first, because the loop indexes both results by the size of one.
    ASSERT_EQ(a[0].size(), b[0].size());
    for (size_t i = 0; i < a[0].size(); ++i)
        ASSERT_NEAR(a[0][i], b[0][i], 1e-9) << i;
    object_free(set_box);
}

} // namespace
