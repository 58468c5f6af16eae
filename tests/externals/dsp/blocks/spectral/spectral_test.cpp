// The spectral time block: its transform sizes, its latency-matched dry
// path, its limiter and what its setters hand the engine in use.
#include "externals/dsp/blocks/spectral/spectral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelmara::blocks::spectral;
using Pair = kelmara::dsp::StereoPair<float>;

namespace {

// The block's freezer fades start at 120 s; these are the device's defaults.
std::unique_ptr<Spectral> makeBlock(float rate)
{
    auto s = std::make_unique<Spectral>(rate);
    s->setFreezeFadeIn(0.002f);
    s->setFreezeFadeOut(0.04f);
    return s;
}

Pair input(std::size_t i)
{
    // The peaks of 0.4 and 0.3 stay below full scale, so the limiter has no reason to act, and the
    // different frequencies tell left from right.
    const float t = static_cast<float>(i);
    return {0.4f * std::sin(0.05f * t), 0.3f * std::cos(0.021f * t)};
}

template <typename F> void withEngine(Spectral &s, F &&f)
{
    // The engines are different types, one per transform size, so the callable takes auto & and
    // must compile for all of them, although only the one in use is visited.
    s.visitSpectralProcessingChain([&](auto &p) { f(p); });
}

} // namespace

TEST(Spectral, the_transform_size_follows_the_rate_and_the_resolution)
{
    // Up to 48 kHz the sizes run from 512 to 4096, doubling with each resolution. Rates above 48
    // kHz double them and rates above 96 kHz double them again, with the limits themselves in the
    // lower class. A resolution outside the table gives 0.
    const struct {
        float rate;
        SpectralResolution r;
        std::uint64_t n;
    } rows[] = {{44100, SpectralResolution::Mid, 1024},  {48000, SpectralResolution::Low, 512},
                {48000, SpectralResolution::Ultra, 4096}, {48001, SpectralResolution::Low, 1024},
                {96000, SpectralResolution::Ultra, 8192}, {96001, SpectralResolution::Low, 2048},
                {192000, SpectralResolution::Ultra, 16384}, {44100, static_cast<SpectralResolution>(4), 0}};
    for (const auto &r : rows)
        EXPECT_EQ(getWindowSize(r.rate, r.r), r.n) << r.rate << " " << int(r.r);
}

TEST(Spectral, at_44100_the_mid_engine_is_1024_points_with_a_1280_pair_dry_delay)
{
    auto s = makeBlock(44100);
    EXPECT_EQ(s->windowSize, 1024u);
    EXPECT_EQ(s->engine.index(), 2u);
    // The dry path has to wait as long as the wet one: 1.25 * 1024 = 1280.
    EXPECT_EQ(s->dryDelay.size(), 1280u);
    // 20480 is 1.25 * 16384, the delay that the largest transform size needs.
    EXPECT_GE(s->dryDelay.capacity(), 20480u);
}

TEST(Spectral, with_no_mix_the_output_is_the_input_1_25_n_later_whatever_the_effects)
{
    auto s = makeBlock(48000);
    s->setSpectralResolution(SpectralResolution::Low);
    s->setDryWet(0.0f);
    // The freeze, the fully wet delay and its feedback are there to disturb the wet path. None of
    // it may reach the output while the mix is 0.
    s->setFreezeOn(true);
    s->setDelayDryWet(1.0f);
    s->setDelayFeedback(0.7f);
    for (std::size_t i = 0; i < 5000; ++i) {
        const Pair y = s->tick(input(i));
        // Low at 48 kHz is 512 points, so the latency is 1.25 * 512 = 640, and silence comes
        // before it.
        const Pair want = i < 640 ? Pair{0.0f, 0.0f} : input(i - 640);
        ASSERT_EQ(y.left, want.left) << i;
        ASSERT_EQ(y.right, want.right) << i;
    }
}

TEST(Spectral, with_nothing_acting_the_wet_path_is_the_input_1_25_n_later)
{
    auto s = makeBlock(48000);
    s->setDryWet(1.0f);
    s->setDelayDryWet(0.0f);
    float worst = 0;
    for (std::size_t i = 0; i < 8000; ++i) {
        const Pair y = s->tick(input(i));
        // The first 1280 outputs are latency, and one further window is skipped so that the
        // overlapping frames are complete before the error is measured.
        if (i >= 1280 + 1024)
            worst = std::max({worst, std::fabs(y.left - input(i - 1280).left), std::fabs(y.right - input(i - 1280).right)});
    }
    // Unlike the dry path, this one goes through a transform and back, so small rounding errors
    // are allowed.
    EXPECT_LT(worst, 1e-3f);
}

TEST(Spectral, the_limiter_holds_a_steady_level_above_0_dbfs_at_0_dbfs)
{
    // 2.0 must be brought down to 1, while 0.5 shows that a level below the limit passes
    // unchanged.
    for (const float level : {2.0f, 0.5f}) {
        auto s = makeBlock(48000);
        s->setDryWet(1.0f);
        s->setDelayDryWet(0.0f);
        Pair y{};
        // A full second lets the limiter's gain settle, and only the last pair is judged. The
        // opposite signs check that the polarity survives.
        for (int i = 0; i < 48000; ++i)
            y = s->tick({level, -level});
        const float want = std::min(level, 1.0f);
        EXPECT_NEAR(y.left, want, 2e-3f) << level;
        EXPECT_NEAR(y.right, -want, 2e-3f) << level;
    }
}

TEST(Spectral, a_new_resolution_starts_the_dry_path_over_and_the_same_one_keeps_it)
{
    auto s = makeBlock(48000);
    s->setDryWet(0.0f);
    for (std::size_t i = 0; i < 3000; ++i)
        s->tick(input(i));
    // The same: nothing changes.
    s->setSpectralResolution(SpectralResolution::Mid);
    // Choosing the resolution already in use must not clear the delay, so the sample from 1280
    // ticks earlier still arrives.
    EXPECT_EQ(s->tick(input(3000)).left, input(3000 - 1280).left);
    s->setSpectralResolution(SpectralResolution::High);
    EXPECT_EQ(s->windowSize, 2048u);
    EXPECT_EQ(s->dryDelay.size(), 2560u);
    // The new delay is 1.25 * 2048 = 2560 pairs and starts with zeros. A single old sample in it
    // would be heard here.
    for (std::size_t i = 0; i < 2560; ++i)
        ASSERT_EQ(s->tick(input(i)).left, 0.0f) << i;
    EXPECT_EQ(s->tick(input(2560)).left, input(0).left);
    // A resolution beyond the table changes nothing.
    s->setSpectralResolution(static_cast<SpectralResolution>(4));
    EXPECT_EQ(s->windowSize, 2048u);
}

TEST(Spectral, setters_reach_the_engine_in_use)
{
    auto s = makeBlock(48000);
    // The engines count time in frames. The default 1024-point transform moves on by 256 samples,
    // which makes 187.5 frames per second.
    const float fps = 48000.0f / 256.0f;
    s->setFreezeFadeOut(2.0f);
    s->setDelayFrequencyShift(100.0f);
    s->setDelaySpray(0.1f);
    s->setDelayMask(0.5f);
    s->setDelayStereoSpread(0.3f);
    s->setDelayFeedback(0.25f);
    s->setDelayTimeSeconds(0.5f);
    s->setDelayTilt(-1.0f);
    s->setDelayDryWet(0.5f);
    s->setFreezeOn(true);
    withEngine(*s, [&](auto &p) {
        EXPECT_FLOAT_EQ(p.leftFreezer.fadeOutLength, 2.0f * fps);
        EXPECT_TRUE(p.rightFreezer.freezeRequested);
        // A shift in Hz becomes a shift in bins: 1024 * 100 / 48000 is about 2.13.
        EXPECT_FLOAT_EQ(p.leftDelay.frequencyShift, 1024.0f * 100.0f / 48000.0f);
        EXPECT_FLOAT_EQ(p.rightDelay.spray, 0.1f * fps);
        // The mask reaches the delay scaled by 0.9, so 0.5 arrives as 0.45.
        EXPECT_FLOAT_EQ(p.leftDelay.maskShape, 0.45f);
        // Only the right delay receives the spread. The left keeps 0, so the two sides move apart.
        EXPECT_EQ(p.leftDelay.stereoSpread, 0.0f);
        EXPECT_FLOAT_EQ(p.rightDelay.stereoSpread, 0.3f);
        EXPECT_EQ(p.rightDelay.feedback, 0.25f);
        EXPECT_FLOAT_EQ(p.leftDelay.baseDelay, 0.5f * fps);
        EXPECT_EQ(p.leftDelay.tilt, -1.0f);
        // The delay's own mix follows an equal-power law, where both gains at one half are the
        // square root of 0.5. The block's mix below does the same, and its end at 0 must be
        // exactly 1 and 0.
        EXPECT_NEAR(p.leftDelay.dryGain, 0.7071f, 1e-4f);
        EXPECT_NEAR(p.leftDelay.wetGain, 0.7071f, 1e-4f);
    });
    s->setDryWet(0.5f);
    EXPECT_NEAR(s->dryGain, 0.7071f, 1e-4f);
    EXPECT_NEAR(s->wetGain, 0.7071f, 1e-4f);
    s->setDryWet(0.0f);
    EXPECT_EQ(s->dryGain, 1.0f);
    EXPECT_EQ(s->wetGain, 0.0f);
}

TEST(Spectral, onset_detection_runs_only_when_retriggering_at_onsets)
{
    // TwoFrames is the setting that retriggers at onsets. Detection needs both this and the
    // retriggered main mode, so three of the four combinations leave it off.
    const struct {
        FreezeMainModes main;
        FreezeRetriggerModes retrigger;
        bool on;
    } rows[] = {{FreezeMainModes::Freeze, FreezeRetriggerModes::TwoFrames, false},
                {FreezeMainModes::RetriggeredFreeze, FreezeRetriggerModes::TwoFrames, true},
                {FreezeMainModes::RetriggeredFreeze, FreezeRetriggerModes::OneFrame, false},
                {FreezeMainModes::Freeze, FreezeRetriggerModes::OneFrame, false}};
    for (const auto &r : rows) {
        auto s = makeBlock(44100);
        s->setFreezeMainMode(r.main);
        s->setFreezeRetriggerMode(r.retrigger);
        withEngine(*s, [&](auto &p) {
            EXPECT_EQ(p.onsetDetectionOn, r.on) << int(r.main) << int(r.retrigger);
            EXPECT_EQ(p.clock.mode, r.retrigger);
            // The retrigger delay depends on the retrigger mode alone, even when the main mode is
            // a plain freeze.
            EXPECT_EQ(p.leftFreezer.retriggerDelay, r.retrigger == FreezeRetriggerModes::TwoFrames ? 2u : 1u);
        });
    }
}

TEST(Spectral, a_synced_crossfade_is_its_share_of_the_interval)
{
    auto s = makeBlock(48000);
    const float fps = 48000.0f / 256.0f;
    s->setFreezeSyncIntervalSeconds(0.8f);
    s->setFreezeCrossfadePercent(0.25f);
    withEngine(*s, [&](auto &p) {
        // The interval arrives as a float and is widened before the division, so the expected
        // value starts from double(0.8f) and not from 0.8.
        EXPECT_DOUBLE_EQ(p.clock.phaseStep, 1.0 / (double(0.8f) * double(fps)));
        // Outside the synced mode the percentage has no effect, and the fade in remains the 2 ms
        // set by makeBlock.
        EXPECT_FLOAT_EQ(p.leftFreezer.fadeInLength, 0.002f * fps);
    });
    s->setFreezeMainMode(FreezeMainModes::RetriggeredFreeze);
    s->setFreezeRetriggerMode(FreezeRetriggerModes::OneFrame);
    // A quarter of 0.8 s is 0.2 s, or 37.5 frames.
    withEngine(*s, [&](auto &p) { EXPECT_FLOAT_EQ(p.leftFreezer.fadeInLength, 0.8f * 0.25f * fps); });
    s->setFreezeFadeType(FreezerFadeTypes::Envelope);
    // The envelope type takes its fade in from the time in seconds again, so changing the type has
    // to recompute the length.
    withEngine(*s, [&](auto &p) { EXPECT_FLOAT_EQ(p.rightFreezer.fadeInLength, 0.002f * fps); });
}

TEST(Spectral, a_new_engine_gets_the_kept_times_through_the_modes)
{
    auto s = makeBlock(48000);
    s->setFreezeSyncIntervalSeconds(1.5f);
    s->setFreezeFadeIn(0.3f);
    s->setSpectralResolution(SpectralResolution::Low);
    // Low is 512 points at this rate, so a frame comes every 128 samples, 375 per second. A time
    // converted for the old engine would be wrong by a factor of two.
    const float fps = 48000.0f / 128.0f;
    // A fresh engine: the kept values wait for the modes to be sent again.
    withEngine(*s, [&](auto &p) { EXPECT_DOUBLE_EQ(p.clock.interval, 0.25); });
    // The value sent need not be a new one: the call itself hands the kept interval and fade times
    // to the engine. The fade becomes 0.3 * 375 = 112.5 frames.
    s->setFreezeMainMode(FreezeMainModes::Freeze);
    withEngine(*s, [&](auto &p) {
        EXPECT_DOUBLE_EQ(p.clock.interval, double(1.5f));
        EXPECT_FLOAT_EQ(p.leftFreezer.fadeInLength, 0.3f * fps);
    });
}

TEST(Spectral, every_engine_keeps_its_delay_frames_in_the_storage_made_for_the_largest)
{
    // largest is the transform size of the Ultra resolution at each rate, for which the shared
    // storage is made.
    const struct {
        float rate;
        std::size_t largest;
    } rows[] = {{44100, 4096}, {48000, 4096}, {96000, 8192}};
    for (const auto &r : rows) {
        auto s = makeBlock(r.rate);
        const auto *storage = s->delayHistories.data();
        // Two channels of 1024 frames with N / 2 + 1 bins each: for 4096 points that is 2 * 1024 *
        // 2049 values.
        EXPECT_EQ(s->delayHistories.size(), 2 * 1024 * (r.largest / 2 + 1)) << r.rate;
        // Starting at the smallest engine and jumping to the largest would expose storage that
        // grows on demand. The pointer has to stay the same throughout.
        for (int v : {0, 3, 2, 1}) {
            s->setSpectralResolution(static_cast<SpectralResolution>(v));
            EXPECT_EQ(s->delayHistories.data(), storage);
            withEngine(*s, [&](auto &p) {
                const std::size_t bins = p.historyBins;
                EXPECT_EQ(p.leftDelay.line.history.data(), storage) << v;
                // Both delays work in the one block of storage, the right starting historyBins
                // after the left. Neither owns memory, so the storage has to outlive the engine.
                EXPECT_EQ(p.rightDelay.line.history.data(), storage + bins) << v;
                EXPECT_TRUE(p.leftDelay.line.owned.empty());
            });
        }
    }
}

TEST(Spectral, a_new_engine_starts_with_a_silent_delay_history)
{
    auto s = makeBlock(48000);
    s->setDryWet(1.0f);
    s->setDelayDryWet(1.0f);
    // Strong feedback keeps the history full, so that there is something to hear if it survives.
    s->setDelayFeedback(0.9f);
    for (std::size_t i = 0; i < 20000; ++i)
        s->tick(input(i));
    // Changing away and back builds two engines on the same storage. Without clearing, the second
    // Mid engine would find old frames there.
    s->setSpectralResolution(SpectralResolution::High);
    s->setSpectralResolution(SpectralResolution::Mid);
    s->setDelayDryWet(1.0f);
    // Nothing in: nothing out, however long the old history rang.
    for (std::size_t i = 0; i < 20000; ++i) {
        const Pair y = s->tick({0.0f, 0.0f});
        // The check is for exact zero, so even a faint remainder in the history would fail.
        ASSERT_EQ(y.left, 0.0f) << i;
    }
}

TEST(Spectral, a_block_built_before_the_engine_has_a_rate_ticks_finite_samples)
{
    // A rate of 0 falls in the lowest rate class, which gives the 1024-point default. It also
    // makes the frame rate 0, so the point here is that no infinity or NaN from the time
    // conversions reaches the output.
    auto s = makeBlock(0.0f);
    EXPECT_EQ(s->windowSize, 1024u);
    for (std::size_t i = 0; i < 3000; ++i) {
        const Pair y = s->tick(input(i));
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << i;
    }
}
