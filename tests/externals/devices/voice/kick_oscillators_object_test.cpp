// The tarp and plinkex devices loaded by name: their parameters, ports,
// reference pages and version check, and their sound at each rate against
// the blocks run here with the same settings, a "reset" landing on the
// next vector's first sample. Noise uses the fixed seed.
#include "tests/externals/devices/voice/voice_devices.h"

#include "externals/devices/voice/blocks/devices/pland/plinkex.h"
#include "externals/devices/voice/blocks/devices/pland/tarp.h"

#include <memory>

namespace {

using kelmara::blocks::pland::PlinkexOscillator;
using kelmara::blocks::pland::TarpOscillator;

// The fixture adds no members to `voice_devices`. It gives the kick device cases a suite name of
// their own and takes `box`, `object_of`, `inlet_count` and the `expect_` helpers from the base.
class kick_devices : public zov_test::voice_devices {};

TEST_F(kick_devices, have_their_parameters_ports_and_reference_pages)
{
    expect_device({"kel.dsp.tarp~", "A kick/bass oscillator creating 808 style sounds.", "oscillator",
                   {{"frequency", "Frequency", 440, 20500}, {"tone", "Tone", 0, 1}}});
    expect_device({"kel.dsp.plinkex~",
                   "A pland oscillator retriggering the KickOscillator at the rate of the frequency to produce "
                   "granular-esque kick drum tones found in Plinkex music.",
                   "",
                   {{"frequency", "Trigger frequency", 440, 20500},
                    {"pitch", "Base pitch", 0, 1},
                    {"envamount", "Envelope amount", 0, 1}}});
}

TEST_F(kick_devices, tarp_decay_is_an_enumeration_without_inlet)
{
    // Two arguments are given although the device has three attributes: 220 fills frequency, 0.5
    // fills tone, and decay must stay at its default index 0.
    t_object *device = object_of(box("kel.dsp.tarp~ 220 0.5"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(object_attr_getfloat(device, gensym("frequency")), 220);
    // 0.5 has an exact float form, so the exact comparison holds whether the value was stored as a
    // float or a double.
    EXPECT_EQ(object_attr_getfloat(device, gensym("tone")), 0.5);
    EXPECT_EQ(object_attr_getlong(device, gensym("decay")), 0);
    // The enumeration is written by symbol and read back as an index: "cubic" becomes 1, the value
    // the block receives through `setDecay(1)` in the sound test below.
    object_attr_setsym(device, gensym("decay"), gensym("cubic"));
    EXPECT_EQ(object_attr_getlong(device, gensym("decay")), 1);
    t_object *a = static_cast<t_object *>(object_attr_get(device, gensym("decay")));
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, "Frequency ramp decay shape");
    // Frequency and tone have inlets and decay has none, hence two inlets for three attributes.
    EXPECT_EQ(inlet_count(device), 2);
}

TEST_F(kick_devices, refuse_engines_older_than_9)
{
    expect_version_check({"kel.dsp.tarp~", "kel.dsp.plinkex~"});
}

TEST_F(kick_devices, tarp_sounds_like_its_block_and_triggers_on_a_vector)
{
    // The box text and the setters must carry the same settings. The lambda builds a new block for
    // the rate it is given, so no state passes from one rate to another.
    expect_sounds_like(
        "kel.dsp.tarp~ 330 0.8 @decay cubic",
        [](float rate) {
            auto o = std::make_unique<TarpOscillator>(rate);
            o->setFrequency(330);
            o->setTone(0.8f);
            o->setDecay(1);
            return o;
        },
        20);
}

TEST_F(kick_devices, plinkex_sounds_like_its_block_and_resets_on_a_vector)
{
    // At 30 Hz the triggers are 1600 samples apart at 48 kHz, since 48000 / 30 = 1600. The
    // arguments follow the order trigger frequency, base pitch, envelope amount.
    expect_sounds_like(
        "kel.dsp.plinkex~ 30 0.4 0.7",
        [](float rate) {
            auto o = std::make_unique<PlinkexOscillator>(rate);
            o->setTriggerFrequency(30);
            o->setBasePitch(0.4f);
            o->setEnvelopeAmount(0.7f);
            return o;
        },
        30);
}

} // namespace
