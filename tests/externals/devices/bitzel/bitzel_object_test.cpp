// The bit and rate reducer device as a bundle loaded by name: its
// parameters and ports, its quality's latency, and its sound rendered
// offline against the block run in-process, jitter included (both seeded
// from the fixed seed).
#include "externals/devices/distortion_fixture.h"

#include "externals/devices/bitzel/blocks/devices/bitzel/bitzel.h"

namespace {

using kelmara::blocks::bitzel::Bitzel;
using kelmara::blocks::bitzel::Pair;
using kelmara::blocks::bitzel::ResamplingQuality;
using zov_test::distortion_devices;

// Adapts the block's Pair result to a std::pair of floats. The last test hands it to
// expect_block_output as the per-sample step, so it calls tick once and keeps nothing between
// calls.
std::pair<float, float> bitzel_tick(Bitzel &b, float l, float r)
{
    const Pair y = b.tick(Pair(l, r));
    return {y.left, y.right};
}

TEST_F(distortion_devices, the_bit_reducer_has_its_parameters_and_ports)
{
    t_object *device = object_of(box("kel.device.bitzel~"));
    ASSERT_NE(device, nullptr);
    const struct {
        const char *name;
        const char *title;
        double value;
    } rows[] = {
        {"mix", "Dry/wet", 1},
        {"rate", "Resampling rate", 40000},
        {"shape", "Quantizer shape", 0},
        {"jitter", "Resampling jitter", 0},
        {"bitdepth", "Bit depth", 16},
        {"quantizer_dc_shift", "Quantizer DC shift", 0},
        {"prefilter", "Pre-filtering", 0},
        {"post_filter", "Post-filtering", 0},
        {"post_filter_octave", "Post-filter tuning octave", 0},
        {"resamplingquality", "Resampling quality", 1},
    };
    // Integer and switch attributes are read through the float getter too, so one table serves
    // them all. The null check has to come before the label is read, because the label belongs to
    // the attribute object.
    for (const auto &r : rows) {
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.name;
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
    }
    const std::vector<std::string> inlets{"left channel", "right channel", "Resampling rate", "Quantizer shape",
                                          "Resampling jitter"};
    EXPECT_EQ(inlet_count(device), 5);
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]);
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");

    // Numbers out of range are stored at the nearest bound: a bit depth of 0 reads back as 1 and
    // 20 as 16, and a rate of 10 reads back as 40.
    object_attr_setlong(device, gensym("bitdepth"), 0);
    EXPECT_EQ(object_attr_getlong(device, gensym("bitdepth")), 1);
    object_attr_setlong(device, gensym("bitdepth"), 20);
    EXPECT_EQ(object_attr_getlong(device, gensym("bitdepth")), 16);
    object_attr_setfloat(device, gensym("rate"), 10.0);
    EXPECT_EQ(object_attr_getfloat(device, gensym("rate")), 40.0);
    // An index of -1 is not pulled up to 0: the attribute still reads 1, its default. A name is
    // accepted as well, and "eco" is index 0.
    object_attr_setlong(device, gensym("resamplingquality"), -1);
    EXPECT_EQ(object_attr_getlong(device, gensym("resamplingquality")), 1);
    object_attr_setsym(device, gensym("resamplingquality"), gensym("eco"));
    EXPECT_EQ(object_attr_getlong(device, gensym("resamplingquality")), 0);
}

TEST_F(distortion_devices, eco_delays_the_dry_path_by_64_and_high_not_at_all)
{
    for (const char *quality : {"eco", "high"}) {
        t_object *b = wired("kel.device.bitzel~");
        t_object *device = object_of(b);
        // With mix at 0 only the dry path is heard, so the output should be the input shifted by
        // the latency and nothing else.
        object_attr_setfloat(device, gensym("mix"), 0.0);
        object_attr_setsym(device, gensym("resamplingquality"), gensym(quality));
        zovaudio_stop();
        zovaudio_start();
        // No two samples of the ramp are equal and none is zero, so a shift by even one sample
        // shows, and the first input sample can be told from the silence before it.
        std::vector<double> ramp(128);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = 0.001 * static_cast<double>(i + 1);
        const auto out = render(2, {ramp, ramp});
        const size_t delay = std::string(quality) == "eco" ? 64 : 0;
        // In eco the first 64 samples are silent and sample 64 is ramp[0], 0.001. The dry signal
        // passes through float, so the wanted value is narrowed and widened again; 0.001 kept as a
        // double would not compare equal.
        for (size_t i = 0; i < 128; ++i)
            ASSERT_EQ(out[1][i], i < delay ? 0.0 : static_cast<double>(static_cast<float>(ramp[i - delay])))
                << quality << " " << i;
        object_free(b);
    }
}

TEST_F(distortion_devices, the_bit_reducer_sounds_like_its_block_at_each_rate)
{
    for (double rate : {44100.0, 48000.0}) {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired("kel.device.bitzel~");
        t_object *device = object_of(b);
        object_attr_setfloat(device, gensym("rate"), 6000.0);
        object_attr_setfloat(device, gensym("jitter"), 0.7);
        object_attr_setfloat(device, gensym("shape"), 0.5);
        object_attr_setlong(device, gensym("bitdepth"), 6);
        object_attr_setlong(device, gensym("prefilter"), 1);
        object_attr_setlong(device, gensym("post_filter"), 1);
        object_attr_setfloat(device, gensym("post_filter_octave"), 0.5);
        object_attr_setsym(device, gensym("resamplingquality"), gensym("eco"));
        zovaudio_start();
        const std::vector<std::vector<double>> in{test_signal(640, 0.9, 0.05), test_signal(640, 0.4, 0.013)};
        const auto out = render(10, in);
        // Built in the order the device's is, so seeded alike.
        Bitzel s(static_cast<float>(rate));
        // The same values as the device was given, narrowed to float. Mix and DC shift were left
        // alone on the device, so the block gets their defaults, 1 and off.
        s.setDryWet(1.0f);
        s.setResamplingRate(6000.0f);
        s.setQuantizerShape(0.5f);
        s.setJitter(0.7f);
        s.setPostFilterOctave(0.5f);
        s.setBitDepth(6);
        s.enableQuantizerDcShift(false);
        s.enablePreFilter(true);
        s.enablePostFilter(true);
        // The device's "eco" is the block's BandLimited mode; the two have to be paired here or
        // the sounds differ.
        s.setResamplingQuality(ResamplingQuality::BandLimited);
        expect_block_output(s, bitzel_tick, in, out, "bitzel");
        object_free(b);
    }
}

} // namespace
