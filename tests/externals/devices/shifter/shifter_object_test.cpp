// The pitch shifter and ring modulator objects as bundles loaded by name:
// their attribute tables, ports, pages and refusals, and their sound at
// 48 kHz against the shifter block run here, plus what the ear checks (the
// half-window delay, an octave up, sum and difference tones) by DFT.
#include "externals/devices/combex_fixture.h"

#include "externals/dsp/blocks/shifter/shifter.h"
#include "support/console_capture.h"
#include "tests/externals/dsp/reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

namespace shift = kelmara::blocks::shifter;
using zov_test::combex_devices;
using signals = std::vector<std::vector<double>>;

constexpr double rate = 48000.0;

class shifter_devices : public combex_devices {
protected:
    // The base suite runs first because *folder is dereferenced below. The copy is recursive, as a
    // bundle is a directory, and without an overwrite option it throws if a file is already at the
    // target.
    static void SetUpTestSuite()
    {
        combex_devices::SetUpTestSuite();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const char *b : {"kel.dsp.pitchshifter~.zvo", "kel.dsp.ringmod~.zvo"})
            zov_test::fs::copy(from + b, zov_test::fs::path(*folder / "bundles") / b,
                               zov_test::fs::copy_options::recursive);
    }

    // n vectors of x through a new device; a shift signal, if given, at inlet 3.
    signals play(const std::string &text, const std::vector<std::pair<const char *, double>> &attributes,
                 const signals &x, const std::vector<double> &driven = {})
    {
        // The engine is stopped before it is opened anew, and starts again only once the box is
        // wired and its attributes are set, so the first sample rendered already meets the
        // requested settings. The box is freed before returning, so no device state passes to the
        // next call.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired(text);
        for (const auto &[name, value] : attributes)
            object_attr_setfloat(object_of(b), gensym(name), value);
        // connect() counts inlets from 0, so index 2 is inlet 3; the new box takes input 3, which
        // render() feeds from driven. Without a shift signal nothing is connected there.
        if (!driven.empty())
            connect(box("zovtest.in~ 3"), 0, b, 2);
        zovaudio_start();
        // render() counts vectors of 64 samples: 19200 samples make 300. The length of x must be a
        // multiple of 64, as the division drops the rest.
        auto out = render(static_cast<long>(x[0].size()) / 64, {x[0], x[1], driven});
        object_free(b);
        return out;
    }

    // The two channels differ, so a swap or a leak between them shows: left is 0.8 at hz, right is
    // 0.5 at a fixed 0.0123 radians a sample, about 94 Hz at this rate.
    static signals sines(std::size_t n, double hz)
    {
        signals x(2, std::vector<double>(n));
        for (std::size_t i = 0; i < n; ++i) {
            x[0][i] = 0.8 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
            x[1][i] = 0.5 * std::sin(0.0123 * static_cast<double>(i) + 1.0);
        }
        return x;
    }

    // The block ticked here; `each` runs before every sample.
    template <typename Each> static signals through(shift::Shifter &b, const signals &x, Each each)
    {
        signals out(2, std::vector<double>(x[0].size()));
        for (std::size_t i = 0; i < x[0].size(); ++i) {
            // Runs ahead of the tick, so a setter called for sample i already counts in sample i.
            // The block comes in by reference and keeps its state, so a caller can look into it
            // afterwards.
            each(i);
            const auto y = b.tick({static_cast<float>(x[0][i]), static_cast<float>(x[1][i])});
            out[0][i] = y.left;
            out[1][i] = y.right;
        }
        return out;
    }

    // Exact equality, not a tolerance: device and block must round alike, so the settings on both
    // sides have to take the same path through float. The first difference ends this helper but
    // not the test that called it. want must be at least as long as got, whose size sets the loop.
    static void expect_same(const signals &got, const signals &want, const std::string &what)
    {
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < got[c].size(); ++i)
                ASSERT_EQ(got[c][i], want[c][i]) << what << " channel " << c << " sample " << i;
    }

    // The amplitude at hz of the last n samples.
    static double amplitude(const std::vector<double> &y, double hz, std::size_t n)
    {
        // Only the tail is measured, to leave out the delay and the start. A real sine of
        // amplitude A gives a DFT sum of A·n/2 at its frequency, hence the factor 2/n. n should
        // hold whole periods of the tones present: 24000 samples are 500 periods of 1000 Hz and
        // 250 of 500 Hz, so neither leaks into the other's reading.
        const std::vector<double> tail(y.end() - static_cast<long>(n), y.end());
        return 2 * std::abs(dsp_reference::dft(tail, 2 * std::numbers::pi * hz / rate)) / static_cast<double>(n);
    }

    struct clamp_row {
        const char *name;
        double set, got;
    };
    static void expect_clamps(t_object *device, const std::vector<clamp_row> &rows)
    {
        for (const auto &c : rows) {
            object_attr_setfloat(device, gensym(c.name), c.set);
            EXPECT_EQ(object_attr_getfloat(device, gensym(c.name)), c.got) << c.name << " " << c.set;
        }
    }

    // Each description on the page.
    static void expect_on_page(const std::string &page, const std::vector<std::string> &texts)
    {
        for (const auto &t : texts)
            EXPECT_NE(page.find("<description>" + t + "</description>"), std::string::npos) << t << "\n" << page;
    }
};

TEST_F(shifter_devices, the_pitch_shifter_has_its_table_ports_and_page)
{
    t_object *device = object_of(box("kel.dsp.pitchshifter~"));
    ASSERT_NE(device, nullptr);
    expect_attributes(device,
                      {{"mix", "Dry/wet", 1}, {"shift", "Pitch shift", 0}, {"window", "Window size", 80},
                       {"wide", "Wide", 0}},
                      "pitchshifter");
    expect_inlets(device, {"left channel", "right channel", "Pitch shift"}, "pitchshifter");
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    EXPECT_EQ(refpage_name(device), "kel.dsp.pitchshifter~");
    // Compares with the lookup of a name that stands for no message, so the check assumes nothing
    // about what a failed lookup returns.
    EXPECT_NE(object_getmethod(device, gensym("reset")), object_getmethod(device, gensym("no_such_message")));
    expect_on_page(reference_page("kel.dsp.pitchshifter~"),
                    {"Sets the dry/wet mix of the output signal", "Sets the pitch shift in semitones.",
                     "Sets the window size (in ms) used by the pitch shifting algorithm.",
                     "Inverts the polarity of the spread value for the right channel, creating a stereo effect."});
    expect_clamps(device, {{"shift", 30, 24}, {"shift", -30, -24}, {"window", 5, 10}, {"window", 400, 350},
                           {"mix", 2, 1}, {"mix", -1, 0}});
    // Only the shift takes a positional argument.
    t_object *seven = object_of(box("kel.dsp.pitchshifter~ 7 @window 20"));
    EXPECT_EQ(object_attr_getfloat(seven, gensym("shift")), 7);
    EXPECT_EQ(object_attr_getfloat(seven, gensym("window")), 20);
    zov_test::console_capture console;
    // wide takes a number, so a symbol is posted as a bad one and the attribute reads 0.
    object_attr_setsym(device, gensym("wide"), gensym("loud"));
    EXPECT_EQ(object_attr_getlong(device, gensym("wide")), 0);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "loud: bad number"), texts.end());
}

TEST_F(shifter_devices, the_ring_modulator_has_its_table_ports_and_page)
{
    t_object *device = object_of(box("kel.dsp.ringmod~"));
    ASSERT_NE(device, nullptr);
    expect_attributes(device,
                      {{"mix", "Dry/wet", 1},
                       {"frequency", "Ring modulation frequency", 1000},
                       {"enable_drive", "Drive on/off", 0},
                       {"drive", "Drive amount", 0}},
                      "ringmod");
    expect_inlets(device, {"left channel", "right channel"}, "ringmod");
    EXPECT_EQ(refpage_name(device), "kel.dsp.ringmod~");
    expect_on_page(reference_page("kel.dsp.ringmod~"),
                    {"Sets the dry/wet mix of the output signal",
                     "Sets the ring modulation frequency in Hz which will be added and subtracted from the input.",
                     "Turn drive distortion on or off.", "Sets the level of drive distortion in dB."});
    expect_clamps(device, {{"frequency", 0, 1}, {"frequency", 20000, 10000}, {"drive", -3, 0}, {"drive", 30, 24}});
    t_object *named = object_of(box("kel.dsp.ringmod~ @frequency 250 @enable_drive 1"));
    EXPECT_EQ(object_attr_getfloat(named, gensym("frequency")), 250);
    EXPECT_EQ(object_attr_getlong(named, gensym("enable_drive")), 1);
    zov_test::console_capture console;
    object_attr_setsym(device, gensym("enable_drive"), gensym("hard"));
    EXPECT_EQ(object_attr_getlong(device, gensym("enable_drive")), 0);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "hard: bad number"), texts.end());
}

TEST_F(shifter_devices, the_pitch_shifter_sounds_like_the_block)
{
    const struct {
        double mix, shift, window;
        bool wide;
    } rows[] = {{1, 0, 80, false}, {0.5, 12, 80, false}, {1, -7, 10, false}, {0.3, 5, 350, true}, {1, 5, 350, false}};
    // 19200 samples are 400 ms and outlast the longest window in the rows, 350 ms or 16800
    // samples, so each row also compares output from after a full window.
    const signals x = sines(64 * 300, 700);
    for (const auto &r : rows) {
        const auto out = play("kel.dsp.pitchshifter~",
                              {{"mix", r.mix}, {"shift", r.shift}, {"window", r.window}, {"wide", r.wide}}, x);
        shift::Shifter b(static_cast<float>(rate));
        b.setShifterMode(shift::ShifterModes::ClassicPitchShifter);
        b.setDryWet(static_cast<float>(r.mix));
        b.setPitchCoarse(static_cast<float>(r.shift));
        // The attribute is in milliseconds and the block takes seconds: 350 becomes 0.35. The
        // product is taken in float, since the exact comparison can turn on its last bit.
        b.setPitchWindowSize(static_cast<float>(r.window) * 0.001f);
        b.setWide(r.wide);
        expect_same(out, through(b, x, [](std::size_t) {}), "shift " + std::to_string(r.shift));
    }
}

TEST_F(shifter_devices, the_pitch_shifter_delays_by_half_its_window_and_shifts_by_octaves)
{
    const signals x = sines(64 * 750, 500);
    const auto still = play("kel.dsp.pitchshifter~", {}, x);
    // With shift 0 and mix 1 the device is a pure delay of half the default window: 80 ms is 3840
    // samples, half of that 1920. The input is rounded to float before comparing, as the block
    // takes its samples in float.
    for (std::size_t i = 0; i < x[0].size(); ++i)
        ASSERT_EQ(still[0][i], i < 1920 ? 0.0 : static_cast<double>(static_cast<float>(x[0][i - 1920]))) << i;
    const auto up = play("kel.dsp.pitchshifter~ 12", {}, x);
    // Twelve semitones double the frequency, 500 to 1000 Hz. The last 24000 of the 48000 samples
    // lie well past the delay; 0.4 asks for more than half of the input's 0.8 at the new pitch.
    EXPECT_GT(amplitude(up[0], 1000, 24000), 10 * amplitude(up[0], 500, 24000));
    EXPECT_GT(amplitude(up[0], 1000, 24000), 0.4);
}

TEST_F(shifter_devices, a_shift_signal_is_clamped_and_heard_within_32_samples)
{
    const signals x = sines(64 * 200, 700);
    std::vector<double> driven(x[0].size(), 0.0);
    // Three stretches: 0 up to sample 3000, then 30, which is above the limit, then -5.5 from
    // sample 7000 on, a fractional shift within the range.
    for (std::size_t i = 3000; i < driven.size(); ++i)
        driven[i] = i < 7000 ? 30.0 : -5.5;
    const auto out = play("kel.dsp.pitchshifter~", {{"window", 20}}, x, driven);
    shift::Shifter b(static_cast<float>(rate));
    b.setShifterMode(shift::ShifterModes::ClassicPitchShifter);
    b.setDryWet(1.0f);
    b.setPitchWindowSize(20.0f * 0.001f);
    // The reference clamps by hand, so 30 becomes 24, and hands the shift over before every
    // sample; the device matches only if it holds its signal to the same range.
    const auto want = through(b, x, [&](std::size_t i) {
        b.setPitchCoarse(static_cast<float>(std::clamp(driven[i], -24.0, 24.0)));
        // This runs before the tick of sample 3032, so 32 ticks, 3000 to 3031, have had the new
        // shift, and the block must have taken it up by now.
        if (i == 3000 + 32) {
            EXPECT_EQ(b.pitch().shifters.left.transposition(), 24.0f);
        }
    });
    expect_same(out, want, "driven");
    EXPECT_EQ(b.pitch().shifters.right.transposition(), -5.5f);
}

TEST_F(shifter_devices, the_ring_modulator_sounds_like_the_block)
{
    // Drive switched on with amount 0 is a row of its own, apart from drive switched off; the last
    // row takes the top amount, 24.
    const struct {
        double mix, frequency;
        bool drive;
        double amount;
    } rows[] = {{1, 1000, false, 0}, {0.25, 300, false, 0}, {1, 1000, true, 0}, {0.6, 500, true, 24}};
    const signals x = sines(64 * 300, 700);
    for (const auto &r : rows) {
        const auto out = play("kel.dsp.ringmod~",
                              {{"mix", r.mix}, {"frequency", r.frequency}, {"enable_drive", r.drive},
                               {"drive", r.amount}},
                              x);
        shift::Shifter b(static_cast<float>(rate));
        b.setShifterMode(shift::ShifterModes::RingModulator);
        b.setDryWet(static_cast<float>(r.mix));
        b.setRingModCoarse(static_cast<float>(r.frequency));
        b.setRingModDrive(r.drive);
        b.setRingModDriveAmount(static_cast<float>(r.amount));
        expect_same(out, through(b, x, [](std::size_t) {}), "frequency " + std::to_string(r.frequency));
    }
}

TEST_F(shifter_devices, a_new_rate_builds_a_new_block_in_the_same_mode)
{
    // sines() works from 48 kHz, so in the 44.1 kHz run the 700 Hz tone sounds at about 643 Hz.
    // Samples are compared here and no frequency is measured, so that makes no difference.
    const signals x = sines(64 * 100, 700);
    zovaudio_stop();
    open(rate, 64);
    t_object *b = wired("kel.dsp.ringmod~ @mix 0.25 @frequency 300");
    zovaudio_start();
    // This output is dropped; the 20 vectors only give the first block a past. If any of it lasted
    // over the change of rate, the comparison with a newly built block would fail.
    render(20, {x[0], x[1]});
    zovaudio_stop();
    // The box stays through the change, so the mix and frequency from its creation text must reach
    // the new block too.
    open(44100, 64);
    zovaudio_start();
    const auto out = render(100, {x[0], x[1]});
    object_free(b);
    shift::Shifter block(44100.0f);
    block.setShifterMode(shift::ShifterModes::RingModulator);
    block.setDryWet(0.25f);
    block.setRingModCoarse(300.0f);
    expect_same(out, through(block, x, [](std::size_t) {}), "44.1 kHz");
    // No positional argument: a number leaves the frequency alone.
    EXPECT_EQ(object_attr_getfloat(object_of(box("kel.dsp.ringmod~ 500")), gensym("frequency")), 1000);
}

TEST_F(shifter_devices, the_ring_modulator_gives_sum_and_difference_tones)
{
    const signals x = sines(64 * 750, 1000);
    const auto out = play("kel.dsp.ringmod~", {}, x);
    // The tone and the default 1000 Hz carrier multiply to a sum at 2000 Hz and a difference at 0
    // Hz. The sum has half the input's amplitude, 0.8 / 2 = 0.4, and the input's own 1000 Hz must
    // be gone.
    EXPECT_NEAR(amplitude(out[0], 2000, 4800), 0.4, 4e-3);
    EXPECT_LT(amplitude(out[0], 1000, 4800), 2e-3);
    // Mix 0.25: three quarters of the dry signal, a quarter of the tones.
    const auto mixed = play("kel.dsp.ringmod~", {{"mix", 0.25}}, x);
    // In numbers, 0.75 · 0.8 = 0.6 at the input's pitch and 0.25 · 0.4 = 0.1 at the sum.
    EXPECT_NEAR(amplitude(mixed[0], 1000, 4800), 0.6, 4e-3);
    EXPECT_NEAR(amplitude(mixed[0], 2000, 4800), 0.1, 4e-3);
}

} // namespace
