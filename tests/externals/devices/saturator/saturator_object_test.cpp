// The saturator and waveshaper devices as bundles loaded by name: their
// parameters, ports and reference pages, and their sound rendered offline
// against the block run in-process with the same settings.
#include "externals/devices/distortion_fixture.h"

#include "externals/devices/saturator/blocks/devices/saturator/saturator.h"

namespace {

using zov_test::distortion_devices;
using zov_test::read_file;
using kelmara::blocks::saturator::Frame;
using kelmara::blocks::saturator::PostClipMode;
using kelmara::blocks::saturator::Saturator;
using kelmara::blocks::saturator::SaturatorCurve;

// Adapts the block to the shape expect_block_output takes: one stereo frame in, one out. Left and
// right use the first two lanes and the other two are fed zeros.
std::pair<float, float> saturator_tick(Saturator &s, float l, float r)
{
    const Frame y = s.tick(Frame(l, r, 0.0f, 0.0f));
    return {y[0], y[1]};
}

TEST_F(distortion_devices, parameters_have_their_titles_ranges_and_defaults)
{
    const struct {
        const char *device;
        const char *name;
        const char *title;
        double value;
    } rows[] = {
        {"kel.dsp.saturator~", "mix", "Dry/wet", 1},
        {"kel.dsp.saturator~", "drive", "Input drive", 5},
        {"kel.dsp.saturator~", "gain", "Output gain", 0},
        {"kel.dsp.saturator~", "oversample", "Oversample", 1},
        {"kel.dsp.saturator~", "post_clip", "Post-clipping", 1},
        {"kel.dsp.saturator~", "dcblock", "DC blocking", 1},
        {"kel.dsp.saturator~", "curve", "Curve type", 0},
        {"kel.dsp.waveshaper~", "drive", "Input drive", 5},
        {"kel.dsp.waveshaper~", "post_clip", "Post-clipping", 1},
        {"kel.dsp.waveshaper~", "shaper_drive", "Waveshaper drive", 0},
        {"kel.dsp.waveshaper~", "linearity", "Waveshaper linearity", 0},
        {"kel.dsp.waveshaper~", "curve", "Waveshaper curve", 0},
        {"kel.dsp.waveshaper~", "damping", "Waveshaper damping", 0},
        {"kel.dsp.waveshaper~", "period", "Waveshaper period", 0},
        {"kel.dsp.waveshaper~", "depth", "Waveshaper depth", 0},
    };
    for (const auto &r : rows) {
        // Each row makes a new box, so the value read is the default and cannot come from an
        // earlier row.
        t_object *device = object_of(box(r.device));
        ASSERT_NE(device, nullptr) << r.device;
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.device << " " << r.name;
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
    }
    // Out of range: clamped; an enumerated value outside its labels: ignored.
    t_object *s = object_of(box("kel.dsp.saturator~"));
    // One device takes all the settings in turn. Drive stops at its top, 36, and gain at its
    // floor, -70.6, while 9 for the curve leaves it at 0 instead of moving it to the last curve.
    object_attr_setfloat(s, gensym("drive"), 50.0);
    object_attr_setfloat(s, gensym("gain"), -100.0);
    object_attr_setlong(s, gensym("curve"), 9);
    // A label stands for its position in the list, so this symbol reads back as 2. Labels belong
    // to one attribute: the curve refuses "Hard Clip" further down and keeps the 5 it had.
    object_attr_setsym(s, gensym("post_clip"), gensym("Hard clip"));
    EXPECT_EQ(object_attr_getfloat(s, gensym("drive")), 36.0);
    EXPECT_EQ(object_attr_getfloat(s, gensym("gain")), -70.6);
    EXPECT_EQ(object_attr_getlong(s, gensym("curve")), 0);
    EXPECT_EQ(object_attr_getlong(s, gensym("post_clip")), 2);
    object_attr_setsym(s, gensym("curve"), gensym("Digital Clip"));
    EXPECT_EQ(object_attr_getlong(s, gensym("curve")), 5);
    object_attr_setsym(s, gensym("curve"), gensym("Hard Clip"));
    EXPECT_EQ(object_attr_getlong(s, gensym("curve")), 5) << "not a label";
    t_object *w = object_of(box("kel.dsp.waveshaper~"));
    object_attr_setfloat(w, gensym("depth"), 2.0);
    EXPECT_EQ(object_attr_getfloat(w, gensym("depth")), 1.0);
}

TEST_F(distortion_devices, ports_messages_and_reference_pages)
{
    for (const char *name : {"kel.dsp.saturator~", "kel.dsp.waveshaper~"}) {
        t_object *device = object_of(box(name));
        ASSERT_NE(device, nullptr);
        // Both devices share this layout: two audio inlets, then drive and output gain. The other
        // parameters have no inlet and are reached as attributes only.
        const std::vector<std::string> inlets{"left channel", "right channel", "Input drive", "Output gain"};
        EXPECT_EQ(inlet_count(device), 4) << name;
        for (long i = 0; i < 4; ++i)
            EXPECT_EQ(assist(device, 1, i), inlets[static_cast<size_t>(i)]) << name;
        EXPECT_EQ(assist(device, 2, 0), "left channel");
        EXPECT_EQ(assist(device, 2, 1), "right channel");
        EXPECT_EQ(refpage_name(device), name);
        EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
        EXPECT_NE(object_getmethod(device, gensym("setup")), nullptr);
    }
    const std::string saturator = read_file(*folder / "docs/kel.dsp.saturator~.zovref.xml");
    EXPECT_NE(saturator.find("<digest>Waveshaping saturation</digest>"), std::string::npos) << saturator;
    EXPECT_NE(saturator.find("Orvane"), std::string::npos);
    EXPECT_NE(saturator.find("Sinoid Fold mode can be good for special effects."), std::string::npos);
    const std::string waveshaper = read_file(*folder / "docs/kel.dsp.waveshaper~.zovref.xml");
    EXPECT_NE(waveshaper.find("<digest>Waveshaping distortion</digest>"), std::string::npos) << waveshaper;
    EXPECT_NE(waveshaper.find("Damping behaves like an ultra-fast noise gate."), std::string::npos);
}

TEST_F(distortion_devices, a_new_saturator_sounds_like_its_block_with_the_defaults_at_each_rate)
{
    for (double rate : {44100.0, 48000.0}) {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired("kel.dsp.saturator~");
        zovaudio_start();
        // 640 samples are the 10 vectors of 64 that are rendered below. The channels differ, so
        // swapped or merged channels would show.
        const std::vector<std::vector<double>> in{test_signal(640, 0.9, 0.05), test_signal(640, 0.4, 0.013)};
        const auto out = render(10, in);
        // A new block for each rate, since its filters depend on the rate and its state must start
        // as empty as the device's. The settings are written out in full, so the comparison tests
        // the device's defaults and does not lean on those of the block.
        Saturator s(static_cast<float>(rate));
        s.setDryWet(1.0f);
        s.setDrive(5.0f);
        s.setOutputGain(0.0f);
        s.setOversampling(true);
        s.setPostClipMode(PostClipMode::Soft);
        s.setDcBlocking(true);
        s.setCurve(SaturatorCurve::PolynomialSoftClip);
        expect_block_output(s, saturator_tick, in, out, "defaults");
        object_free(b);
    }
}

TEST_F(distortion_devices, curve_labels_pick_the_blocks_curves_by_position)
{
    t_object *b = wired("kel.dsp.saturator~");
    t_object *device = object_of(b);
    // With oversampling, DC blocking and post-clipping off and the drive at 0 dB, the device has
    // no delay or memory left. Each output then depends on its own input sample alone and can be
    // compared with the bare curve function.
    object_attr_setlong(device, gensym("oversample"), 0);
    object_attr_setlong(device, gensym("dcblock"), 0);
    object_attr_setlong(device, gensym("post_clip"), 0);
    object_attr_setfloat(device, gensym("drive"), 0.0);
    // The labels do not match the block's names for the curves; only the position counts. "Digital
    // Clip" is entry 5 and so runs SineFold, and "Sinoid Fold" runs Arctangent. Reordering either
    // list would change the sound behind a label, and this test would fail.
    for (const auto &[label, curve] : {std::pair{"Sinoid Fold", SaturatorCurve::Arctangent},
                                       std::pair{"Digital Clip", SaturatorCurve::SineFold},
                                       std::pair{"Medium Curve", SaturatorCurve::Exponential}}) {
        object_attr_setsym(device, gensym("curve"), gensym(label));
        zovaudio_stop();
        zovaudio_start();
        const std::vector<std::vector<double>> in{test_signal(64, 3.0, 0.2), test_signal(64, 0.5, 0.1)};
        const auto out = render(1, in);
        for (size_t i = 0; i < 64; ++i) {
            const float x = static_cast<float>(in[0][i]);
            // The curve is called in single precision, as the block runs it, because the
            // comparison below allows no difference at all.
            const Frame expected = curve == SaturatorCurve::Arctangent ? kelmara::blocks::saturator::curveArctangent(Frame(x))
                                   : curve == SaturatorCurve::SineFold ? kelmara::blocks::saturator::curveSineFold(Frame(x))
                                                                       : kelmara::blocks::saturator::curveExponential(Frame(x));
            // Fully wet is dry + (wet - dry), in single precision.
            ASSERT_EQ(out[0][i], static_cast<double>(x + (expected[0] - x))) << label << " " << i;
        }
    }
}

TEST_F(distortion_devices, the_waveshaper_runs_its_curve_from_the_first_sample)
{
    for (double rate : {44100.0, 48000.0}) {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired("kel.dsp.waveshaper~");
        t_object *device = object_of(b);
        // Set before audio starts, so that the comparison can hold from the first sample. Changing
        // them while running could bring in samples made with the old values.
        object_attr_setfloat(device, gensym("shaper_drive"), 1.0);
        object_attr_setfloat(device, gensym("curve"), 0.4);
        object_attr_setfloat(device, gensym("period"), 0.5);
        object_attr_setfloat(device, gensym("depth"), 0.5);
        zovaudio_start();
        const std::vector<std::vector<double>> in{test_signal(640, 0.9, 0.05), test_signal(640, 0.4, 0.013)};
        const auto out = render(10, in);
        Saturator s(static_cast<float>(rate));
        s.setCurve(SaturatorCurve::Waveshaper);
        s.setDryWet(1.0f);
        s.setDrive(5.0f);
        s.setOutputGain(0.0f);
        s.setWaveshaperDrive(1.0f);
        s.setWaveshaperLinearity(0.0f);
        s.setWaveshaperCurve(0.4f);
        s.setWaveshaperDamping(0.0f);
        // Period and depth go in as the same 0.5 that the attributes got. Squaring them first, as
        // the in-process curve test does when it fills WaveshaperTerms itself, would give another
        // sound.
        s.setWaveshaperPeriod(0.5f);
        s.setWaveshaperDepth(0.5f);
        s.setOversampling(true);
        s.setPostClipMode(PostClipMode::Soft);
        s.setDcBlocking(true);
        expect_block_output(s, saturator_tick, in, out, "waveshaper");
        object_free(b);
    }
    // shaper_drive 1 with the other terms at 0 maps everything to 0.
    t_object *b = wired("kel.dsp.waveshaper~");
    // At full drive the input is replaced by the shaped signal, and each of that signal's parts is
    // scaled by a term that is 0 here: v + 1 * (0 - v) is exactly 0. The stages after the curve
    // then get silence and must add nothing to it.
    object_attr_setfloat(object_of(b), gensym("shaper_drive"), 1.0);
    zovaudio_stop();
    zovaudio_start();
    const auto out = render(4, {test_signal(256, 0.9, 0.05), test_signal(256, 0.4, 0.013)});
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(out[0][i], 0.0) << i;
}

TEST_F(distortion_devices, reset_clears_the_state_and_keeps_the_parameters)
{
    t_object *b = wired("kel.dsp.saturator~");
    t_object *device = object_of(b);
    // With only the dry signal heard, the output is the delay ring's content, which makes its
    // state easy to read.
    object_attr_setfloat(device, gensym("mix"), 0.0);
    zovaudio_start();
    // Fills the ring with 0.5. If reset left it alone, the next render would begin with three
    // samples of 0.5 in place of zeros.
    render(1, {std::vector<double>(64, 0.5), std::vector<double>(64, 0.5)});
    object_method_typed(device, gensym("reset"), 0, nullptr, nullptr);
    const auto out = render(1, {std::vector<double>(64, 0.25), std::vector<double>(64, 0.25)});
    // Dry only, delayed by the oversampler's three frames from a cleared ring.
    EXPECT_EQ(out[0][0], 0.0);
    // Samples 0 to 2 come from the cleared ring, and sample 3 is the first input of the new
    // render. Checking both sides of that step shows that the delay is still three frames after a
    // reset.
    EXPECT_EQ(out[0][2], 0.0);
    EXPECT_EQ(out[0][3], 0.25);
    // Reset must leave the parameters alone, both the mix changed above and the drive still at its
    // default.
    EXPECT_EQ(object_attr_getfloat(device, gensym("mix")), 0.0);
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), 5.0);
}

TEST_F(distortion_devices, a_signal_at_the_drive_inlet_drives_it_within_its_range)
{
    t_object *in = box("zovtest.in~ 3"), *b = wired("kel.dsp.saturator~");
    // Inlet 2 is the drive inlet, and the third signal given to render feeds it. The empty lists
    // leave the two audio channels without a test signal, since only the parameter matters here.
    connect(in, 0, b, 2);
    zovaudio_start();
    render(1, {{}, {}, std::vector<double>(64, 100.0)});
    sched_dequeue();
    t_object *device = object_of(b);
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), 36.0);
    // While a signal drives the parameter the attribute is marked disabled, yet it still reports
    // the value in use: 36 for a signal of 100, because the attribute's range applies to signals
    // too.
    EXPECT_EQ(object_attr_getdisabled(device, gensym("drive")), 1);
    render(1, {{}, {}, std::vector<double>(64, -3.0)});
    // A value within the range comes through unchanged, so the earlier 36 was the limit and not a
    // value that had stuck.
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), -3.0);
}

} // namespace
