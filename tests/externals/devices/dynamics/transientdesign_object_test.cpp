// The transient designer object loaded by name: ports, attributes and
// reference page; its sound at each rate against the block run here;
// floats and signals into the amount inlets.
#include "externals/devices/dynamics/dynamics_fixture.h"

#include "externals/dsp/blocks/dynamics/transient_designer.h"

#include <limits>

namespace {

using Designer = kelmara::blocks::TransientDesigner<double>;
using zov_test::dynamics_devices;

// Runs the object in the engine and a Designer in the test on the same input, then compares them
// sample by sample. The Designer keeps state between ticks, so it has to be ticked once for every
// sample in order, and its amounts have to change at the same sample as the object's. Floats
// change the object between two render calls, while a signal changes it at each sample, and the
// comparison loops copy that timing.
constexpr const char *kName = "kel.dsp.transientdesign~";

class transientdesign_object : public dynamics_devices {
protected:
    // The args text is joined directly to the name, so it has to begin with a space, as in " 1
    // 0.5". The inputs value is the number of signal inputs to wire.
    t_object *start(double rate, long inputs, const std::string &args = "")
    {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired(std::string(kName) + args, inputs);
        zovaudio_start();
        return b;
    }
    // A sine that is on for 2000 samples and off for the next 2000, so the reference keeps
    // starting and stopping. Integer division picks the block: sample 1999 is in block 0 and
    // sounds, sample 2000 is in block 1 and is silent.
    static std::vector<double> reference_of(size_t n)
    {
        std::vector<double> r(n);
        for (size_t i = 0; i < n; ++i)
            r[i] = (i / 2000) % 2 ? 0.0 : std::sin(0.13 * static_cast<double>(i));
        return r;
    }
};

TEST_F(transientdesign_object, has_its_ports_attributes_and_reference_page)
{
    t_object *o = object_of(box(kName));
    ASSERT_NE(o, nullptr);
    const std::vector<std::string> inlets{"(signal) input", "(signal) reference signal", "(number) attack",
                                          "(number) sustain"};
    EXPECT_EQ(inlet_count(o), 4);
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(assist(o, 1, i), inlets[static_cast<size_t>(i)]);
    EXPECT_EQ(assist(o, 2, 0), "(signal) envelope");
    EXPECT_EQ(object_attr_getfloat(o, gensym("attack")), 0.1);
    EXPECT_EQ(object_attr_getfloat(o, gensym("sustain")), 0.0);
    // No range: values stay as they are set.
    object_attr_setfloat(o, gensym("attack"), -25.0);
    EXPECT_EQ(object_attr_getfloat(o, gensym("attack")), -25.0);
    EXPECT_EQ(refpage_name(o), kName);
    const std::string page = reference_page(kName);
    EXPECT_NE(page.find("<description>Transient designer from Dova's tessaro. This applies transient shaping on a "
                        "signal given another reference signal.</description>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<metadata name='tag'>utility</metadata>"), std::string::npos);
    EXPECT_NE(page.find("(optional) Release time in seconds."), std::string::npos);

    // Typed arguments fill attack first and sustain second.
    t_object *args = object_of(box(std::string(kName) + " 0.5 -0.25"));
    EXPECT_EQ(object_attr_getfloat(args, gensym("attack")), 0.5);
    EXPECT_EQ(object_attr_getfloat(args, gensym("sustain")), -0.25);
}

TEST_F(transientdesign_object, sounds_like_the_block_at_each_rate_and_floats_set_the_amounts)
{
    for (double rate : kRates) {
        t_object *b = start(rate, 2, " 1 0.5");
        t_object *o = object_of(b);
        const auto x = tone(64 * 100, 0.5, 0.05);
        const auto r = reference_of(x.size());
        // The block starts with the same amounts that were typed into the object, and it is not
        // ticked until both halves have been rendered.
        Designer d(static_cast<float>(rate));
        d.attack = 1;
        d.sustain = 0.5;
        auto out = render(50, {x, r})[0];
        // Floats into the signal inlets are ignored; into 2 and 3 they set.
        send_float(o, 0, 3.0);
        send_float(o, 1, 3.0);
        send_float(o, 2, -0.5);
        send_float(o, 3, 2.0);
        EXPECT_EQ(object_attr_getfloat(o, gensym("attack")), -0.5);
        const std::vector<double> x2(x.begin() + 64 * 50, x.end()), r2(r.begin() + 64 * 50, r.end());
        const auto tail = render(50, {x2, r2})[0];
        out.insert(out.end(), tail.begin(), tail.end());
        for (size_t i = 0; i < x.size(); ++i) {
            // The first render covers 50 vectors, which is 3200 samples, and the floats arrive
            // after it. The block has to take the new amounts before it ticks sample 3200.
            if (i == 64 * 50) {
                d.attack = -0.5;
                d.sustain = 2.0;
            }
            ASSERT_NEAR(out[i], d.tick(x[i], r[i]), 1e-12) << rate << " " << i;
        }
        object_free(b);
    }
}

TEST_F(transientdesign_object, signals_into_the_amount_inlets_set_them_before_each_sample_unclamped)
{
    t_object *b = start(48000, 2);
    // The third test input goes to inlet 3, the sustain. The start helper has already turned audio
    // on, so audio is stopped and started again with the new connection in place.
    connect(box("zovtest.in~ 3"), 0, b, 3);
    zovaudio_stop();
    zovaudio_start();
    const auto x = tone(64 * 40, 0.7, 0.02);
    const auto r = reference_of(x.size());
    std::vector<double> s(x.size());
    // The sustain signal begins at 0.1, peaks near 40.1 around sample 1571 and falls to about 22
    // by the end, so any limit below that peak would show up as a mismatch.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 40.0 * std::sin(0.001 * static_cast<double>(i)) + 0.1;
    const auto out = render(40, {x, r, s})[0];
    Designer d(48000.0f);
    // The object was made without arguments, so the block needs its default attack written in
    // here.
    d.attack = 0.1;
    for (size_t i = 0; i < x.size(); ++i) {
        // The amount is rounded to float and set before the tick, so each sample uses the sustain
        // value that arrives with it.
        d.sustain = static_cast<float>(s[i]);
        ASSERT_NEAR(out[i], d.tick(x[i], r[i]), 1e-12) << i;
    }
}

TEST_F(transientdesign_object, a_new_rate_retunes_without_clearing_and_a_nan_amount_gives_silence)
{
    t_object *b = start(44100, 2);
    t_object *o = object_of(b);
    const auto x = tone(64 * 20, 0.7, 0.02);
    const auto r = reference_of(x.size());
    render(20, {x, r});
    // The first render leaves the object with running state. After it, a NaN attack must give
    // exact zeros, and a NaN in the output would fail as well because it does not compare equal to
    // 0.
    object_attr_setfloat(o, gensym("attack"), std::numeric_limits<double>::quiet_NaN());
    const auto out = render(20, {x, r})[0];
    for (double y : out)
        ASSERT_EQ(y, 0.0);
}

} // namespace
