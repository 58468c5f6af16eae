// The spectral time device as a bundle loaded by name: its parameter table
// and ports, its latency-matched dry path at each rate, its sound against
// the block run in-process, and what a change of resolution hands the new
// engine.
#include "externals/devices/spectral_fixture.h"

#include "externals/dsp/blocks/spectral/spectral.h"

namespace {

using kelmara::blocks::spectral::Spectral;
using zov_test::kel_devices;

// Owns at most one device box at a time through m_box. A test that starts several devices must
// free the box and null the pointer between them.
class frezzo_device : public kel_devices {
protected:
    // Leaves audio stopped, so a test can set attributes before the first vector and then call
    // zovaudio_start itself. It overwrites m_box without freeing what was there.
    t_object *start(double rate, const std::string &text = "kel.device.frezzo~")
    {
        zovaudio_stop();
        open(rate, 64);
        m_box = wired(text);
        return object_of(m_box);
    }
    void TearDown() override
    {
        // Also covers a test that leaves early on a failed ASSERT, when its own object_free is not
        // reached. The pointer is null in tests that never call start.
        if (m_box)
            object_free(m_box);
        kel_devices::TearDown();
    }
    // A sine whose level switches every 350 samples between 0.5 and 0.1, so the input has repeated
    // jumps in loudness as well as a steady pitch.
    static std::vector<double> signal(size_t n, double step)
    {
        std::vector<double> x(n);
        for (size_t i = 0; i < n; ++i)
            x[i] = 0.5 * std::sin(step * static_cast<double>(i)) * (i % 700 < 350 ? 1.0 : 0.2);
        return x;
    }
    t_object *m_box = nullptr;
};

TEST_F(frezzo_device, has_its_parameters_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.device.frezzo~"));
    ASSERT_NE(device, nullptr);
    const struct {
        const char *name;
        const char *title;
        double value;
        const char *category;
    } rows[] = {
        {"mix", "Dry/wet", 1, ""},
        {"freeze", "Freeze toggle", 0, "Freeze"},
        {"order", "Processing order", 0, "Freeze"},
        {"freeze_mode", "Freeze mode", 0, "Freeze"},
        {"retrig_mode", "Freeze retrigger mode", 0, "Freeze"},
        {"fade", "Freeze fade type", 0, "Freeze"},
        {"time_sync_interval", "Freeze time sync interval", 0.5, "Freeze"},
        {"fade_in", "Freeze fade in", 0.002, "Freeze"},
        {"fade_out", "Freeze fade out", 0.04, "Freeze"},
        {"crossfade_pct", "Freeze crossfade percentage", 0, "Freeze"},
        {"sensitivity", "Onset sensitivity", 0.5, "Freeze"},
        {"delay_time", "Delay time", 0.25, "Delay"},
        {"feedback", "Delay feedback", 0, "Delay"},
        {"shift", "Delay frequency shift", 0, "Delay"},
        {"tilt", "Delay tilt", 0, "Delay"},
        {"spray", "Delay spray", 0, "Delay"},
        {"mask", "Delay mask", 0, "Delay"},
        {"spread", "Delay stereo spread", 0, "Delay"},
        {"delay_mix", "Delay dry/wet", 0, "Delay"},
        {"resolution", "Spectral resolution", 1, ""},
        {"pregain", "Pre-gain", 0, ""},
    };
    for (const auto &r : rows) {
        // Compared exactly: a default such as 0.002 that had passed through a float would no
        // longer equal the double in the table.
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.value) << r.name;
        t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(r.name)));
        // Stops the test here because the lines below read the label and category through this
        // pointer.
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, r.title) << r.name;
        t_symbol *category = object_attr_getsym(a, gensym("category"));
        EXPECT_STREQ(category ? category->s_name : "", r.category) << r.name;
    }
    EXPECT_EQ(inlet_count(device), 2);
    EXPECT_EQ(assist(device, 1, 0), "left channel");
    EXPECT_EQ(assist(device, 1, 1), "right channel");
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    EXPECT_EQ(refpage_name(device), "kel.device.frezzo~");

    // Out of range: clamped numbers, ignored enumeration values.
    const struct {
        const char *name;
        // The rows act in turn on one device, so their order counts: resolution 4 must leave the
        // default of 1 in place before the later row moves it to 3.
        double set, got;
    } values[] = {{"delay_time", 5, 3},    {"shift", -1000, -400}, {"pregain", 3, 0},    {"pregain", -100, -70.6},
                  {"fade_in", 0, 0.002},   {"order", 2, 0},        {"fade", 5, 0},       {"freeze_mode", -1, 0},
                  {"resolution", 4, 1},    {"retrig_mode", 1, 1},  {"resolution", 3, 3}};
    for (const auto &v : values) {
        object_attr_setfloat(device, gensym(v.name), v.set);
        EXPECT_DOUBLE_EQ(object_attr_getfloat(device, gensym(v.name)), v.got) << v.name << " " << v.set;
    }
    // Resolution stands at 3 after the table, so reading 0 shows that the label was really looked
    // up.
    object_attr_setsym(device, gensym("resolution"), gensym("Low"));
    EXPECT_EQ(object_attr_getlong(device, gensym("resolution")), 0);
    object_attr_setsym(device, gensym("order"), gensym("Delay -> Freeze"));
    EXPECT_EQ(object_attr_getlong(device, gensym("order")), 1);
    // A name that is not a label changes nothing.
    object_attr_setsym(device, gensym("order"), gensym("Sideways"));
    EXPECT_EQ(object_attr_getlong(device, gensym("order")), 1);
    object_attr_setsym(device, gensym("fade"), gensym("Envelope"));
    EXPECT_EQ(object_attr_getlong(device, gensym("fade")), 1);
}

TEST_F(frezzo_device, the_pre_gain_is_a_fast_power_of_two_of_the_decibels)
{
    EXPECT_NEAR(kelmara::dsp::fastExp2(0.0f * 0.1660964f), 1.0f, 1e-4f);
    // -70.6 * 0.1660964 is about -11.73, and two to that power is about 0.000295. The tolerance is
    // there because the function is an approximation.
    EXPECT_NEAR(kelmara::dsp::fastExp2(-70.6f * 0.1660964f), 0.000295f, 2e-6f);
    // Into the transform only: a wet path 70.6 dB down.
    t_object *device = start(48000);
    // The mix stays at its default of 1, fully wet. With some dry signal in the output, which the
    // pre-gain does not touch, the peak would be far above the limits below.
    object_attr_setfloat(device, gensym("pregain"), -70.6);
    object_attr_setfloat(device, gensym("delay_mix"), 0.0);
    zovaudio_start();
    const auto x = signal(64 * 80, 0.03);
    const auto out = render(80, {x, x});
    double peak = 0;
    // Measuring starts at twice the 1280 samples of latency, past the silent start.
    for (size_t i = 2560; i < x.size(); ++i)
        peak = std::max(peak, std::fabs(out[0][i]));
    // The input peaks at 0.5, so about 0.5 * 0.000295 = 0.00015 is expected, with a factor of two
    // allowed either way.
    EXPECT_GT(peak, 0.5 * 0.000295 * 0.5);
    EXPECT_LT(peak, 2.0 * 0.000295 * 0.5);
}

TEST_F(frezzo_device, with_no_mix_it_delays_the_input_by_its_latency_at_each_rate)
{
    const struct {
        double rate;
        // In samples, and so dependent on the rate: 1280 at 48000 and 2560 at 96000 are both about
        // 27 ms.
        size_t latency;
    } rows[] = {{44100, 1280}, {48000, 1280}, {96000, 2560}};
    for (const auto &r : rows) {
        t_object *device = start(r.rate);
        object_attr_setfloat(device, gensym("mix"), 0.0);
        // The delay and the freeze are turned on although the mix is 0, so that any leak from the
        // wet path would break the exact comparison.
        object_attr_setfloat(device, gensym("delay_mix"), 1.0);
        object_attr_setlong(device, gensym("freeze"), 1);
        // The pre-gain scales what enters the transform only.
        object_attr_setfloat(device, gensym("pregain"), -70.6);
        zovaudio_start();
        // The two channels carry different pitches, so swapped or summed channels would be
        // noticed.
        const auto l = signal(64 * 80, 0.03), rr = signal(64 * 80, 0.011);
        const auto out = render(80, {l, rr});
        for (size_t i = 0; i < l.size(); ++i) {
            // The dry path carries floats, so the wanted sample is narrowed and widened again
            // before the exact comparison. Frames before the latency has passed must be exactly
            // zero.
            const double want_l = i < r.latency ? 0.0 : static_cast<double>(static_cast<float>(l[i - r.latency]));
            const double want_r = i < r.latency ? 0.0 : static_cast<double>(static_cast<float>(rr[i - r.latency]));
            ASSERT_EQ(out[0][i], want_l) << r.rate << " " << i;
            ASSERT_EQ(out[1][i], want_r) << r.rate << " " << i;
        }
        object_free(m_box);
        // Nulled so that TearDown does not free the same box a second time after the last rate.
        m_box = nullptr;
    }
}

TEST_F(frezzo_device, sounds_like_its_block_given_the_same_settings)
{
    t_object *device = start(48000);
    object_attr_setfloat(device, gensym("mix"), 0.7);
    object_attr_setfloat(device, gensym("delay_mix"), 0.5);
    object_attr_setfloat(device, gensym("delay_time"), 0.05);
    object_attr_setfloat(device, gensym("feedback"), 0.4);
    object_attr_setfloat(device, gensym("pregain"), -6.0);
    zovaudio_start();
    const auto l = signal(64 * 120, 0.03), r = signal(64 * 120, 0.07);
    const auto out = render(120, {l, r});

    auto s = std::make_unique<Spectral>(48000.0f);
    // These calls repeat the attributes set above and the device's defaults for the freeze
    // controls. Resolution, shift, tilt, spray, mask and spread are not set, so the test also
    // relies on the block starting with the values the device uses for them.
    s->setDryWet(0.7f);
    s->setFreezeOn(false);
    s->setProcessingOrder(kelmara::blocks::spectral::EffectProcessingOrder::FreezeThenDelay);
    s->setFreezeMainMode(kelmara::blocks::spectral::FreezeMainModes::Freeze);
    s->setFreezeRetriggerMode(kelmara::blocks::spectral::FreezeRetriggerModes::TwoFrames);
    s->setFreezeFadeType(kelmara::blocks::spectral::FreezerFadeTypes::CrossFade);
    s->setFreezeSyncIntervalSeconds(0.5f);
    s->setFreezeFadeIn(0.002f);
    s->setFreezeFadeOut(0.04f);
    s->setFreezeCrossfadePercent(0.0f);
    s->setFreezeSensitivity(0.5f);
    s->setDelayTimeSeconds(0.05f);
    s->setDelayFeedback(0.4f);
    s->setDelayDryWet(0.5f);
    // The device takes decibels but the block takes a factor: -6 becomes two to the power of about
    // -1, roughly 0.5.
    s->setInputSendGain(kelmara::dsp::fastExp2(-6.0f * 0.1660964f));
    double worst = 0, peak = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        const auto y = s->tick({static_cast<float>(l[i]), static_cast<float>(r[i])});
        worst = std::max({worst, std::fabs(out[0][i] - y.left), std::fabs(out[1][i] - y.right)});
        peak = std::max(peak, std::fabs(static_cast<double>(y.left)));
    }
    // Keeps the comparison from passing on silence, where the two outputs would agree whatever the
    // settings did.
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(worst, 1e-6);
}

TEST_F(frezzo_device, a_new_resolution_restarts_the_dry_path_at_its_own_latency)
{
    t_object *device = start(48000);
    object_attr_setfloat(device, gensym("mix"), 0.0);
    zovaudio_start();
    const auto x = signal(64 * 100, 0.02);
    // Fills the dry path with sound first, so samples carried over from the old resolution would
    // show up in the 640 frames that must be zero.
    render(20, {x, x});
    object_attr_setsym(device, gensym("resolution"), gensym("Low"));
    const auto out = render(40, {x, x});
    for (size_t i = 0; i < 64 * 40; ++i) {
        // Low has a latency of 640 at this rate, half the 1280 of the default resolution.
        const double want = i < 640 ? 0.0 : static_cast<double>(static_cast<float>(x[i - 640]));
        ASSERT_EQ(out[0][i], want) << i;
    }
    // The same resolution again keeps the dry path.
    object_attr_setsym(device, gensym("resolution"), gensym("Low"));
    const auto again = render(1, {x, x});
    // This output frame continues the previous render: it is input sample 2560 - 640 = 1920, which
    // is not zero. A dry path that had restarted would give 0 here.
    EXPECT_EQ(again[0][0], static_cast<double>(static_cast<float>(x[64 * 40 - 640])));
}

TEST_F(frezzo_device, a_new_engine_keeps_the_delay_the_attributes_show)
{
    // All wet through a 0.2 s delay: an impulse after the change comes out
    // the engine's latency plus the delay later, not one frame later.
    t_object *device = start(48000);
    object_attr_setfloat(device, gensym("delay_mix"), 1.0);
    // Set before the resolution changes and not repeated afterwards, so the new engine has to be
    // given the value by the device.
    object_attr_setfloat(device, gensym("delay_time"), 0.2);
    zovaudio_start();
    render(10);
    object_attr_setsym(device, gensym("resolution"), gensym("Low"));
    std::vector<double> impulse(64 * 300);
    impulse[0] = 1.0;
    const auto out = render(300, {impulse, impulse});
    // Starts at the length of the output, 19200, so an impulse that never appears fails the upper
    // limit and is not mistaken for an early one.
    size_t first = out[0].size();
    for (size_t i = 0; i < out[0].size(); ++i)
        if (std::fabs(out[0][i]) > 1e-3) {
            first = i;
            break;
        }
    // 0.2 s at 375 frames a second is 75 frames of 128 samples.
    EXPECT_GE(first, 640u + 70 * 128) << first;
    // The centre is 640 + 75 * 128 = 10240; the limits accept 9600 up to 10496. An engine that had
    // lost the delay time would answer far earlier.
    EXPECT_LT(first, 640u + 77 * 128) << first;
}

TEST_F(frezzo_device, a_manual_freeze_holds_the_sound_after_the_input_stops)
{
    // The unfrozen pass is the control: it shows that the sound dies away by itself, so what
    // remains in the second pass is due to the freeze.
    for (const bool frozen : {false, true}) {
        t_object *device = start(48000);
        zovaudio_start();
        const auto x = signal(64 * 200, 0.05);
        render(200, {x, x});
        // The input goes on for another 50 vectors after the switch, so the freeze takes hold
        // while there is still sound to capture.
        object_attr_setlong(device, gensym("freeze"), frozen ? 1 : 0);
        render(50, {x, x});
        // Silence in; a second later.
        render(750);
        const auto out = render(20);
        double peak = 0;
        for (double v : out[0])
            peak = std::max(peak, std::fabs(v));
        if (frozen)
            EXPECT_GT(peak, 0.05);
        else
            EXPECT_LT(peak, 1e-4);
        object_free(m_box);
        m_box = nullptr;
    }
}

} // namespace
