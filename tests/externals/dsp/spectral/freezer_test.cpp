/*
 * Runs the spectral freezer frame by frame and checks its output, its layer indices and the gains
 * of its fades. Input goes into the write layer; a capture turns that layer into the current
 * frozen one and moves writing to the next of eight, while a Fader per layer blends between them.
 * A change to freezeRequested or a trigger acts when a later frame runs, so the tests set state
 * first, run a frame and then look at the members. Most lengths are given in frames and divided by
 * frameRate, because the setters take seconds.
 */
#include "externals/dsp/spectral/freezer.h"

#include "tests/externals/dsp/spectral/spectral_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using kelmara::blocks::spectral::FreezeMainModes;
using kelmara::blocks::spectral::Freezer;
using kelmara::blocks::spectral::FreezeRetriggerModes;
using kelmara::blocks::spectral::FreezerFadeTypes;
using kelmara::blocks::spectral::detail::Fader;

namespace {

using spectral_frames::frame;
using spectral_frames::randomSpectrum;

constexpr std::size_t B = 257;
constexpr float frameRate = 48000.f / 128; // 375 frames a second
using Bin = kelmara::dsp::Complex<float>;
using Reference = std::complex<double>;

Bin toBin(Reference z) { return {float(z.real()), float(z.imag())}; }

// Bin k of a steady sinusoid: magnitude 1 + k / 100, phase step 0.01 + k / 200 per frame.
Reference sinusoid(std::size_t k, int t) { return std::polar(1.0 + k / 100.0, (0.01 + k / 200.0) * t); }

std::vector<Bin> sinusoidFrame(int t)
{
    std::vector<Bin> s(B);
    for (std::size_t k = 0; k < B; ++k)
        s[k] = toBin(sinusoid(k, t));
    return s;
}

} // namespace

TEST(Fader, steps_linearly_and_jumps_below_two_frames)
{
    // A fade of n frames takes n - 1 steps: four frames from 0 to 1 move by 1/3 and arrive on the
    // third tick. The gains listed after arrival check that further ticks do not overshoot.
    struct Case {
        float from, to;
        std::size_t frames;
        std::vector<float> gains; // after each tick
    } cases[] = {
        {0, 1, 4, {1 / 3.f, 2 / 3.f, 1, 1}},
        {1, 0, 2, {0, 0}},
        {0, 1, 1, {1, 1}},
        {0, 1, 0, {1, 1}},
        {0.5f, 0.5f, 10, {0.5f, 0.5f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frames);
        Fader f;
        f.gain = c.from;
        f.start(c.to, c.frames);
        if (c.frames < 2) {
            EXPECT_EQ(f.gain, c.to); // at once, before any tick
        }
        for (const float g : c.gains) {
            f.tick();
            EXPECT_NEAR(f.gain, g, 1e-6);
        }
    }
}

TEST(Fader, moves_its_state_when_the_fade_ends)
{
    Fader f;
    // Three frames make two steps, so the gain runs 0.5, 1, 0.5, 0. The second tick reaches the
    // target and, in this state, starts the way back with fadeOutLength, so each direction has its
    // own length.
    f.start(1, 3);
    f.state = Fader::FadingInThenOut;
    f.fadeOutLength = 3;
    f.tick();
    EXPECT_EQ(f.state, Fader::FadingInThenOut);
    f.tick(); // reaches 1: the fade-out starts
    EXPECT_EQ(f.state, Fader::FadingOut);
    EXPECT_EQ(f.target, 0.f);
    f.tick();
    EXPECT_NEAR(f.gain, 0.5, 1e-6);
    f.tick();
    EXPECT_EQ(f.gain, 0.f);
    EXPECT_EQ(f.state, Fader::Off);
}

TEST(Freezer, passes_its_input_through_while_not_frozen)
{
    Freezer<B> f(frameRate);
    EXPECT_EQ(f.writeLayer, 1u);
    EXPECT_EQ(f.layers[1].fader.gain, 1.f);
    std::mt19937 g(3);
    for (int t = 0; t < 20; ++t) {
        const auto in = randomSpectrum(g, B);
        // Exact equality needs a write layer gain of exactly 1 and nothing added by the other
        // layers.
        ASSERT_EQ(frame(f, in), in) << t;
    }
}

TEST(Freezer, keeps_playing_a_captured_sinusoid_at_its_frequency)
{
    Freezer<B> f(frameRate); // fade lengths 0: captures and releases jump
    int t = 0;
    // Frames 0 to 9 fill the write layer. From frame 10 on the input is silence, so whatever
    // sounds comes from the capture, which must be taken before that silence can replace the
    // stored frame.
    for (; t < 10; ++t)
        frame(f, sinusoidFrame(t));
    f.freezeRequested = true;
    const std::vector<Bin> silence(B);
    for (; t < 400; ++t) {
        const auto out = frame(f, silence);
        for (std::size_t k = 0; k < B; k += 16) {
            // The freeze frame itself already plays the next phase step, so expected uses the
            // running t with no offset.
            const Reference expected = sinusoid(k, t);
            // The tolerance is 0.2 % of the bin's magnitude. Over the 390 frames compared, that
            // leaves room for a phase drift of only about 0.002 radians.
            ASSERT_NEAR(out[k].real, expected.real(), 2e-3 * std::abs(expected)) << t << " " << k;
            ASSERT_NEAR(out[k].imag, expected.imag(), 2e-3 * std::abs(expected)) << t << " " << k;
        }
    }
    EXPECT_TRUE(f.frozen);
    // Layer 1 was being written when the freeze came, so it is the frozen one and writing went on
    // to layer 2.
    EXPECT_EQ(f.currentFrozenLayer, 1u);
    EXPECT_EQ(f.writeLayer, 2u);

    f.freezeRequested = false; // release at once: the input again
    std::mt19937 g(5);
    const auto in = randomSpectrum(g, B);
    EXPECT_EQ(frame(f, in), in);
    EXPECT_FALSE(f.frozen);
}

TEST(Freezer, captures_the_retrigger_delay_after_a_trigger)
{
    struct Case {
        FreezeRetriggerModes mode;
        bool wholeHistory;
        int framesLater;
    } cases[] = {
        {FreezeRetriggerModes::TwoFrames, false, 2},
        {FreezeRetriggerModes::OneFrame, false, 1},
        // ceil(0.02 * 375) + 5 = 13 entries: 12 frames.
        {FreezeRetriggerModes::OneFrame, true, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.framesLater);
        Freezer<B> f(frameRate);
        f.mainMode = FreezeMainModes::RetriggeredFreeze;
        f.setRetriggerMode(c.mode);
        f.wholeHistoryDelay = c.wholeHistory;
        f.freezeRequested = true;
        const std::vector<Bin> silence(B);
        frame(f, silence); // the first capture, at once
        EXPECT_EQ(f.writeLayer, 2u);
        // The trigger arrives with this frame, and the delay counts from here: the layer moves on
        // in the first, second or twelfth frame after it.
        frame(f, silence, true);
        for (int later = 1; later <= 20; ++later) {
            frame(f, silence);
            // Testing every frame up to 20 catches a capture that comes early as well as a second
            // one from the same trigger.
            ASSERT_EQ(f.writeLayer, later >= c.framesLater ? 3u : 2u) << later;
        }
    }
}

TEST(Freezer, advances_the_write_layer_on_every_capture_and_wraps_after_seven)
{
    Freezer<B> f(frameRate);
    f.mainMode = FreezeMainModes::RetriggeredFreeze;
    f.setRetriggerMode(FreezeRetriggerModes::OneFrame);
    f.freezeRequested = true;
    const std::vector<Bin> silence(B);
    std::size_t expected = 1;
    // With a delay of one frame and a trigger in every frame, each later frame captures once.
    frame(f, silence, true); // captures now; the trigger captures next frame
    for (int capture = 0; capture < 10; ++capture) {
        expected = (expected + 1) % 8;
        ASSERT_EQ(f.writeLayer, expected);
        // Adding 7 or 6 modulo 8 steps one or two layers back around the ring. When the write
        // layer has wrapped to 0, these are layers 7 and 6.
        ASSERT_EQ(f.currentFrozenLayer, (expected + 7) % 8);
        ASSERT_EQ(f.previousFrozenLayer, (expected + 6) % 8);
        frame(f, silence, true);
    }
}

TEST(Freezer, fades_an_earlier_capture_out_over_the_cross_fade_length)
{
    Freezer<B> f(frameRate);
    f.mainMode = FreezeMainModes::RetriggeredFreeze;
    f.setRetriggerMode(FreezeRetriggerModes::OneFrame);
    f.setFadeInTime(10 / frameRate); // fade-in and cross-fade of 10 frames
    EXPECT_NEAR(f.crossFadeLength, 10, 1e-4);
    f.freezeRequested = true;
    const std::vector<Bin> silence(B);
    frame(f, silence); // first capture: layer 1 fades in
    frame(f, silence, true);
    frame(f, silence); // the retrigger: layer 2 captured while layer 1 is fading in
    // References, not copies, so the later checks see the gains as the frames move them.
    const Fader &older = f.layers[1].fader;
    const Fader &newer = f.layers[2].fader;
    ASSERT_EQ(older.state, Fader::FadingOut);
    ASSERT_EQ(newer.state, Fader::FadingIn);
    // Both started this frame and took one step: older from 2/9 (two steps of
    // its fade-in) down, newer from 0 up.
    const float from = 2 / 9.f;
    EXPECT_NEAR(older.gain, from - from / 9, 1e-6);
    EXPECT_NEAR(newer.gain, 1 / 9.f, 1e-6);
    // Ten frames are nine steps, and one is already taken. The older layer spends all nine
    // although it started from 2/9, so both fades end together.
    for (int t = 0; t < 8; ++t)
        frame(f, silence);
    EXPECT_EQ(older.state, Fader::Off);
    EXPECT_EQ(newer.state, Fader::On);
}

TEST(Freezer, keeps_the_fraction_still_to_run_when_a_fade_time_changes)
{
    Freezer<B> f(frameRate);
    f.setFadeInTime(10 / frameRate);
    f.freezeRequested = true;
    const std::vector<Bin> silence(B);
    frame(f, silence);
    frame(f, silence);
    frame(f, silence); // the frozen layer: 3 steps of 9 taken, 6 to run
    const Fader &layer = f.layers[1].fader;
    ASSERT_EQ(layer.remaining, 6u);
    const float gain = layer.gain;
    f.setFadeInTime(20 / frameRate);
    // Six of the old ten frames are left, which is 0.6 of the new twenty, or 12 frames. A fade of
    // 12 frames has 11 steps, hence rest - 1, and each covers 1/11 of the gain still missing.
    const std::size_t rest = std::size_t(6.f / 10.f * 20.f);
    EXPECT_EQ(layer.remaining, rest - 1);
    EXPECT_NEAR(layer.step, (1 - gain) / float(rest - 1), 1e-7);
    f.setFadeInTime(0.1f / frameRate); // below 2 frames: jump
    EXPECT_EQ(layer.gain, 1.f);
    EXPECT_EQ(layer.remaining, 0u);
}

TEST(Freezer, resets_to_pass_through_with_its_indices_kept)
{
    for (const FreezeMainModes mode : {FreezeMainModes::Freeze, FreezeMainModes::RetriggeredFreeze}) {
        SCOPED_TRACE(int(mode));
        Freezer<B> f(frameRate);
        f.mainMode = mode;
        f.freezeRequested = true;
        frame(f, sinusoidFrame(0));
        // The trigger leaves an entry in the retrigger history, so the loop over it after the
        // reset has something to find cleared.
        frame(f, sinusoidFrame(1), true);
        ASSERT_TRUE(f.frozen);
        const std::size_t write = f.writeLayer;
        f.reset();
        EXPECT_FALSE(f.frozen);
        EXPECT_EQ(f.writeLayer, write);
        // The reset leaves a retrigger pending in plain Freeze mode and none in the retriggered
        // mode.
        EXPECT_EQ(f.pendingRetrigger, mode == FreezeMainModes::Freeze);
        for (std::size_t i = 0; i < f.retriggerHistory.size(); ++i)
            EXPECT_FALSE(f.retriggerHistory[i]);
        for (std::size_t l = 0; l < 8; ++l) {
            // Only the write layer is left at full gain, which is what lets the input through
            // afterwards.
            EXPECT_EQ(f.layers[l].fader.state, l == write ? Fader::On : Fader::Off) << l;
            EXPECT_EQ(f.layers[l].bins[3], Bin{}) << l;
        }
        f.freezeRequested = false;
        std::mt19937 g(9);
        const auto in = randomSpectrum(g, B);
        // nextFrame opens a frame and tickBin then handles its bins one by one, so it has to come
        // first.
        f.nextFrame(false);
        f.nextFrame(false);
        std::vector<Bin> out(B);
        for (std::size_t k = 0; k < B; ++k)
            out[k] = f.tickBin(in[k], k);
        EXPECT_EQ(out, in);
    }
}

TEST(Freezer, fades_the_latest_capture_out_when_retriggers_become_envelopes)
{
    Freezer<B> f(frameRate);
    f.mainMode = FreezeMainModes::RetriggeredFreeze;
    f.setFadeOutTime(4 / frameRate);
    f.freezeRequested = true;
    frame(f, sinusoidFrame(0));
    const Fader &latest = f.layers[f.currentFrozenLayer].fader;
    ASSERT_EQ(latest.state, Fader::On); // no cross-fade length: at once
    // The switch itself starts the fade, with no frame in between. All three steps of the
    // four-frame length are therefore still to run, each of -1/3.
    f.setFadeType(FreezerFadeTypes::Envelope);
    EXPECT_EQ(latest.state, Fader::FadingOut);
    EXPECT_EQ(latest.remaining, 3u);
    EXPECT_NEAR(latest.step, -1 / 3.f, 1e-7);
}

TEST(Freezer, releases_a_plain_freeze_over_the_fade_out_length)
{
    Freezer<B> f(frameRate);
    f.setFadeOutTime(5 / frameRate);
    f.freezeRequested = true;
    frame(f, sinusoidFrame(0));
    frame(f, sinusoidFrame(1));
    f.freezeRequested = false;
    frame(f, sinusoidFrame(2));
    const Fader &write = f.layers[f.writeLayer].fader;
    const Fader &frozenLayer = f.layers[f.currentFrozenLayer].fader;
    EXPECT_EQ(write.state, Fader::FadingIn);
    EXPECT_EQ(frozenLayer.state, Fader::FadingOut);
    // Five frames are four steps, and the release frame takes the first. The two gains add up to
    // 1, so the input rises as the capture falls.
    EXPECT_NEAR(write.gain, 0.25, 1e-6);
    EXPECT_NEAR(frozenLayer.gain, 0.75, 1e-6);
    // Three more steps finish the fades; the fourth frame checks that they stay finished.
    for (int t = 3; t < 7; ++t)
        frame(f, sinusoidFrame(t));
    EXPECT_EQ(write.state, Fader::On);
    EXPECT_EQ(frozenLayer.state, Fader::Off);
}
