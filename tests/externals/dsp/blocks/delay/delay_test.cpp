// The delay block: construction, setters, routine selection and its echoes.
#include "externals/dsp/blocks/delay/delay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

#include "externals/dsp/fast_math.h"

namespace {

using namespace kelmara::blocks::delay;

// Feeds one sample of `first` and then silence, so the index of an output is its lag in samples.
// The block is not reset here; a second call continues from the state the first one left.
std::vector<Pair> impulse(Delay &b, std::size_t n, Pair first = {1.0f, 1.0f})
{
    std::vector<Pair> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(b.tick(i == 0 ? first : Pair{0.0f, 0.0f}));
    return out;
}

// Expected coefficient for a band edge: twice the tangent of half the edge's angle, which the
// band-pass test halves again to get the analog frequency.
float edge(float hz, float rate)
{
    return 2.0f * kelmara::dsp::prewarpedTangent(6.28318548f * hz / rate);
}

// Lines and speed histories share a span of 5.32 s, 255360 samples at 48000 Hz, with 4 and 2
// entries to spare.
TEST(delay_block, constructs_with_the_documented_state)
{
    auto b = std::make_unique<Delay>(48000.0f);
    const std::uint64_t span = static_cast<std::uint64_t>(5.32f * 48000.0f);
    EXPECT_EQ(b->lines.left.size(), span + 4);
    EXPECT_EQ(b->lines.right.size(), span + 4);
    EXPECT_EQ(b->tape.histories[0].size(), span + 2);
    EXPECT_EQ(b->tape.histories[1].size(), span + 2);
    EXPECT_EQ(b->tape.historyCapacity, span + 2);
    EXPECT_EQ(b->tape.filledLength, 2u);
    EXPECT_EQ(b->validSamples, 5u);
    EXPECT_FLOAT_EQ(b->delayTimes.left, 0.125f);
    EXPECT_FLOAT_EQ(b->gains.dry, 0.5f);
    EXPECT_FLOAT_EQ(b->gains.wet, 0.5f);
    EXPECT_FLOAT_EQ(b->oscillatorIncrement, 2.0f / 48000.0f);
    EXPECT_FLOAT_EQ(b->bandwidthFactor, 4.0f);
    // exp(-3.912) is 0.02, so a one-pole follower with this coefficient has 2 % of a step left
    // after 0.4 s, or 19200 samples.
    const float alpha = static_cast<float>(1.0 - std::exp(-3.912023005428146 / (0.4 * 48000.0)));
    EXPECT_EQ(b->followerCoefficient.left, alpha);
    EXPECT_EQ(b->followerCoefficient.right, alpha);
    // Followers hold the delay less one sample: 0.125 x 48000 - 1.
    EXPECT_FLOAT_EQ(b->followerStage1.left, 5999.0f);
    EXPECT_FLOAT_EQ(b->followerStage2.right, 5999.0f);
    EXPECT_EQ(b->routineIndex(), 128u);
    EXPECT_TRUE(static_cast<bool>(b->ticker.currentEntry()));
    // The edges lie a factor of 4 either side of 1000 Hz.
    EXPECT_FLOAT_EQ(b->edgeCoefficients[0], edge(250.0f, 48000.0f));
    EXPECT_FLOAT_EQ(b->edgeCoefficients[3], edge(4000.0f, 48000.0f));
}

// Dry is (1 + cos(pi r)) / 2 and wet is the rest, so the two add up to 1. At r = 0.25 the cosine
// is 0.7071, giving 0.8536 and 0.1464. The ends must be exact, or a fully wet setting would leak
// some dry signal.
TEST(delay_block, mixes_by_the_raised_cosine_law)
{
    auto b = std::make_unique<Delay>(44100.0f);
    b->setDryWetRatio(0.25f);
    EXPECT_NEAR(b->gains.dry, 0.8536f, 1e-4);
    EXPECT_NEAR(b->gains.wet, 0.1464f, 1e-4);
    b->setDryWetRatio(0.0f);
    EXPECT_EQ(b->gains.dry, 1.0f);
    EXPECT_EQ(b->gains.wet, 0.0f);
    b->setDryWetRatio(1.0f);
    EXPECT_EQ(b->gains.dry, 0.0f);
    EXPECT_EQ(b->gains.wet, 1.0f);
}

TEST(delay_block, holds_the_band_edges)
{
    auto b = std::make_unique<Delay>(48000.0f);
    // Eight octaves reach four to each side, hence the factor 2^4 = 16 and edges at 62.5 and 16000
    // Hz. Entries 0 and 1 carry the lower edge, 2 and 3 the upper.
    b->setFilterBandwidth(8.0f);
    EXPECT_FLOAT_EQ(b->bandwidthFactor, 16.0f);
    EXPECT_FLOAT_EQ(b->edgeCoefficients[0], edge(62.5f, 48000.0f));
    EXPECT_FLOAT_EQ(b->edgeCoefficients[1], edge(62.5f, 48000.0f));
    EXPECT_FLOAT_EQ(b->edgeCoefficients[2], edge(16000.0f, 48000.0f));
    // 100 / 16 = 6.25 Hz is raised to the lowest edge of 50 Hz; below, 5000 x 16 = 80000 Hz is
    // brought down to 18000 Hz.
    b->setFilterFrequency(100.0f);
    EXPECT_FLOAT_EQ(b->edgeCoefficients[0], edge(50.0f, 48000.0f));
    b->setFilterFrequency(5000.0f);
    EXPECT_FLOAT_EQ(b->edgeCoefficients[2], edge(18000.0f, 48000.0f));

    // At 36 kHz the held upper edge sits at Nyquist: its angle is held below pi.
    auto c = std::make_unique<Delay>(36000.0f);
    // The bandwidth is still four octaves here, so 5000 x 4 = 20000 Hz is held at 18000 Hz, half
    // of this rate. Unheld, the angle would be pi and its half-angle tangent would have no usable
    // value.
    c->setFilterFrequency(5000.0f);
    EXPECT_FLOAT_EQ(c->edgeCoefficients[3], 2.0f * kelmara::dsp::prewarpedTangent(3.1337388f));
    EXPECT_TRUE(std::isfinite(c->edgeCoefficients[3]));
}

TEST(delay_block, clears_the_filter_only_when_it_switches_on)
{
    auto b = std::make_unique<Delay>(48000.0f);
    b->setDelayTimes({0.001f, 0.001f});
    b->setFilterEnabled(true);
    impulse(*b, 20);
    const float kept = b->filterState[0][0][0];
    // The state must be non-zero here, or finding it zero at the end would prove nothing.
    ASSERT_NE(kept, 0.0f);
    b->setFilterEnabled(true);
    EXPECT_EQ(b->filterState[0][0][0], kept);
    b->setFilterEnabled(false);
    b->setFilterEnabled(true);
    EXPECT_EQ(b->filterState[0][0][0], 0.0f);
}

// The index packs the settings as bits: 1 filter, 2 ping-pong, 4 eco, 8 and 16 the mode (fade 1,
// jump 2), 32 time modulation, 64 filter modulation, and 128 when eco is off. Eco, time
// modulation, ping-pong and jump together give 4 + 32 + 2 + 16 = 54. Each case sets all six
// settings, so none carries over from the case before.
TEST(delay_block, selects_by_the_settings_index)
{
    auto b = std::make_unique<Delay>(48000.0f);
    struct Case {
        bool eco, fm, tm, pp, filter;
        SmoothingMode mode;
        std::size_t index;
    };
    const Case cases[] = {
        {false, false, false, false, false, SmoothingMode::repitch, 128},
        {true, false, false, false, false, SmoothingMode::repitch, 4},
        {false, true, false, false, true, SmoothingMode::fade, 128 + 64 + 8 + 1},
        {true, false, true, true, false, SmoothingMode::jump, 32 + 16 + 4 + 2},
        {false, true, true, true, true, SmoothingMode::jump, 255 - 8 - 4},
    };
    for (const Case &c : cases) {
        b->setEcoProcessing(c.eco);
        b->setModulationAmountFilter(c.fm ? 0.5f : 0.0f);
        b->setModulationAmountTime(c.tm ? 0.5f : 0.0f);
        b->setPingPongEnabled(c.pp);
        b->setFilterEnabled(c.filter);
        b->setSmoothingMode(c.mode);
        EXPECT_EQ(b->routineIndex(), c.index);
        EXPECT_TRUE(static_cast<bool>(b->ticker.currentEntry()));
    }
    // Two mode bits can spell a fourth mode that has no routines. Exactly those 64 entries are
    // empty; the other 192 must be filled, whether or not the settings can reach them.
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(!b->ticker.entry(i), ((i >> 3) & 3u) == 3u) << i;
}

// Only zero against non-zero matters to the index, so going from 0.3 to 0.6 leaves it alone.
TEST(delay_block, reselects_only_when_a_modulation_flag_changes)
{
    auto b = std::make_unique<Delay>(48000.0f);
    b->setModulationAmountTime(0.3f);
    EXPECT_EQ(b->routineIndex(), 128u + 32u);
    b->setModulationAmountTime(0.6f);
    EXPECT_EQ(b->routineIndex(), 128u + 32u);
    b->setModulationAmountTime(0.0f);
    EXPECT_EQ(b->routineIndex(), 128u);
    // NaN compares unequal to zero, so it counts as modulation switched on; a test for greater
    // than zero would give 128.
    b->setModulationAmountFilter(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(b->routineIndex(), 128u + 64u);
}

// New delay times alone do not move the followers; they glide there as samples are processed.
// Choosing the mode already in use must not cut that glide short, whereas a real change of mode
// puts followers, fade taps and tape straight at the new times, here 0.5 x 48000 - 1 = 23999.
TEST(delay_block, resets_the_followers_only_on_a_new_mode)
{
    auto b = std::make_unique<Delay>(48000.0f);
    b->setDelayTimes({0.5f, 0.25f});
    b->setSmoothingMode(SmoothingMode::repitch);
    EXPECT_FLOAT_EQ(b->followerStage1.left, 5999.0f);
    // A fourth mode has no routines and is ignored.
    b->setSmoothingMode(static_cast<SmoothingMode>(3));
    EXPECT_EQ(b->mode, SmoothingMode::repitch);
    EXPECT_TRUE(static_cast<bool>(b->ticker.currentEntry()));
    b->tick({0.0f, 0.0f});
    b->setSmoothingMode(SmoothingMode::fade);
    EXPECT_FLOAT_EQ(b->followerStage1.left, 23999.0f);
    EXPECT_FLOAT_EQ(b->followerStage2.right, 11999.0f);
    EXPECT_DOUBLE_EQ(b->fadeTapA.left, 23999.0);
    EXPECT_EQ(b->tape.filledLength, 2u);
}

// Every tick adds one valid sample, so 100 ticks lead from 5 to 105. The five samples that count
// as valid after a clear may be read at once and must therefore be silent.
TEST(delay_block, clearing_rewinds_to_five_valid_samples)
{
    auto b = std::make_unique<Delay>(44100.0f);
    impulse(*b, 100);
    EXPECT_EQ(b->validSamples, 105u);
    b->clearDelayLines();
    EXPECT_EQ(b->validSamples, 5u);
    for (std::uint64_t k = 0; k < 5; ++k)
        EXPECT_EQ(b->lines.left.read(k), 0.0f);
}

// Each transition mode, at rest, echoes an impulse once after rate x time
// samples, scaled by the wet gain.
TEST(delay_block, echoes_an_impulse_after_the_delay_time_in_every_mode)
{
    // The default time of 0.125 s is 6000 samples at 48000 Hz. The default mix gives 0.5 for both
    // the direct impulse at 0 and its echo at 6000.
    struct Case {
        SmoothingMode mode;
        bool eco;
    };
    const Case cases[] = {{SmoothingMode::repitch, false},
                          {SmoothingMode::repitch, true},
                          {SmoothingMode::fade, false},
                          {SmoothingMode::fade, true},
                          {SmoothingMode::jump, false}};
    for (const Case &c : cases) {
        auto b = std::make_unique<Delay>(48000.0f);
        b->setSmoothingMode(c.mode);
        b->setEcoProcessing(c.eco);
        const auto y = impulse(*b, 7000);
        EXPECT_FLOAT_EQ(y[0].left, 0.5f);
        for (std::size_t i = 1; i < y.size(); ++i) {
            const float want = i == 6000 ? 0.5f : 0.0f;
            // The tape's fixed-point speeds land a hair off the whole sample.
            ASSERT_NEAR(y[i].left, want, 2e-3) << int(c.mode) << " eco " << c.eco << " at " << i;
            ASSERT_NEAR(y[i].right, want, 2e-3) << int(c.mode) << " eco " << c.eco << " at " << i;
        }
    }
}

// 0.001 s at 44100 Hz is 44.1 samples, so the impulse is shared between outputs 44 and 45 with
// weights 0.9 and 0.1.
TEST(delay_block, a_fractional_delay_is_interpolated)
{
    auto b = std::make_unique<Delay>(44100.0f);
    b->setEcoProcessing(true);
    b->setDryWetRatio(1.0f);
    b->setDelayTimes({0.001f, 0.001f});
    // Puts the followers at the new time. Without it the read would still be gliding down from
    // 0.125 s, and the echo would not land at 44.1.
    b->reset();
    const auto y = impulse(*b, 60);
    for (std::size_t i = 0; i < y.size(); ++i) {
        const float want = i == 44 ? 0.9f : i == 45 ? 0.1f : 0.0f;
        EXPECT_NEAR(y[i].left, want, 1e-3) << i;
    }
}

// Echoes come every 480 samples. The first has not passed the feedback gain, the second has once
// and the third twice: 1, 0.95, 0.9025.
TEST(delay_block, feedback_repeats_scaled_by_the_gain)
{
    auto b = std::make_unique<Delay>(48000.0f);
    b->setDelayTimes({0.01f, 0.01f});
    b->setFeedbackGain(0.95f);
    b->setDryWetRatio(1.0f);
    b->reset();
    const auto y = impulse(*b, 2000);
    EXPECT_NEAR(y[480].left, 1.0f, 1e-5);
    EXPECT_NEAR(y[960].left, 0.95f, 1e-5);
    EXPECT_NEAR(y[1440].right, 0.95f * 0.95f, 1e-5);
}

// The mono sum enters the left line; the right line takes what the left read.
TEST(delay_block, ping_pong_alternates_the_echoes)
{
    auto b = std::make_unique<Delay>(48000.0f);
    const float g = 0.5f;
    b->setDelayTimes({0.01f, 0.005f});
    b->setFeedbackGain(g);
    b->setDryWetRatio(1.0f);
    b->setPingPongEnabled(true);
    b->reset();
    // Only the left input is driven, giving a mono sum of 0.7071. It leaves the left line after
    // 480 samples and the right one 240 later, at 720. A round trip takes 720 samples and applies
    // the gain once, so the next pair comes at 1200 and 1440 with half the level.
    const auto y = impulse(*b, 2000, {1.0f, 0.0f});
    const float mono = 0.70710677f;
    EXPECT_NEAR(y[480].left, mono, 1e-5);
    EXPECT_NEAR(y[720].right, mono, 1e-5);
    EXPECT_NEAR(y[1200].left, mono * g, 1e-5);
    EXPECT_NEAR(y[1440].right, mono * g, 1e-5);
    EXPECT_NEAR(y[480].right, 0.0f, 1e-6);
    EXPECT_NEAR(y[720].left, 0.0f, 1e-6);
}

// The lines are filled for one 480-sample loop and then frozen. Once the ramp has ended, two loops
// are recorded under different inputs; they match exactly only if no input gets in and the content
// is rewritten unchanged. Fully wet output keeps the input itself out of the comparison.
TEST(delay_block, freeze_stops_the_input_and_keeps_the_content)
{
    auto b = std::make_unique<Delay>(48000.0f);
    b->setSmoothingMode(SmoothingMode::jump); // whole-sample reads repeat exactly
    b->setDelayTimes({0.01f, 0.01f});
    b->setDryWetRatio(1.0f);
    for (int i = 0; i < 480; ++i)
        b->tick({float(i % 7), -float(i % 5)});
    b->setFreezeEnabled(true);
    for (int i = 0; i < 1200; ++i) // the 25 ms ramp
        b->tick({0.25f, 0.25f});
    std::vector<Pair> first, second;
    for (int i = 0; i < 480; ++i)
        first.push_back(b->tick({0.25f, 0.25f}));
    for (int i = 0; i < 480; ++i)
        second.push_back(b->tick({0.9f, -0.9f}));
    float level = 0;
    for (int i = 0; i < 480; ++i) {
        ASSERT_EQ(first[i].left, second[i].left) << i;
        ASSERT_EQ(first[i].right, second[i].right) << i;
        level = std::max(level, std::fabs(first[i].left));
    }
    // Two silent loops would match as well, so the held content must be audible.
    EXPECT_GT(level, 0.1f);
}

// The read distance is 6000 samples, the same as the number of ones written before the clear.
// Throughout the 3000 samples that follow, an unlimited read would still point at where those ones
// were written.
TEST(delay_block, reads_stay_within_the_samples_written_since_a_clear)
{
    auto b = std::make_unique<Delay>(48000.0f);
    std::vector<Pair> y;
    for (int i = 0; i < 6000; ++i)
        b->tick({1.0f, 1.0f});
    b->clearDelayLines();
    for (int i = 0; i < 3000; ++i)
        y.push_back(b->tick({0.0f, 0.0f}));
    for (const Pair &v : y)
        ASSERT_EQ(v.left, 0.0f);
}

// At 1 Hz the phase passes one half after 24000 samples. With amount 1 the 480-sample delay
// becomes 960 before that point and 240 after it.
TEST(delay_block, jump_mode_squares_the_time_modulation)
{
    auto b = std::make_unique<Delay>(48000.0f);
    b->setSmoothingMode(SmoothingMode::jump);
    b->setModulationAmountTime(1.0f);
    b->setModulationFrequency(1.0f);
    b->setDelayTimes({0.01f, 0.01f});
    b->setDryWetRatio(1.0f);
    // Phase below one half: twice the time.
    const auto y = impulse(*b, 2000);
    EXPECT_NEAR(y[960].left, 1.0f, 1e-3);
    EXPECT_NEAR(y[480].left, 0.0f, 1e-6);
    // Past one half: half the time, with no glide between.
    for (int i = 2000; i < 30000; ++i)
        b->tick({0.0f, 0.0f});
    // This impulse goes in at sample 30000, phase 0.625, and its 1000 samples stay well inside the
    // second half of the cycle.
    const auto z = impulse(*b, 1000);
    EXPECT_NEAR(z[240].left, 1.0f, 1e-3);
    EXPECT_NEAR(z[960].left, 0.0f, 1e-6);
}

// The write path's band-pass against the analog Butterworth low-pass and
// high-pass pair taken through the bilinear transform at the same edges.
TEST(delay_block, band_pass_matches_the_butterworth_pair)
{
    struct Case {
        float rate, frequency, octaves;
    };
    // The second case spans three octaves to each side, so its lower edge of 37.5 Hz is held at 50
    // Hz.
    const Case cases[] = {{48000.0f, 1000.0f, 4.0f}, {44100.0f, 300.0f, 6.0f}, {48000.0f, 3000.0f, 2.0f}};
    for (const Case &c : cases) {
        auto b = std::make_unique<Delay>(c.rate);
        b->setSmoothingMode(SmoothingMode::jump); // whole-sample reads: the line as written
        b->setDelayTimes({0.01f, 0.01f});
        b->setDryWetRatio(1.0f);
        b->setFilterFrequency(c.frequency);
        b->setFilterBandwidth(c.octaves);
        b->setFilterEnabled(true);
        b->reset();
        // Adding 0.5 rounds to the nearest sample, so a float product just under 441 does not lose
        // one. Output from this index on is the filter's own impulse response.
        const std::size_t lag = static_cast<std::size_t>(c.rate * 0.01f + 0.5f), n = 32768;
        const auto y = impulse(*b, lag + n);
        // The reference takes its edges from the block, so the comparison is about the filter's
        // shape and not where the edges were placed. The square root of two is the Butterworth
        // damping term.
        const double gl = b->edgeCoefficients[0] * 0.5, gh = b->edgeCoefficients[2] * 0.5, k = 1.41421354;
        for (double f = 20.0; f <= 20000.0; f *= 1.12) {
            const double w = 2.0 * 3.141592653589793 * f / c.rate;
            std::complex<double> h = 0;
            for (std::size_t i = 0; i < n; ++i)
                h += double(y[lag + i].left) * std::polar(1.0, -w * double(i));
            // The bilinear transform maps the digital angle w to the analog frequency tan(w / 2),
            // the same scale as gl and gh.
            const std::complex<double> j(0.0, std::tan(w / 2.0));
            const std::complex<double> sl = j / gh, sh = j / gl;
            const std::complex<double> want = 1.0 / (sl * sl + k * sl + 1.0) * (sh * sh / (sh * sh + k * sh + 1.0));
            EXPECT_NEAR(20.0 * std::log10(std::abs(h)), 20.0 * std::log10(std::abs(want)), 0.05)
                << c.rate << " Hz rate, " << c.frequency << " Hz, at " << f;
        }
    }
}

// Both blocks get the same input with the filter off, so their outputs must match exactly while
// the coefficients of one move. The 8000 samples cover a third of the default 2 Hz cycle, enough
// to carry the edges away from rest.
TEST(delay_block, filter_modulation_moves_the_edges_even_with_the_filter_off)
{
    auto plain = std::make_unique<Delay>(48000.0f);
    auto moved = std::make_unique<Delay>(48000.0f);
    moved->setModulationAmountFilter(1.0f);
    const float rest = moved->edgeCoefficients[0];
    std::vector<Pair> a, b;
    for (int i = 0; i < 8000; ++i) {
        const Pair x{std::sin(0.01f * float(i)), std::cos(0.02f * float(i))};
        a.push_back(plain->tick(x));
        b.push_back(moved->tick(x));
    }
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i].left, b[i].left) << i;
    const float last = moved->edgeCoefficients[0];
    EXPECT_NE(last, rest);
    // Back to no modulation: the last modulated edges stay until the next set.
    moved->setModulationAmountFilter(0.0f);
    moved->tick({0.0f, 0.0f});
    EXPECT_EQ(moved->edgeCoefficients[0], last);
    // Sets the frequency the block was built with; the edges are worked out afresh and return to
    // their first value exactly.
    moved->setFilterFrequency(1000.0f);
    EXPECT_EQ(moved->edgeCoefficients[0], rest);
}

// Every 25 ms less one sample the faded-out tap moves to the current time.
TEST(delay_block, fade_mode_moves_the_idle_tap_to_the_current_time)
{
    auto b = std::make_unique<Delay>(48000.0f);
    b->setSmoothingMode(SmoothingMode::fade);
    b->setDelayTimes({0.02f, 0.01f});
    // The first tick already starts a fade: tap B takes the new times, 0.02 x 48000 - 1 = 959 and
    // 479, while tap A stays at 5999 and fades out.
    b->tick({0.0f, 0.0f});
    EXPECT_EQ(b->activeTap, 1u);
    EXPECT_DOUBLE_EQ(b->fadeTapA.left, 5999.0);
    EXPECT_DOUBLE_EQ(b->fadeTapB.left, 959.0);
    EXPECT_DOUBLE_EQ(b->fadeTapB.right, 479.0);
    EXPECT_EQ(b->fadeRamp.remaining, 1198u);
    // A time set during a fade has to wait. After 1198 more ticks the ramp is full and tap B is
    // still the active one; the next tick gives the idle tap A the new 1439, and tap B keeps 959
    // while it fades out.
    b->setDelayTimes({0.03f, 0.03f});
    for (int i = 0; i < 1198; ++i)
        b->tick({0.0f, 0.0f});
    EXPECT_EQ(b->activeTap, 1u);
    EXPECT_FLOAT_EQ(b->fadeRamp.current, 1.0f);
    b->tick({0.0f, 0.0f});
    EXPECT_EQ(b->activeTap, 0u);
    EXPECT_DOUBLE_EQ(b->fadeTapA.left, 1439.0);
    EXPECT_DOUBLE_EQ(b->fadeTapB.left, 959.0);
}

} // namespace
