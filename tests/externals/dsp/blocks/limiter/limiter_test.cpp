// The limiter block: its routine table, thresholds, clips and signal paths.
#include "externals/dsp/blocks/limiter/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::limiter;

// Frames pass through one block in order and its state remains afterwards, so a second call
// continues where the first stopped.
std::vector<Pair> play(Limiter &b, const std::vector<Pair> &in)
{
    std::vector<Pair> out;
    for (const Pair &x : in)
        out.push_back(b.tick(x));
    return out;
}

// The right channel is a cosine at 0.7 of the left's step, so the channels differ and both mid and
// side carry signal. It starts at full amplitude, which also tests the onset.
std::vector<Pair> sine(std::size_t n, float amplitude, float step = 0.05f)
{
    std::vector<Pair> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = {amplitude * std::sin(step * float(i)), amplitude * std::cos(0.7f * step * float(i))};
    return x;
}

// Takes the larger magnitude of both channels, and returns 0 when from lies at or past the end.
float peakFrom(const std::vector<Pair> &y, std::size_t from)
{
    float p = 0;
    for (std::size_t i = from; i < y.size(); ++i)
        p = std::max({p, std::fabs(y[i].left), std::fabs(y[i].right)});
    return p;
}

TEST(limiter_block, constructs_with_the_documented_fields)
{
    Limiter b(48000);
    EXPECT_TRUE(b.releaseToUnity);
    EXPECT_TRUE(b.autoRelease);
    EXPECT_EQ(b.linkAmountLeftRight, 1.0f);
    EXPECT_EQ(b.linkAmountMidSide, 0.0f);
    EXPECT_EQ(b.stage1.lookahead, 128u);
    EXPECT_EQ(b.stage1.window, 128u);
    EXPECT_EQ(b.stage2.lookahead, 64u);
    // The second stage's window is one sample longer than its look-ahead, unlike the first stage,
    // where the two are equal.
    EXPECT_EQ(b.stage2.window, 65u);
    EXPECT_EQ(b.stage2.linkAmount, 1.0f);
    // The default index adds 4 for a full link, 2 for release to unity and 1 for automatic
    // release. Standard mode, left/right routing and a switched-off maximizer add nothing.
    EXPECT_EQ(b.routineIndex(), 4u + 2u + 1u);
}

TEST(limiter_block, the_table_holds_a_routine_for_each_mode_and_flag)
{
    Limiter b(48000);
    // Three modes of 32 routines each fill entries 0 to 95. Entries from 96 on must test as empty.
    for (std::size_t i = 0; i < Limiter::Switcher::entries; ++i)
        EXPECT_EQ(static_cast<bool>(b.routines().entry(i)), i < 96) << i;
    // The index is mode * 32, plus 16 for mid/side, 8 for the maximizer, 4 for linked, 2 for
    // release to unity and 1 for automatic release. Only a link of exactly 1 counts as linked:
    // 0.999 gives 3, not 7. The last row is 64 + 16 + 8 + 4 + 2 = 94.
    const struct {
        LimiterMode mode;
        LimiterRouting routing;
        bool maximizer;
        float link;
        bool automatic;
        std::size_t index;
    } rows[] = {
        {LimiterMode::standard, LimiterRouting::leftRight, false, 1.0f, true, 7},
        {LimiterMode::standard, LimiterRouting::leftRight, false, 0.999f, true, 3},
        {LimiterMode::softClip, LimiterRouting::midSide, false, 1.0f, false, 32 + 16 + 4 + 2},
        {LimiterMode::truePeak, LimiterRouting::leftRight, true, 0.0f, true, 64 + 8 + 2 + 1},
        {LimiterMode::truePeak, LimiterRouting::midSide, true, 1.0f, false, 64 + 16 + 8 + 4 + 2},
    };
    for (const auto &r : rows) {
        Limiter l(48000);
        l.setMode(r.mode);
        l.setRouting(r.routing);
        l.setMaximizerModeEnabled(r.maximizer);
        // Each routing has its own link amount, so both are set and the row's value applies
        // whichever routing it chose.
        l.setLinkAmount(r.link);
        l.setLinkAmountMidSide(r.link);
        l.setAutoReleaseEnabled(r.automatic);
        EXPECT_EQ(l.routineIndex(), r.index);
    }
}

TEST(limiter_block, every_routine_runs)
{
    // One block goes through all these settings, so each routine starts from the state the
    // previous one left, as it does when a setting changes during playback.
    Limiter b(48000);
    for (int mode = 0; mode < 3; ++mode)
        for (int routing = 0; routing < 2; ++routing)
            for (int m = 0; m < 2; ++m)
                for (float link : {1.0f, 0.5f})
                    for (int a = 0; a < 2; ++a) {
                        b.setMode(static_cast<LimiterMode>(mode));
                        b.setRouting(static_cast<LimiterRouting>(routing));
                        b.setMaximizerModeEnabled(m != 0);
                        b.setLinkAmount(link);
                        b.setLinkAmountMidSide(link);
                        b.setAutoReleaseEnabled(a != 0);
                        const Pair y = b.tick({0.1f, 0.1f});
                        ASSERT_TRUE(std::isfinite(y.left)) << mode << routing << m << link << a;
                    }
}

TEST(limiter_block, stage_thresholds_follow_mode_routing_and_maximizer)
{
    // The first stage aims at the ceiling, or at the maximizer threshold when that is on. Soft
    // clip raises it by 1.15 in left/right routing, so 0.25 becomes 0.2875, but not in mid/side.
    // The second stage takes the ceiling or the maximizer output.
    const struct {
        LimiterMode mode;
        LimiterRouting routing;
        bool maximizer;
        float stage1, stage2;
    } rows[] = {
        {LimiterMode::standard, LimiterRouting::leftRight, false, 0.5f, 0.5f},
        {LimiterMode::softClip, LimiterRouting::leftRight, false, 0.5f * 1.15f, 0.5f},
        {LimiterMode::softClip, LimiterRouting::midSide, false, 0.5f, 0.5f},
        {LimiterMode::standard, LimiterRouting::leftRight, true, 0.25f, 0.8f},
        {LimiterMode::softClip, LimiterRouting::leftRight, true, 0.25f * 1.15f, 0.8f},
    };
    for (const auto &r : rows) {
        Limiter b(48000);
        // The levels are set before mode, routing and maximizer, so those later setters have to
        // work out the thresholds again from the stored values.
        b.setCeiling(0.5f);
        b.setMaximizerThreshold(0.25f);
        b.setMaximizerOutput(0.8f);
        b.setMode(r.mode);
        b.setRouting(r.routing);
        b.setMaximizerModeEnabled(r.maximizer);
        EXPECT_FLOAT_EQ(b.stage1.threshold[0], r.stage1);
        EXPECT_FLOAT_EQ(b.stage1.threshold[1], r.stage1);
        EXPECT_FLOAT_EQ(b.stage2.threshold[0], r.stage2);
    }
}

TEST(limiter_block, true_peak_flags_change_the_delay_by_six)
{
    Limiter b(48000);
    // In left/right routing the first stage does the true-peak detection. Mid/side moves it to the
    // second stage, and the 6 extra samples move with it: 134 and 64 become 128 and 70.
    b.setMode(LimiterMode::truePeak);
    EXPECT_TRUE(b.stage1.truePeak);
    EXPECT_EQ(b.stage1.audioDelay, 134u);
    EXPECT_EQ(b.stage2.audioDelay, 64u);
    b.setRouting(LimiterRouting::midSide);
    EXPECT_FALSE(b.stage1.truePeak);
    EXPECT_TRUE(b.stage2.truePeak);
    EXPECT_EQ(b.stage1.audioDelay, 128u);
    EXPECT_EQ(b.stage2.audioDelay, 70u);
}

TEST(limiter_block, outputs_stay_within_the_ceiling_in_every_mode)
{
    for (const float rate : {44100.0f, 96000.0f, 192000.0f})
        for (int mode = 0; mode < 3; ++mode)
            for (int routing = 0; routing < 2; ++routing) {
                Limiter b(rate);
                b.setCeiling(0.5f);
                b.setMode(static_cast<LimiterMode>(mode));
                b.setRouting(static_cast<LimiterRouting>(routing));
                // Full amplitude against a ceiling of 0.5 asks for about half the gain throughout.
                // The upper bound is checked from the first frame, attack included.
                const auto y = play(b, sine(20000, 1.0f));
                // Mid/side with a second stage: a hair above, from the interpolated peaks it cannot see.
                const float tolerance = routing == 1 && mode != 1 ? 0.01f : 0.0f;
                EXPECT_LE(peakFrom(y, 0), 0.5f + tolerance) << rate << " " << mode << " " << routing;
                // A lower bound on the settled half keeps a silent or far too quiet output from
                // passing.
                EXPECT_GT(peakFrom(y, 10000), 0.4f) << rate << " " << mode << " " << routing;
            }
}

TEST(limiter_block, soft_clip_is_the_square_root_of_tanh)
{
    // For small x the curve is nearly the identity, and for large x it flattens at a. With a = 1,
    // 0.5 gives sqrt(tanh(0.25)) = 0.4949; with a = 0.5, -20 gives -0.5.
    const struct {
        float x, a;
    } rows[] = {{0.01f, 1.0f}, {0.5f, 1.0f}, {-0.5f, 1.0f}, {3.0f, 0.5f}, {-20.0f, 0.5f}};
    for (const auto &r : rows) {
        const double want = (r.x < 0 ? -1 : 1) * r.a * std::sqrt(std::tanh(double(r.x / r.a) * (r.x / r.a)));
        EXPECT_NEAR(softClip(r.x, r.a), want, 1e-6) << r.x;
    }
    // The square loses the sign, so it has to be put back, for negative zero too.
    EXPECT_EQ(std::signbit(softClip(-0.0f, 1.0f)), true);
    EXPECT_NEAR(softClip(0.001f, 1.0f), 0.001f, 1e-6);
}

TEST(limiter_block, the_maximizer_replaces_the_input_gain_by_threshold_and_make_up)
{
    Limiter b(48000);
    // If this gain were still applied, the input would fall to 0.05. In maximizer mode the input
    // sits just at the threshold, needs no reduction, and is made up by 1.0 / 0.5 = 2.
    b.setGain(0.1f);
    b.setMaximizerThreshold(0.5f);
    b.setMaximizerOutput(1.0f);
    b.setMaximizerModeEnabled(true);
    const auto y = play(b, std::vector<Pair>(2000, Pair{0.5f, 0.5f}));
    // Only the first stage's 128 samples of delay apply in left/right routing, so frame 128 is the
    // first to carry signal.
    EXPECT_EQ(y[127].left, 0.0f);
    EXPECT_FLOAT_EQ(y[128].left, 1.0f);
    EXPECT_FLOAT_EQ(y[1999].right, 1.0f);
}

TEST(limiter_block, mid_side_delays_by_both_stages_and_leaves_quiet_signals_alone)
{
    const struct {
        LimiterMode mode;
        // Standard and true peak run both stages, which gives 192 and 198 samples. Soft clip
        // delays by the first stage alone.
        std::size_t delay;
    } rows[] = {{LimiterMode::standard, 128 + 64}, {LimiterMode::truePeak, 128 + 70}, {LimiterMode::softClip, 128}};
    for (const auto &r : rows) {
        Limiter b(48000);
        b.setRouting(LimiterRouting::midSide);
        b.setMode(r.mode);
        const auto x = sine(3000, 0.01f);
        const auto y = play(b, x);
        for (std::size_t i = 0; i < y.size(); ++i) {
            const Pair want = i < r.delay ? Pair{} : x[i - r.delay];
            // The tolerance covers the rounding of the trip to mid/side and back; the gains
            // themselves should stay at 1.
            ASSERT_NEAR(y[i].left, want.left, 2e-7) << int(r.mode) << " " << i;
            ASSERT_NEAR(y[i].right, want.right, 2e-7) << int(r.mode) << " " << i;
        }
    }
}

TEST(limiter_block, the_maximizer_switch_clears_the_audio_and_mode_changes_do_not)
{
    // The 100 loud frames are still in the 128-sample delay when the change is made. The 200
    // silent ones then push out whatever survived it.
    const auto after = [](auto change) {
        Limiter b(48000);
        play(b, std::vector<Pair>(100, Pair{0.2f, 0.2f}));
        change(b);
        return play(b, std::vector<Pair>(200, Pair{}));
    };
    // The maximizer is already off here, so the audio must be cleared even when the call sets the
    // value it already has.
    const auto cleared = after([](Limiter &b) { b.setMaximizerModeEnabled(false); });
    EXPECT_EQ(peakFrom(cleared, 0), 0.0f);
    // The unary plus turns each lambda into a plain function pointer, because the list needs a
    // single element type. The long_ look-ahead delays by 256, so its loud frames appear from
    // silent frame 156 on, within the 200 played.
    for (auto change : {+[](Limiter &b) { b.setMode(LimiterMode::softClip); },
                        +[](Limiter &b) { b.setRouting(LimiterRouting::midSide); },
                        +[](Limiter &b) { b.setCeiling(0.9f); }, +[](Limiter &b) { b.setLinkAmount(0.3f); },
                        +[](Limiter &b) { b.setLookahead(LimiterLookahead::long_); }})
        EXPECT_GT(peakFrom(after(change), 0), 0.15f);
}

TEST(limiter_block, switching_routing_takes_that_routings_link)
{
    Limiter b(48000);
    b.setLinkAmount(0.7f);
    b.setLinkAmountMidSide(0.2f);
    // Setting the mid/side link while left/right is active must only store it. The stage takes it
    // up when the routing switches, and gets 0.7 back on return.
    EXPECT_EQ(b.stage1.linkAmount, 0.7f);
    b.setRouting(LimiterRouting::midSide);
    EXPECT_EQ(b.stage1.linkAmount, 0.2f);
    b.setRouting(LimiterRouting::leftRight);
    EXPECT_EQ(b.stage1.linkAmount, 0.7f);
}

} // namespace
