// The fuzz, distortion and overdrive devices as bundles loaded by name:
// their parameters, ports and reference pages, and their sound rendered
// offline against the pedal block run in-process, through ramps, signal
// inlets, a new mid frequency and a reset.
#include "externals/devices/distortion_fixture.h"

#include "externals/devices/pedal/blocks/devices/pedal/pedal.h"

namespace {

using kelmara::blocks::pedal::Pedal;
using zov_test::distortion_devices;
using zov_test::read_file;

// type is the value that Pedal::setType takes for the same circuit. The rendering test compares
// neighbours in this order.
const struct {
    const char *name;
    int type;
} kDevices[] = {{"kel.dsp.overdrive~", 0}, {"kel.dsp.distortion~", 1}, {"kel.dsp.fuzz~", 2}};

// Turns the block's pair into a std::pair, the form in which the tests below unpack it into l and
// r.
std::pair<float, float> pedal_tick(Pedal &p, float l, float r)
{
    const Pedal::Pair y = p.tick(Pedal::Pair(l, r));
    return {y.left, y.right};
}
// Handed to the fixture's comparison as a lambda: given the plain function
// instead, that comparison finds the last bits of a few samples apart in
// this tree's optimised build, while the same calls made directly agree with
// the device bit for bit (not understood).
const auto pedal_ticker = [](Pedal &p, float l, float r) { return pedal_tick(p, l, r); };

TEST_F(distortion_devices, pedals_have_their_parameters_ports_and_pages)
{
    for (const auto &d : kDevices) {
        t_object *device = object_of(box(d.name));
        ASSERT_NE(device, nullptr) << d.name;
        const struct {
            // Name, label and default value. midfreq starts at 1, the middle of its three choices,
            // and mix at fully wet.
            const char *name;
            const char *title;
            double value;
        } rows[] = {{"mix", "Dry/wet", 1},      {"gain", "Gain", 0},         {"bass", "Bass amount", 0},
                    {"mid", "Mid amount", 0},   {"treble", "Treble amount", 0}, {"sub", "Sub boost", 0},
                    {"midfreq", "Mid frequency", 1}};
        for (const auto &r : rows) {
            EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << d.name << " " << r.name;
            // The attribute is an object in its own right, and its label is read as an attribute
            // of that object.
            t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
            ASSERT_NE(a, nullptr) << r.name;
            EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
        }
        // Four of the seven parameters have a signal inlet of their own, after the two for sound.
        // mix, sub and midfreq have none and are set as attributes.
        const std::vector<std::string> inlets{"left channel", "right channel", "Gain", "Bass amount", "Mid amount",
                                              "Treble amount"};
        EXPECT_EQ(inlet_count(device), 6) << d.name;
        for (long i = 0; i < 6; ++i)
            EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]) << d.name;
        EXPECT_EQ(assist(device, 2, 0), "left channel");
        EXPECT_EQ(assist(device, 2, 1), "right channel");
        EXPECT_EQ(refpage_name(device), d.name);
        EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);

        // The page is looked up in the docs folder under the device's own name, so a renamed
        // device needs its page renamed too.
        const std::string page = read_file(*folder / (std::string("docs/") + d.name + ".zovref.xml"));
        for (const char *text : {"Boosts or attenuates the gain (0. - 1.)", "Boost or attenuate bass frequencies.",
                                 "Boost or attenuate middle frequencies.", "Boost or attenuate treble frequencies.",
                                 "Enable or disable an additional low-frequency boost.",
                                 "Set the frequency of the mid control.", "Sets the dry/wet mix of the output signal"})
            EXPECT_NE(page.find(text), std::string::npos) << d.name << ": " << text;
    }
}

TEST_F(distortion_devices, pedal_values_out_of_range_are_clamped_and_bad_mid_frequencies_ignored)
{
    t_object *device = object_of(box("kel.dsp.fuzz~"));
    // Too large a value ends at the top of the range and too small a one at the bottom. gain and
    // mix run from 0 to 1, the bands from -1 to 1.
    object_attr_setfloat(device, gensym("gain"), 2.0);
    EXPECT_EQ(object_attr_getfloat(device, gensym("gain")), 1.0);
    object_attr_setfloat(device, gensym("bass"), -5.0);
    EXPECT_EQ(object_attr_getfloat(device, gensym("bass")), -1.0);
    object_attr_setfloat(device, gensym("treble"), 1.5);
    EXPECT_EQ(object_attr_getfloat(device, gensym("treble")), 1.0);
    object_attr_setfloat(device, gensym("mix"), -1.0);
    EXPECT_EQ(object_attr_getfloat(device, gensym("mix")), 0.0);
    // Unlike the parameters above, midfreq is not clamped: clamping 3 would give 2, but the value
    // stays at 1.
    for (long bad : {3L, -1L, 100L}) {
        object_attr_setlong(device, gensym("midfreq"), bad);
        EXPECT_EQ(object_attr_getlong(device, gensym("midfreq")), 1) << bad;
    }
    // The choices can also be set by label: "High" is 2 and "Low" is 0. An unknown label keeps the
    // value from before.
    object_attr_setsym(device, gensym("midfreq"), gensym("High"));
    EXPECT_EQ(object_attr_getlong(device, gensym("midfreq")), 2);
    object_attr_setsym(device, gensym("midfreq"), gensym("Highest"));
    EXPECT_EQ(object_attr_getlong(device, gensym("midfreq")), 2) << "not a label";
    object_attr_setsym(device, gensym("midfreq"), gensym("Low"));
    EXPECT_EQ(object_attr_getlong(device, gensym("midfreq")), 0);
}

TEST_F(distortion_devices, each_pedal_sounds_like_the_block_running_its_circuit_at_each_rate)
{
    for (double rate : {44100.0, 48000.0}) {
        std::vector<std::vector<double>> outputs;
        for (const auto &d : kDevices) {
            // The audio is stopped before the driver is opened at another rate, and the device is
            // built after that, so it starts at the new rate.
            zovaudio_stop();
            open(rate, 64);
            t_object *b = wired(d.name);
            t_object *device = object_of(b);
            // The parameters are set before the audio starts, so there is no ramp to follow and
            // the block below can take the same values at once.
            object_attr_setfloat(device, gensym("gain"), 0.7);
            object_attr_setfloat(device, gensym("bass"), 0.3);
            object_attr_setfloat(device, gensym("mid"), -0.2);
            object_attr_setfloat(device, gensym("treble"), 0.5);
            object_attr_setfloat(device, gensym("mix"), 0.8);
            object_attr_setlong(device, gensym("sub"), 1);
            object_attr_setsym(device, gensym("midfreq"), gensym("High"));
            zovaudio_start();
            // 640 samples are the ten vectors of 64 that render asks for. The channels get
            // different signals, so swapped channels would show.
            const std::vector<std::vector<double>> in{test_signal(640, 0.9, 0.05), test_signal(640, 0.4, 0.013)};
            const auto out = render(10, in);
            Pedal p(static_cast<float>(rate));
            p.setDryWet(0.8f);
            p.setGain(0.7f);
            p.setBass(0.3f);
            p.setMid(-0.2f);
            p.setTreble(0.5f);
            p.setType(d.type);
            p.enableSub(true);
            // 2 is the value behind the label "High" set on the device.
            p.setMidFrequency(2);
            expect_block_output(p, pedal_ticker, in, out, d.name);
            outputs.push_back(out[0]);
            object_free(b);
        }
        // The devices have the same settings and input, so equal outputs would mean that two names
        // lead to the same circuit.
        EXPECT_NE(outputs[0], outputs[1]);
        EXPECT_NE(outputs[1], outputs[2]);
    }
}

TEST_F(distortion_devices, pedal_gain_ramps_over_five_milliseconds)
{
    t_object *b = wired("kel.dsp.overdrive~");
    t_object *device = object_of(b);
    zovaudio_start();
    const std::vector<std::vector<double>> in{test_signal(64 * 6, 0.5, 0.05), test_signal(64 * 6, 0.2, 0.02)};
    // One vector is played at the old gain, so the change falls on a running device and the ramp
    // starts at sample 64.
    const auto first = render(1, in);
    object_attr_setfloat(device, gensym("gain"), 1.0);
    const std::vector<std::vector<double>> rest{std::vector<double>(in[0].begin() + 64, in[0].end()),
                                                std::vector<double>(in[1].begin() + 64, in[1].end())};
    // Five vectors are 320 samples, 100 more than the ramp, so the steady part after it is
    // compared as well.
    const auto second = render(5, rest);

    Pedal p(44100.0f);
    p.setGain(0.0f);
    std::vector<std::vector<double>> out{first[0], first[1]};
    out[0].insert(out[0].end(), second[0].begin(), second[0].end());
    out[1].insert(out[1].end(), second[1].begin(), second[1].end());
    // 220 samples at 44100 Hz: from 0 in equal steps, the first sample at
    // the old value.
    const long length = 220;
    // 220 samples from the old value to the new one, both included, make 219 steps.
    const double increment = 1.0 / static_cast<double>(length - 1);
    for (size_t i = 0; i < in[0].size(); ++i) {
        if (i >= 64) {
            const long g = static_cast<long>(i) - 64;
            // Counted back from the target, so that sample 219 lands on exactly 1 and the rounding
            // in between matches the device's. Sample 1 is 1 - 218 / 219, about 0.0046. Sample 0
            // is written out because the formula may miss 0 by a rounding error.
            const double v = g == 0 ? 0.0 : g < length ? 1.0 - static_cast<double>(length - 1 - g) * increment : 1.0;
            p.setGain(static_cast<float>(v));
        }
        const auto [l, r] = pedal_tick(p, static_cast<float>(in[0][i]), static_cast<float>(in[1][i]));
        // The block works in float and the device puts out double, so the block's value is widened
        // and must then match exactly.
        ASSERT_EQ(out[0][i], static_cast<double>(l)) << i;
        ASSERT_EQ(out[1][i], static_cast<double>(r)) << i;
    }
    object_free(b);
}

TEST_F(distortion_devices, a_signal_at_a_pedal_inlet_drives_its_parameter_within_range)
{
    t_object *sig = box("zovtest.in~ 3"), *b = wired("kel.dsp.fuzz~");
    // Inlet 2 is the gain, the first after the two sound inlets; its signal is the third vector of
    // in.
    connect(sig, 0, b, 2);
    zovaudio_start();
    std::vector<double> drive(256);
    // Runs from -0.5 to 1.5, so the first 64 and the last 64 samples lie outside the range and
    // both limits are tested.
    for (size_t i = 0; i < drive.size(); ++i)
        drive[i] = -0.5 + 2.0 * static_cast<double>(i) / 255.0;
    const std::vector<std::vector<double>> in{test_signal(256, 0.3, 0.05), test_signal(256, 0.3, 0.03), drive};
    const auto out = render(4, in);
    Pedal p(44100.0f);
    p.setType(2);
    for (size_t i = 0; i < 256; ++i) {
        // The gain is set anew for each sample, without the ramp that an attribute change gets.
        p.setGain(static_cast<float>(std::clamp(drive[i], 0.0, 1.0)));
        const auto [l, r] = pedal_tick(p, static_cast<float>(in[0][i]), static_cast<float>(in[1][i]));
        ASSERT_EQ(out[0][i], static_cast<double>(l)) << i;
        ASSERT_EQ(out[1][i], static_cast<double>(r)) << i;
    }
    // Queued work runs before the attribute is read. It then shows the last value of the signal,
    // 1.5, clamped to 1.
    sched_dequeue();
    t_object *device = object_of(b);
    EXPECT_EQ(object_attr_getfloat(device, gensym("gain")), 1.0);
    // While the signal is connected the attribute is marked as disabled.
    EXPECT_EQ(object_attr_getdisabled(device, gensym("gain")), 1);
}

TEST_F(distortion_devices, a_new_mid_frequency_and_a_reset_take_effect_at_the_next_vector)
{
    t_object *b = wired("kel.dsp.distortion~");
    t_object *device = object_of(b);
    // With the mid control at 0 the band is flat and a new frequency could not be heard, so it is
    // turned all the way up.
    object_attr_setfloat(device, gensym("mid"), 1.0);
    zovaudio_start();
    const std::vector<std::vector<double>> in{test_signal(192, 0.5, 0.05), test_signal(192, 0.2, 0.02)};
    std::vector<std::vector<double>> out(2);
    // One vector is rendered per pass, and the change is made between two of them: the frequency
    // before sample 64, the reset before sample 128.
    for (int v = 0; v < 3; ++v) {
        if (v == 1)
            object_attr_setsym(device, gensym("midfreq"), gensym("Low"));
        if (v == 2)
            object_method_typed(device, gensym("reset"), 0, nullptr, nullptr);
        const auto o = render(1, {std::vector<double>(in[0].begin() + 64 * v, in[0].begin() + 64 * (v + 1)),
                                  std::vector<double>(in[1].begin() + 64 * v, in[1].begin() + 64 * (v + 1))});
        out[0].insert(out[0].end(), o[0].begin(), o[0].end());
        out[1].insert(out[1].end(), o[1].begin(), o[1].end());
    }
    Pedal p(44100.0f);
    p.setType(1);
    p.setMid(1.0f);
    // The block gets the same calls just before the same samples. A change that came one vector
    // late would already differ at sample 64 or soon after.
    for (size_t i = 0; i < 192; ++i) {
        if (i == 64)
            p.setMidFrequency(0); // the band's sources kept
        if (i == 128)
            p.reset();
        const auto [l, r] = pedal_tick(p, static_cast<float>(in[0][i]), static_cast<float>(in[1][i]));
        ASSERT_EQ(out[0][i], static_cast<double>(l)) << i;
        ASSERT_EQ(out[1][i], static_cast<double>(r)) << i;
    }
    EXPECT_EQ(object_attr_getfloat(device, gensym("mid")), 1.0) << "reset keeps the parameters";
    object_free(b);
}

} // namespace
