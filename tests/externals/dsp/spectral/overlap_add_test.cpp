/*
 * Checks ring buffers, two countdown triggers and an overlap-add stage, first alone and then
 * joined into a streaming loop. The stage keeps an input ring, an output ring, a window and two
 * callables, analysis and synthesis, which a driver calls once per hop. Samples go into the input
 * ring, are cut into windowed frames, and come back out of the output ring as the sum of
 * overlapping frames. Unchanged frames must therefore return the input, delayed by one frame plus
 * one hop. That holds only while the window carries the right gain and each hop refills the output
 * ring before it adds a frame.
 */
#include "externals/dsp/spectral/overlap_add.h"

#include "externals/dsp/spectral/countdown_trigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

using kelmara::blocks::CountdownTrigger;
using kelmara::blocks::OneShotCountdownTrigger;
using kelmara::blocks::OverlapAdd;
using kelmara::blocks::RingBuffer;
using kelmara::blocks::StftPhase;
using kelmara::blocks::StftStrategy;
using kelmara::blocks::StftSynthesis;
using kelmara::blocks::StftTraits;
using kelmara::dsp::Sampling;
using kelmara::dsp::StereoPair;
using kelmara::dsp::WindowPrototype;
using kelmara::dsp::WindowPrototypes;

namespace {

using Pair = StereoPair<float>;
using Traits512 = StftTraits<Pair, 512, 4, 0>;
using Traits1024x2 = StftTraits<Pair, 1024, 2, 0>;
using Traits1024x4 = StftTraits<Pair, 1024, 4, 0>;

// The driver's order, played here: per sample push, pop, tick; per hop zeros
// into the accumulator, synthesis of the previous frame, analysis of the
// current input. Frames pass through unchanged.
template <typename Traits> struct Driver {
    static constexpr std::size_t N = Traits::frameSize, H = Traits::hop;
    using Stage = OverlapAdd<Traits>;

    // The frame starts as zeros because the first hop synthesises it before any analysis has
    // written to it.
    Driver(StftStrategy strategy, WindowPrototype prototype)
        : stage(std::make_unique<Stage>(strategy, prototype)), frame(std::make_unique<typename Stage::Frame>()),
          trigger(H)
    {
        (*frame)[0].fill(0);
        (*frame)[1].fill(0);
        // The callback captures this, so a driver has to stay where it was built; a moved one
        // would leave the trigger pointing at the old address.
        trigger.callback = [this] { hop(); };
    }

    void hop()
    {
        // The H pops since the last hop left H free places at the ring's end. The zeros fill them,
        // so the frame is added over the whole ring and its tail lands on silence.
        stage->output.pushZeros(std::min(stage->output.capacity, H));
        // Synthesis has to come before analysis because both use the same frame. Swapped, each
        // frame would be played in the hop that analysed it, and the delay would shrink from N + H
        // to N.
        stage->synthesis(typename Stage::FrameView{std::span<const float, N>((*frame)[0]), std::span<const float, N>((*frame)[1])},
                         stage->window, stage->output);
        stage->analysis(stage->input, stage->window, *frame);
        ++hops;
    }

    Pair tick(Pair x)
    {
        // The push comes before the tick so that a hop sees the current sample as its newest. The
        // pop also comes before it, so a frame added in this tick is first heard on the next
        // sample.
        stage->input.push(x);
        const Pair y = stage->output.pop();
        trigger.tick();
        return y;
    }

    std::unique_ptr<Stage> stage;
    std::unique_ptr<typename Stage::Frame> frame;
    CountdownTrigger trigger;
    int hops = 0;
};

// The fixed seed gives every run the same samples, so a failing index can be reproduced.
std::vector<Pair> noise(std::size_t n)
{
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<Pair> x(n);
    for (Pair &p : x)
        p = {d(generator), d(generator)};
    return x;
}

// A frame analysed at the end of sample jH - 1 starts with sample jH - N and is heard from sample
// (j + 1)H on, which makes the delay N + H. For 512/4 that is 512 + 128 = 640 samples.
template <typename Traits> void expectDelayedCopy(StftStrategy strategy, WindowPrototype prototype)
{
    constexpr std::size_t N = Traits::frameSize, H = Traits::hop, latency = N + H;
    Driver<Traits> driver(strategy, prototype);
    const auto x = noise(latency + 6 * N);
    double worst = 0;
    for (std::size_t t = 0; t < x.size(); ++t) {
        const Pair y = driver.tick(x[t]);
        // Up to here the output stems from places the input ring filled with zeros at
        // construction, so the comparison can be exact. Later samples carry window and rounding
        // errors and get a tolerance.
        if (t < latency) {
            ASSERT_EQ(y.left, 0.f) << t;
            ASSERT_EQ(y.right, 0.f) << t;
        } else {
            worst = std::max({worst, double(std::fabs(y.left - x[t - latency].left)),
                              double(std::fabs(y.right - x[t - latency].right))});
        }
    }
    EXPECT_LT(worst, 1e-5);
}

// The periodic form divides by n, not n - 1, so the peak of 1 falls exactly on n / 2: hann(256,
// 512) is 1.
double hann(std::size_t i, std::size_t n) { return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n)); }

} // namespace

TEST(RingBuffer, is_full_of_zeros_from_construction_and_overwrites_the_oldest)
{
    RingBuffer<float> f(4);
    RingBuffer<bool> b(3);
    RingBuffer<Pair> p(2);
    ASSERT_EQ(f.size(), 4u);
    ASSERT_EQ(b.size(), 3u);
    ASSERT_EQ(p.size(), 2u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(f[i], 0.f);
    EXPECT_FALSE(b[0] || b[1] || b[2]);
    EXPECT_TRUE(p[1] == Pair(0.f));

    // Index 0 is the oldest element. The two pushes turn 0, 0, 0, 0 into 0, 0, 1, 2, and the pop
    // below takes a zero from the front.
    f.push(1);
    f.push(2);
    EXPECT_EQ(f.size(), 4u);
    EXPECT_EQ(f[2], 1.f);
    EXPECT_EQ(f[3], 2.f);
    EXPECT_EQ(f.pop(), 0.f);
    EXPECT_EQ(f.size(), 3u);
    f.pushZeros(3); // one fills the gap, two drop the oldest
    ASSERT_EQ(f.size(), 4u);
    // The ring held 0, 1, 2 before the three zeros and holds 2, 0, 0, 0 after them.
    EXPECT_EQ(f[0], 2.f);
    EXPECT_EQ(f[1], 0.f);

    // After the reset the size follows the length set here, not the capacity of 4, and the 2 at
    // the front has given way to a zero.
    f.length = 2;
    f.reset();
    EXPECT_EQ(f.size(), 2u);
    EXPECT_EQ(f.front(), 0.f);

    RingBuffer<float> none(0); // full and empty at once: a push keeps nothing
    none.push(1);
    none.pushZeros(3);
    EXPECT_EQ(none.size(), 0u);
}

TEST(RingBuffer, refuses_a_capacity_beyond_the_allocator_with_its_length_error)
{
    // A plain try block is used because the message is compared too. An exception of another type
    // passes the handler and is reported by the test framework.
    try {
        RingBuffer<bool> tooLarge(std::numeric_limits<std::size_t>::max());
        FAIL() << "no error";
    } catch (const std::length_error &e) {
        EXPECT_STREQ(e.what(), "circular_buffer");
    }
}

TEST(CountdownTrigger, runs_its_callback_on_every_period_th_tick)
{
    struct Log {
        int tick = 0;
        std::vector<int> at;
    } log;
    CountdownTrigger trigger(128);
    trigger.tick(); // the no-op until a callback is installed
    Log *l = &log;
    trigger.callback = [l] { l->at.push_back(l->tick); };
    // Counting starts at 2 because the tick without a callback has already used up the first of
    // the 128 steps. If it had not counted, the first entry would be 129.
    for (log.tick = 2; log.tick <= 128 * 3; ++log.tick)
        trigger.tick();
    EXPECT_EQ(log.at, (std::vector<int>{128, 256, 384}));
}

TEST(OneShotCountdownTrigger, runs_once_on_the_armed_step_and_idles_at_zero)
{
    // Arming with n fires on the n-th tick after it, and arming with 0 does not fire at all.
    struct Case {
        std::size_t count;
        int firesAt; // 0: never
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {11, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        OneShotCountdownTrigger trigger;
        struct Log {
            int step = 0;
            std::vector<int> at;
        } log;
        Log *l = &log;
        trigger.callback = [l] { l->at.push_back(l->step); };
        trigger.arm(c.count);
        // Thirty steps are more than twice the largest count, so a trigger that rearmed itself
        // would fire again, at 22 for a count of 11, and the log would differ.
        for (log.step = 1; log.step <= 30; ++log.step)
            trigger.tick();
        EXPECT_EQ(log.at, c.firesAt ? std::vector<int>{c.firesAt} : std::vector<int>{});
        EXPECT_EQ(trigger.remaining, 0u);
    }
}

TEST(OverlapAdd, folds_the_overlap_gain_into_the_window)
{
    // Linear synthesis applies the window once, so its gain is the hop over the window's sum: 128
    // / 512 = 0.25 for the rectangle. Least squares applies it in both analysis and synthesis, so
    // its gain is the root of the hop over the sum of squares: sqrt(128 / 512) = 0.5.
    struct Case {
        StftSynthesis synthesis;
        bool hannWindow;
        double (*expected)(std::size_t i); // for 512/4
    } cases[] = {
        {StftSynthesis::LinearOverlapAdd, false, [](std::size_t) { return 0.25; }},
        {StftSynthesis::LeastSquaresOverlapAdd, false, [](std::size_t) { return 0.5; }},
        // Sum of the squared periodic Hann window: 3N/8 = 192.
        {StftSynthesis::LeastSquaresOverlapAdd, true, [](std::size_t i) { return hann(i, 512) * std::sqrt(128.0 / 192.0); }},
        // Sum of the window: N/2 = 256.
        {StftSynthesis::LinearOverlapAdd, true, [](std::size_t i) { return hann(i, 512) * 0.5; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.synthesis) * 2 + c.hannWindow);
        const WindowPrototype prototype =
            c.hannWindow ? WindowPrototypes::makeHann(512, Sampling::Periodic) : WindowPrototype{512, WindowPrototype::Rectangular{}};
        const auto stage = std::make_unique<OverlapAdd<Traits512>>(StftStrategy{c.synthesis, StftPhase::ZeroPhase}, prototype);
        for (std::size_t i = 0; i < 512; ++i)
            ASSERT_NEAR(stage->window[i], c.expected(i), 1e-6) << i;
    }
    const auto resonator = std::make_unique<OverlapAdd<Traits1024x2>>(
        StftStrategy{StftSynthesis::LinearOverlapAdd, StftPhase::ZeroPhase}, WindowPrototypes::makeHann(1024, Sampling::Periodic));
    // With two overlaps the hop is 512 and the Hann window also sums to 512, so the gain is 1 and
    // the centre keeps its peak value.
    EXPECT_NEAR(resonator->window[512], 1.0, 1e-6);
}

TEST(OverlapAdd, reproduces_unchanged_frames_delayed_by_frame_and_hop)
{
    const auto hann512 = WindowPrototypes::makeHann(512, Sampling::Periodic);
    const auto hann1024 = WindowPrototypes::makeHann(1024, Sampling::Periodic);
    for (const StftPhase phase : {StftPhase::LinearPhase, StftPhase::ZeroPhase}) {
        SCOPED_TRACE(int(phase));
        expectDelayedCopy<Traits512>({StftSynthesis::LinearOverlapAdd, phase}, hann512);
        expectDelayedCopy<Traits512>({StftSynthesis::LeastSquaresOverlapAdd, phase}, hann512);
        expectDelayedCopy<Traits1024x4>({StftSynthesis::LeastSquaresOverlapAdd, phase}, hann1024);
        // Two overlaps run with linear synthesis only. Hann windows half a frame apart add up to 1
        // everywhere, but their squares add up to between 0.5 and 1, which no constant gain can
        // level.
        expectDelayedCopy<Traits1024x2>({StftSynthesis::LinearOverlapAdd, phase}, hann1024);
    }
    // The freeze-and-delay device's larger frames: latencies 2560 to 20480.
    const StftStrategy device{StftSynthesis::LeastSquaresOverlapAdd, StftPhase::ZeroPhase};
    expectDelayedCopy<StftTraits<Pair, 2048, 4, 0>>(device, WindowPrototypes::makeHann(2048, Sampling::Periodic));
    expectDelayedCopy<StftTraits<Pair, 4096, 4, 0>>(device, WindowPrototypes::makeHann(4096, Sampling::Periodic));
    expectDelayedCopy<StftTraits<Pair, 8192, 4, 0>>(device, WindowPrototypes::makeHann(8192, Sampling::Periodic));
    expectDelayedCopy<StftTraits<Pair, 16384, 4, 0>>(device, WindowPrototypes::makeHann(16384, Sampling::Periodic));
}

TEST(OverlapAdd, zero_phase_analysis_moves_the_window_centre_to_index_zero)
{
    const auto stage = std::make_unique<OverlapAdd<Traits512>>(
        StftStrategy{StftSynthesis::LinearOverlapAdd, StftPhase::ZeroPhase}, WindowPrototypes::makeHann(512, Sampling::Periodic));
    // Push so that the ring's storage wraps: the impulse is element N/2.
    for (std::size_t i = 0; i < 512 + 100; ++i)
        stage->input.push(i == 100 + 256 ? Pair(1.f, -2.f) : Pair(0.f));
    auto frame = std::make_unique<OverlapAdd<Traits512>::Frame>();
    stage->analysis(stage->input, stage->window, *frame);
    // Of the 612 pushed samples the ring keeps numbers 100 to 611, so the impulse at 356 is
    // element 256. Half a frame of rotation brings it to index 0. Scaling by 1 and by -2 is exact
    // in binary floating point, hence the exact comparisons.
    EXPECT_EQ((*frame)[0][0], stage->window[256]);
    EXPECT_EQ((*frame)[1][0], -2 * stage->window[256]);
    for (std::size_t i = 1; i < 512; ++i)
        ASSERT_EQ((*frame)[0][i], 0.f) << i;
}

TEST(OverlapAdd, leaves_callables_empty_for_unknown_strategies)
{
    // An unknown phase leaves both callables empty, whatever the synthesis value is. An unknown
    // synthesis value leaves only the synthesis callable empty, so analysis can still be called.
    struct Case {
        int synthesis, phase;
        bool analysis, synthesisSet;
    } cases[] = {
        {0, 0, true, true}, {1, 1, true, true}, {2, 0, true, false}, {0, 2, false, false}, {-1, 1, true, false}, {1, 7, false, false},
    };
    const auto prototype = WindowPrototypes::makeHann(512, Sampling::Periodic);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.synthesis * 10 + c.phase);
        const auto stage = std::make_unique<OverlapAdd<Traits512>>(
            StftStrategy{StftSynthesis(c.synthesis), StftPhase(c.phase)}, prototype);
        EXPECT_EQ(bool(stage->analysis), c.analysis);
        EXPECT_EQ(bool(stage->synthesis), c.synthesisSet);
    }
}

// The prototype's length is a run-time value while the frame size is a template argument, so a
// mismatch such as 256 against 512 shows up as an exception from the constructor.
TEST(OverlapAdd, refuses_a_window_of_another_length)
{
    const StftStrategy strategy{StftSynthesis::LinearOverlapAdd, StftPhase::ZeroPhase};
    EXPECT_THROW(OverlapAdd<Traits512>(strategy, WindowPrototypes::makeHann(256, Sampling::Periodic)), std::invalid_argument);
}
