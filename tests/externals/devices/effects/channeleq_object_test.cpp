// The channel EQ device as a bundle loaded by name: its parameters, ports
// and reference page, and its sound at each rate against the block run
// here with the same settings.
#include "externals/devices/effects/effects_fixture.h"

#include "externals/dsp/blocks/channeleq/channel_eq.h"

namespace {

using kelmara::blocks::channeleq::ChannelEq;
using kelmara::blocks::channeleq::Frame;
using zov_test::effects_devices;

// Rows in the tests fill this by position, so the field order is part of its use: {true, -15, 12,
// 120, 15, -12} means highpass on, low -15, mid 12, mid frequency 120, high 15, gain -12. The
// defaults equal the ones the attribute test expects of the device, so {} describes an untouched
// device.
struct settings {
    bool highpass = true;
    double low = 0, mid = 0, midfreq = 1500, high = 0, gain = 0;
};

class channeleq_device : public effects_devices {
protected:
    // Renders whole vectors of 64, so x has to be a multiple of 64 frames long. 1280 frames give
    // 20 vectors; with 1300 the division would still give 20, and the size check against the
    // block's 1300 frames would fail.
    std::vector<std::vector<double>> play(double rate, const settings &s, const std::vector<std::vector<double>> &x,
                                          const std::vector<double> &low_signal = {})
    {
        // The previous call in the same test leaves audio running, so it is stopped before the
        // engine is opened at the next rate.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired("kel.device.channeleq~");
        t_object *d = object_of(b);
        object_attr_setlong(d, gensym("highpass"), s.highpass);
        const std::pair<const char *, double> values[] = {
            {"lowgain", s.low}, {"midgain", s.mid}, {"midfreq", s.midfreq}, {"highgain", s.high}, {"gain", s.gain}};
        for (const auto &[name, v] : values)
            object_attr_setfloat(d, gensym(name), v);
        // Inlet 2 is the low gain inlet. It stays unconnected without a signal, which leaves the
        // lowgain attribute in charge.
        if (!low_signal.empty())
            connect(box("zovtest.in~ 3"), 0, b, 2);
        zovaudio_start();
        auto out = render(static_cast<long>(x[0].size()) / 64, {x[0], x[1], low_signal});
        object_free(b);
        return out;
    }
    static std::vector<std::vector<double>> expected(double rate, const settings &s,
                                                     const std::vector<std::vector<double>> &x)
    {
        ChannelEq eq(static_cast<float>(rate));
        eq.setHighpass(s.highpass);
        eq.setLowGain(s.low);
        eq.setMidGain(s.mid);
        eq.setMidFrequency(static_cast<float>(s.midfreq));
        eq.setHighGain(static_cast<float>(s.high));
        eq.setGain(static_cast<float>(s.gain));
        std::vector<std::vector<double>> out(2, std::vector<double>(x[0].size()));
        for (size_t i = 0; i < x[0].size(); ++i) {
            // Samples are narrowed to float before they enter the block. The comparison is exact,
            // so the device has to narrow them the same way. The stereo pair sits in the first two
            // lanes; the other two are fed zero and not read back.
            const Frame y = eq.tick(Frame(static_cast<float>(x[0][i]), static_cast<float>(x[1][i]), 0.0f, 0.0f));
            out[0][i] = y[0];
            out[1][i] = y[1];
        }
        return out;
    }
};

TEST_F(channeleq_device, has_its_parameters_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.device.channeleq~"));
    ASSERT_NE(device, nullptr);
    expect_attributes(device, {{"highpass", "Enable optional highpass", 1},
                               {"lowgain", "Low gain", 0},
                               {"midgain", "Mid gain", 0},
                               {"midfreq", "Mid frequency", 1500},
                               {"highgain", "High gain", 0},
                               {"gain", "Gain", 0}});
    // Each row is the attribute, the value set and the value it must then hold: a midfreq of 50
    // comes back as 120, and 9000 as 7500.
    expect_clamps(device, {{"lowgain", 20, 15}, {"lowgain", -20, -15}, {"midgain", 13, 12}, {"midfreq", 50, 120},
                           {"midfreq", 9000, 7500}, {"highgain", -16, -15}, {"gain", 13, 12}, {"gain", -13, -12}});
    EXPECT_EQ(inlet_count(device), 6);
    const char *inlets[] = {"left channel", "right channel", "Low gain", "Mid gain", "Mid frequency", "High gain"};
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[i]);
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    // No class set-up handler: the name finds only what any unknown name finds.
    EXPECT_EQ(object_getmethod(device, gensym("wrapper_refpagename")),
              object_getmethod(device, gensym("no_such_method_here")));
    // Guards the comparison above: the chorus does have this handler, so a lookup that gave the
    // same answer for any name would fail here.
    EXPECT_NE(object_getmethod(object_of(box("kel.dsp.chorus~")), gensym("wrapper_refpagename")),
              object_getmethod(device, gensym("no_such_method_here")));
    EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
    const std::string page = reference_page("kel.device.channeleq~");
    EXPECT_NE(page.find("<description>Semi-parametric 3-band channel EQ</description>"), std::string::npos) << page;
    EXPECT_NE(page.find("<metadata name='tag'>utility</metadata>"), std::string::npos);
}

TEST_F(channeleq_device, sounds_like_the_block_at_each_rate)
{
    // Besides the defaults, and the defaults without the highpass, the third row puts its gains
    // and mid frequency on the limits of their ranges, and the fourth mixes boosts and cuts with
    // the mid frequency at its top.
    const settings rows[] = {{}, {false}, {true, -15, 12, 120, 15, -12}, {false, 9, -6, 7500, -15, 4}};
    const auto x = stereo_signal(1280, 0.6);
    for (double rate : kRates)
        for (const auto &s : rows)
            expect_same(play(rate, s, x), expected(rate, s, x), "eq at " + std::to_string(rate));
}

TEST_F(channeleq_device, a_low_gain_signal_is_held_inside_the_range)
{
    const auto x = stereo_signal(640, 0.5);
    // The signal carries 40 while the attribute stays at 0. Matching a block set to 15 shows both
    // that the signal replaces the attribute and that it is clamped like one.
    settings held;
    held.low = 15;
    expect_same(play(48000, {}, x, std::vector<double>(640, 40.0)), expected(48000, held, x), "low gain signal");
}

TEST_F(channeleq_device, reset_restarts_the_filters_at_the_next_vector)
{
    zovaudio_stop();
    open(44100, 64);
    t_object *b = wired("kel.device.channeleq~");
    object_attr_setfloat(object_of(b), gensym("lowgain"), 9);
    zovaudio_start();
    const auto x = stereo_signal(640, 0.5);
    // Fills the filters with history. Without this pass the second render would match a new block
    // even if reset did nothing.
    render(10, x);
    object_method_typed(object_of(b), gensym("reset"), 0, nullptr, nullptr);
    settings s;
    s.low = 9;
    // The expected block is newly built, so reset must clear all the history that can be heard,
    // yet keep the low gain of 9 set before audio started.
    expect_same(render(10, x), expected(44100, s, x), "after reset");
    object_free(b);
}

} // namespace
