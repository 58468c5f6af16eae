// The noisy-shapes device loaded by name: its parameters, ports and
// reference page, and its sound at each rate against the block run here
// with the same settings, both with the fixed noise seed.
#include "externals/devices/dynamics/dynamics_fixture.h"

#include "externals/devices/voice/blocks/devices/pland/noisy_shapes.h"
#include "externals/dsp/fixed_seed.h"

#include <cstdlib>

namespace {

using kelmara::blocks::pland::NoisyShapesOscillator;

// Extends the dynamics fixture with the fixed noise seed, which the sample-by-sample comparison in
// the second test depends on.
class noisyshapes_device : public zov_test::dynamics_devices {
protected:
    static void SetUpTestSuite()
    {
        // The bundle's copy of the library reads it when it is loaded.
        setenv("ZOV_DSP_FIXED_SEED", "1", 1);
        // The environment variable reaches the copy inside the bundle and this count the copy
        // linked into the test. Both come before the base setup, so the seed is already fixed when
        // that setup runs.
        ++kelmara::dsp::FixedSeedSingleton::getInstance();
        dynamics_devices::SetUpTestSuite();
    }
};

TEST_F(noisyshapes_device, has_its_parameters_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.dsp.noisyshapes~ 220 0.5"));
    ASSERT_NE(device, nullptr);
    const struct {
        const char *name, *title;
        double value, high;
    } rows[] = {{"frequency", "Frequency", 220, 20500}, {"shape", "Waveform shape", 0.5, 1}, {"rough", "Rough", 0, 1}};
    // The values expected first are those of the box text: 220 and 0.5 were given, while rough was
    // left out and has its default 0.
    for (const auto &r : rows) {
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.name;
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title);
        // Twice the limit plus 1 is always out of range: 41001 must be held at 20500, and 3 at 1.
        object_attr_setfloat(device, gensym(r.name), r.high * 2 + 1);
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.high) << r.name;
    }
    EXPECT_EQ(inlet_count(device), 3);
    const char *inlets[] = {"Frequency", "Waveform shape", "Rough"};
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[i]);
    EXPECT_EQ(assist(device, 2, 0), "mono channel");
    EXPECT_EQ(refpage_name(device), "kel.dsp.noisyshapes~");
    // Only the presence of the method is checked here; it is not called.
    EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
    const std::string page = reference_page("kel.dsp.noisyshapes~");
    EXPECT_NE(page.find("<description>A dual oscillator with noise bursts and waveshaping.</description>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<metadata name='tag'>oscillator</metadata>"), std::string::npos);
}

TEST_F(noisyshapes_device, sounds_like_the_block_at_each_rate)
{
    for (double rate : kRates) {
        // Audio is stopped before the rate changes, and the new box is made and connected before
        // the restart, so the first rendered sample is also the device's first.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = box("kel.dsp.noisyshapes~ 330 0.3 0.9");
        connect(b, 0, box("dac~ 1"), 0);
        zovaudio_start();
        const auto out = render(40)[0];
        // A new block for each rate starts at phase zero, as the new box does.
        NoisyShapesOscillator o(static_cast<float>(rate));
        o.setFrequency(330);
        o.setShape(0.3f);
        o.setRough(0.9f);
        // The block's float becomes a double without loss, so the device must match it bit for bit
        // and no tolerance is needed.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], static_cast<double>(o.tick())) << rate << " " << i;
        // The box is freed before the next rate opens, otherwise it would go on adding to the same
        // output channel.
        object_free(b);
    }
}

} // namespace
