// The ADSR envelope object loaded by name: ports, attributes, arguments and
// lists; number and signal triggers, velocity, the active signal and the
// "mute" messages; signals into attribute inlets; DSP set-ups at the same
// and at a new rate. References are computed here from segment lengths.
#include "externals/devices/modulators/modulators_fixture.h"

#include <cmath>
#include <limits>

namespace {

using zov_test::modulator_objects;
using zov_test::port_ob;

constexpr const char *kName = "dova.adsr~";
constexpr double kMax = std::numeric_limits<double>::max();

class adsr_object : public modulator_objects {
protected:
    t_object *wired(const std::string &args = "") { return wired_to_outputs(std::string(kName) + args); }
    void signal_into(t_object *b, long channel, long inlet)
    {
        connect(box("zovtest.in~ " + std::to_string(channel)), 0, b, inlet);
    }
};

TEST_F(adsr_object, has_its_ports_attributes_and_arguments)
{
    t_object *o = object_of(box(kName));
    ASSERT_NE(o, nullptr);
    const char *inlets[] = {"(signal/number) trigger",      "(signal/number) attack time", "(signal/number) decay time",
                            "(signal/number) sustain",      "(signal/number) release time", "(signal/number) initial",
                            "(signal/number) peak",         "(signal/number) final",        "(number) attack slope",
                            "(number) decay slope",         "(number) release slope"};
    ASSERT_EQ(inlet_count(o), 11);
    for (long i = 0; i < 11; ++i)
        EXPECT_EQ(assist(o, 1, i), inlets[i]);
    ASSERT_EQ(outlet_count(o), 3);
    EXPECT_EQ(assist(o, 2, 0), "(signal) envelope");
    EXPECT_EQ(assist(o, 2, 1), "(signal) envelope active");
    EXPECT_EQ(assist(o, 2, 2), "(message) mute outlet");

    struct Row {
        const char *name, *label;
        double value;
        const char *category;
    } rows[] = {
        {"loop_mode", "Loop Mode", 0, "(none)"},         {"initial", "Initial Value", 0, "(none)"},
        {"peak", "Peak Value", 1, "(none)"},             {"sustain", "Sustain Level", 1, "(none)"},
        {"final", "Final Value", 0, "(none)"},           {"attack_time", "Attack Time", 0, "Duration"},
        {"attack_slope", "Attack Slope", 0, "Duration"}, {"decay_time", "Decay Time", 600, "Duration"},
        {"decay_slope", "Decay Slope", 0, "Duration"},   {"release_time", "Release Time", 50, "Duration"},
        {"release_slope", "Release Slope", 0, "Duration"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(get(o, r.name), r.value) << r.name;
        EXPECT_EQ(label_of(o, r.name), r.label) << r.name;
        EXPECT_EQ(category_of(o, r.name), r.category) << r.name;
    }

    // Out of range: levels 0 to 1, slopes -1 to 1, times 0 up to the largest double.
    struct Clamp {
        const char *name;
        double set, got;
    } clamps[] = {
        {"initial", -0.5, 0},        {"peak", 1.5, 1},           {"sustain", 2, 1},
        {"final", -1, 0},            {"attack_slope", -3, -1},   {"decay_slope", 1.5, 1},
        {"release_slope", 0.25, 0.25}, {"attack_time", -10, 0},  {"decay_time", 1e300, 1e300},
        {"release_time", -kMax, 0},  {"loop_mode", 3, 2},        {"loop_mode", -4, 0},
        {"loop_mode", 1e12, 2},
    };
    for (const Clamp &c : clamps) {
        set(o, c.name, c.set);
        EXPECT_EQ(get(o, c.name), c.got) << c.name << " " << c.set;
    }
    t_atom name;
    atom_setsym(&name, gensym("trigger"));
    object_attr_setvalueof(o, gensym("loop_mode"), 1, &name);
    EXPECT_EQ(get(o, "loop_mode"), 1);

    const std::string page = read_file(*folder / (std::string("docs/") + kName + ".zovref.xml"));
    for (const char *text : {"Set all ADSR values simultaneously.", "Set value of an attribute.",
                             "(optional) Attack time in ms.", "(optional) Decay time in ms.",
                             "(optional) Sustain value.", "(optional) Release time in ms."})
        EXPECT_NE(page.find(text), std::string::npos) << text;

    t_object *args = object_of(box(std::string(kName) + " 10 200 0.5 300 7"));
    EXPECT_EQ(get(args, "attack_time"), 10);
    EXPECT_EQ(get(args, "decay_time"), 200);
    EXPECT_EQ(get(args, "sustain"), 0.5);
    EXPECT_EQ(get(args, "release_time"), 300);
    EXPECT_EQ(get(args, "initial"), 0);
}

TEST_F(adsr_object, a_list_sets_up_to_ten_values_in_order_and_numbers_set_the_bound_attributes)
{
    t_object *o = object_of(box(kName));
    send_list(o, 0, {10, 200, 0.5, 300});
    EXPECT_EQ(get(o, "attack_time"), 10);
    EXPECT_EQ(get(o, "decay_time"), 200);
    EXPECT_EQ(get(o, "sustain"), 0.5);
    EXPECT_EQ(get(o, "release_time"), 300);
    EXPECT_EQ(get(o, "initial"), 0);
    EXPECT_EQ(get(o, "peak"), 1);

    send_list(o, 4, {1, 2, 0.25, 3, 0.1, 0.9, 0.2, -0.5, 0.5, 2, 99, 98});
    const char *order[] = {"attack_time", "decay_time", "sustain", "release_time", "initial",
                           "peak",        "final",      "attack_slope", "decay_slope", "release_slope"};
    const double values[] = {1, 2, 0.25, 3, 0.1, 0.9, 0.2, -0.5, 0.5, 1};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(get(o, order[i]), values[i]) << order[i];
    EXPECT_EQ(get(o, "loop_mode"), 0);

    // Inlets 1 to 10 address their attributes, clamped.
    const char *bound[] = {"attack_time", "decay_time", "sustain", "release_time", "initial",
                           "peak",        "final",      "attack_slope", "decay_slope", "release_slope"};
    for (long i = 1; i <= 10; ++i) {
        send_float(o, i, -7.0);
        EXPECT_EQ(get(o, bound[i - 1]), i >= 8 ? -1.0 : 0.0) << bound[i - 1];
    }
}

TEST_F(adsr_object, with_the_defaults_jumps_to_the_peak_holds_and_releases_in_fifty_ms)
{
    t_object *b = wired();
    t_object *o = object_of(b);
    zovaudio_start();
    EXPECT_EQ(render(2)[0], std::vector<double>(128, 0.0));
    send_float(o, 0, 1.0);
    auto out = render(40);
    for (size_t i = 0; i < out[0].size(); ++i) {
        ASSERT_EQ(out[0][i], 1.0) << i;
        ASSERT_EQ(out[1][i], 1.0) << i;
    }
    send_float(o, 0, 0.0);
    out = render(40);
    // 2400 samples: the first step at once, End entered on the 2399th.
    for (size_t k = 1; k <= 2560; ++k) {
        const double expected = k < 2400 ? 1.0 - static_cast<double>(k) / 2400 : 0.0;
        ASSERT_NEAR(out[0][k - 1], expected, 1e-12) << k;
        ASSERT_EQ(out[1][k - 1], k < 2399 ? 1.0 : 0.0) << k;
    }
    EXPECT_EQ(out[0][2399], 0.0);
}

TEST_F(adsr_object, scales_by_the_trigger_through_the_release_and_inverts_for_a_negative_one)
{
    t_object *b = wired(" 0 0 0.5 1");
    t_object *o = object_of(b);
    zovaudio_start();
    // No attack and no decay: the sustain level at once, times the trigger.
    send_float(o, 0, 0.5);
    auto out = render(1);
    EXPECT_EQ(out[0][0], 0.25);
    EXPECT_EQ(out[0][63], 0.25);
    send_float(o, 0, 0.0);
    out = render(1);
    // 1 ms at 48 kHz: 48 samples from 0.5 down, still scaled by 0.5.
    for (size_t k = 1; k <= 64; ++k)
        ASSERT_NEAR(out[0][k - 1], k < 48 ? 0.25 * (1 - static_cast<double>(k) / 48) : 0.0, 1e-12) << k;
    send_float(o, 0, -0.8);
    out = render(1);
    EXPECT_EQ(out[0][0], -0.4);
    EXPECT_EQ(out[0][10], -0.4);
    EXPECT_EQ(out[1][10], 1.0);
}

TEST_F(adsr_object, says_mute_0_at_a_number_trigger_at_once_and_mute_1_after_the_audio_sees_the_end)
{
    t_object *b = wired(" 0 0 1 1");
    t_object *o = object_of(b);
    port_ob *r = recorder_on(o, 2);
    // Audio off: the running state is reported from the number alone.
    send_float(o, 0, 1.0);
    EXPECT_EQ(sent(), (std::vector<std::string>{"r mute 0"}));
    send_float(o, 0, 0.0);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    zovaudio_start();
    render(1);
    EXPECT_EQ(sent(), (std::vector<std::string>{"r mute 1"}));
    // Several changes between two runs of the queue: the latest state.
    send_float(o, 0, 1.0);
    render(1);
    send_float(o, 0, 0.0);
    render(1);
    EXPECT_EQ(sent(), (std::vector<std::string>{"r mute 1"}));
    // Unhooked first: the patcher frees the object, whose outlet would
    // look at the recorder while it lets go of its connections.
    outlet_rm(outlet_nth(o, 2), r);
    object_free(r);
}

TEST_F(adsr_object, a_trigger_signal_counts_each_ordered_change_once)
{
    t_object *b = wired(" 1 0 1 1");
    signal_into(b, 1, 0);
    zovaudio_start();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> gate(640, 0.0);
    for (size_t i = 10; i < 200; ++i)
        gate[i] = 1.0; // held: one gate-on
    for (size_t i = 200; i < 300; ++i)
        gate[i] = 0.5; // a new velocity
    for (size_t i = 300; i < 400; ++i)
        gate[i] = nan; // unordered: no change
    // then 0: the release
    const auto out = render(10, {gate});
    for (size_t i = 0; i < 640; ++i) {
        double expected = 0;
        if (i >= 10 && i < 58)
            expected = static_cast<double>(i - 10) / 48;
        else if (i >= 58 && i < 200)
            expected = 1;
        else if (i >= 200 && i < 400)
            expected = 0.5;
        else if (i >= 400)
            expected = i - 400 < 47 ? 0.5 * (1 - static_cast<double>(i - 400 + 1) / 48) : 0.0;
        ASSERT_NEAR(out[0][i], expected, 1e-12) << i;
    }
}

TEST_F(adsr_object, loop_mode_3_cycles_attack_and_decay_while_the_attribute_reads_2)
{
    for (const long mode : {3L, 2L}) {
        SCOPED_TRACE(mode);
        t_object *b = wired(" 1 1 0.5 1");
        t_object *o = object_of(b);
        set(o, "loop_mode", static_cast<double>(mode));
        EXPECT_EQ(get(o, "loop_mode"), 2);
        zovaudio_start();
        send_float(o, 0, 1.0);
        const auto out = render(6)[0];
        // Attack-decay loop: 48 samples up from 0, 48 down to 0.5, again.
        // Loop: an automatic release of 48 samples comes between.
        const size_t period = mode == 3 ? 96 : 144;
        for (size_t i = 0; i < out.size(); ++i) {
            const size_t p = i % period;
            const double expected = p < 48 ? static_cast<double>(p) / 48
                                    : p < 96 ? 1 - 0.5 * static_cast<double>(p - 48) / 48
                                             : 0.5 - 0.5 * static_cast<double>(p - 96) / 48;
            ASSERT_NEAR(out[i], expected, 1e-12) << i;
        }
        zovaudio_stop();
        object_free(b);
    }
}

TEST_F(adsr_object, a_signal_into_an_attribute_inlet_sets_it_before_every_sample)
{
    t_object *b = wired(" 0 0 0.5 1");
    t_object *o = object_of(b);
    signal_into(b, 2, 3); // sustain
    zovaudio_start();
    send_float(o, 0, 1.0);
    std::vector<double> s(128);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 1.4 * std::sin(0.05 * static_cast<double>(i)) + 0.1;
    const auto out = render(2, {{}, s})[0];
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(out[i], std::fmin(1.0, std::fmax(0.0, static_cast<double>(static_cast<float>(s[i]))))) << i;
    EXPECT_EQ(get(o, "sustain"), std::fmin(1.0, std::fmax(0.0, static_cast<double>(static_cast<float>(s[127])))));
}

TEST_F(adsr_object, keeps_its_state_at_the_same_rate_and_rests_at_a_new_one)
{
    t_object *b = wired(" 0 0 1 100");
    t_object *o = object_of(b);
    port_ob *r = recorder_on(o, 2);
    zovaudio_start();
    send_float(o, 0, 1.0);
    render(1);
    send_float(o, 0, 0.0);
    auto out = render(10);
    // 4800 samples of release; the 640th leaves 1 - 640/4800.
    EXPECT_NEAR(out[0][639], 1 - 640.0 / 4800, 1e-12);
    sent();
    zovaudio_stop();
    zovaudio_start();
    out = render(1);
    EXPECT_NEAR(out[0][0], 1 - 641.0 / 4800, 1e-12);

    // A new rate: a new envelope at rest with the attributes applied again.
    set(o, "loop_mode", 3);
    zovaudio_stop();
    open(96000, 64);
    zovaudio_start();
    out = render(1);
    EXPECT_EQ(out[0], std::vector<double>(64, 0.0));
    EXPECT_EQ(out[1], std::vector<double>(64, 0.0));
    EXPECT_EQ(sent(), (std::vector<std::string>{"r mute 1"}));
    EXPECT_EQ(get(o, "loop_mode"), 2);
    // 100 ms at 96 kHz now, in loop mode 2 (the attribute's value): no sustain.
    send_float(o, 0, 1.0);
    out = render(1);
    EXPECT_EQ(out[0][0], 1.0);
    EXPECT_NEAR(out[0][10], 1 - 10.0 / 9600, 1e-12);
    // Unhooked first: the patcher frees the object, whose outlet would
    // look at the recorder while it lets go of its connections.
    outlet_rm(outlet_nth(o, 2), r);
    object_free(r);
}

} // namespace
