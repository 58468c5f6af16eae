// The modulation block without the kernel: its phase, the six generators
// against the values their shapes give, and the eighteen transformers
// against their formulas, switched and reset as the objects do.
#include "externals/devices/modulators/blocks/pland/modulation_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::pland;

// Sample counts in the tests below follow from this rate: a cycle at 1 Hz is 48000 samples, one at
// 100 Hz is 480, and 0.01 s is 480.
constexpr float k_rate = 48000.0f;

// A block as the objects leave it after set-up: the generator chosen, the
// settings applied, a reset.
ModulationBlock made(ModGeneratorType t, float m1, float m2, float f = 1.0f)
{
    // The block comes back by value, so a test can go on changing its copy without touching
    // another test's block.
    ModulationBlock b(k_rate);
    b.setGenerator(t);
    b.setFrequency(f);
    b.setMacro1(m1);
    b.setMacro2(m2);
    b.setTransformerType(0, ModTransformerType::Bypass);
    b.setTransformerType(1, ModTransformerType::Bypass);
    // The reset comes last, once everything is set, so the first tick of the returned block is
    // taken at phase 0.
    b.reset();
    return b;
}

// The phases the generator sees, accumulated in float as the block does.
std::vector<float> phases(float f, std::size_t n)
{
    std::vector<float> out;
    float p = 0;
    // The step is rounded to float once and then added repeatedly, so these phases carry the same
    // rounding drift as the block's; exact values of i * f / rate would move away from it over a
    // long run.
    const float inc = f / k_rate;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(p);
        p += inc;
        // One subtraction is enough as long as f is below the sample rate, since the step is then
        // less than 1.
        if (p >= 1.0f)
            p -= 1.0f;
    }
    return out;
}

TEST(ModulationBlock, generator_sees_the_phase_before_each_step)
{
    ModulationBlock b = made(ModGeneratorType::Ramp, 1.0f, 0.5f); // a rising saw: 2p - 1
    // At 1 Hz a cycle takes 48000 samples, so 96001 samples are two cycles and one sample more.
    const std::vector<float> ps = phases(1.0f, 96001);
    int wraps = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const auto o = b.tick();
        ASSERT_NEAR(o.generator, 2.0f * ps[i] - 1.0f, 1e-4) << i; // through the fast power
        // A phase lower than the one before marks a wrap. The count is taken from the reference
        // phases, which the block has to match sample by sample.
        if (i > 0 && ps[i] < ps[i - 1])
            ++wraps;
    }
    EXPECT_EQ(wraps, 2);
    // At phase 0 the value must be exactly -1, without the tolerance that the bent path needs
    // elsewhere in the cycle.
    EXPECT_EQ(made(ModGeneratorType::Ramp, 1.0f, 0.5f).tick().generator, -1.0f);
}

TEST(ModulationBlock, frequency_above_half_the_rate_wraps_by_one_subtraction)
{
    ModulationBlock b = made(ModGeneratorType::Ramp, 1.0f, 0.5f, 30000.0f);
    b.tick();
    // The step is 30000 / 48000 = 0.625. After a tick the member already holds the phase of the
    // next one: 0.625 first, then 1.25 - 1 = 0.25.
    EXPECT_FLOAT_EQ(b.phase, 0.625f);
    b.tick();
    EXPECT_FLOAT_EQ(b.phase, 0.25f);
}

TEST(ModulationBlock, outputs_the_raw_value_and_the_second_slot_unclamped)
{
    ModulationBlock b = made(ModGeneratorType::Alternate, 0.0f, 1.0f);
    // At amount 0 the attenuverter passes its input unchanged, so the second output shows exactly
    // what reached the slot.
    b.setTransformerType(1, ModTransformerType::Attenuverter);
    b.setTransformerAmount(1, 0.0f);
    // Macros map to levels as 2m - 1, so -1 gives -3, a level outside the -1..1 range, which makes
    // the clamp visible.
    b.setMacro1(-1.0f); // level -3
    const auto o = b.tick();
    EXPECT_FLOAT_EQ(o.generator, -3.0f);
    EXPECT_FLOAT_EQ(o.transformed, -1.0f); // clamped on its way in
}

TEST(Alternate, first_half_then_second_level_from_exactly_half)
{
    Alternate a;
    a.setMacro1(0.0f);
    a.setMacro2(1.0f);
    // Macro 0 stands for level -1 and macro 1 for level 1. The first level is played for phases
    // below 0.5, the second from 0.5 itself.
    EXPECT_EQ(a.tick(0.0f), -1.0f);
    EXPECT_EQ(a.tick(0.4999f), -1.0f);
    EXPECT_EQ(a.tick(0.5f), 1.0f);
    EXPECT_EQ(a.tick(0.99f), 1.0f);
}

TEST(BasicShapes, macro_corners_give_sine_triangle_square_and_pulse)
{
    // An odd polynomial close to sine for angles from -pi/2 to pi/2. The expectation uses it in
    // place of std::sin because the tolerance below is only 2e-6.
    const auto poly = [](double a) {
        const double a2 = a * a;
        return a * (0.9999983 + a2 * (-0.16664949 + a2 * (0.0083048251 + a2 * -0.00018284567)));
    };
    // A triangle that starts like a sine: 0 at p = 0, 1 at 0.25, 0 at 0.5 and -1 at 0.75. Scaled
    // by pi/2 it is also the angle fed to the polynomial, which keeps that angle inside the range
    // it fits.
    const auto tri = [](double p) { return 1 - std::fabs(2 - std::fabs(4 * p - 3)); };
    const struct {
        float m1, m2;
        // Each row receives both helper curves as plain function pointers, as the row lambdas
        // cannot capture them.
        double (*expected)(double p, double (*)(double), double (*)(double));
    } rows[] = {
        {0.0f, 0.0f, [](double p, double (*s)(double), double (*t)(double)) { return s(M_PI / 2 * t(p)); }},
        {1.0f / 3.0f, 0.0f, [](double p, double (*)(double), double (*t)(double)) { return t(p); }},
        {1.0f, 0.0f, [](double p, double (*)(double), double (*)(double)) { return p < 0.5 ? 1.0 : -1.0; }},
        {1.0f, 1.0f, [](double p, double (*)(double), double (*)(double)) { return p < 0.95 ? 1.0 : -1.0; }},
    };
    for (const auto &r : rows) {
        BasicShapesModGenerator g;
        g.setMacro1(r.m1);
        g.setMacro2(r.m2);
        for (int i = 0; i < 200; ++i) {
            // The offset keeps the samples off the jumps: without it i = 100 would fall on 0.5 and
            // i = 190 on 0.95, where float rounding would decide the side. The last phase, 0.9963,
            // stays below 1.
            const float p = static_cast<float>(i) / 200.0f + 0.0013f;
            EXPECT_NEAR(g.tick(p), r.expected(p, +poly, +tri), 2e-6) << r.m1 << "/" << r.m2 << " at " << p;
        }
    }
}

TEST(Euclidean, patterns_of_the_recursive_split)
{
    // Each row gives the steps n, the onsets k and the expected order, which starts on an onset in
    // every row. The exact rotation matters: 16 steps with 5 onsets have gaps of 3, 3, 3, 3 and
    // then 4, with the long gap last.
    const struct {
        int n, k;
        std::vector<int> pattern;
    } rows[] = {
        {8, 3, {1, 0, 0, 1, 0, 0, 1, 0}},
        {8, 5, {1, 0, 1, 1, 0, 1, 1, 0}},
        {12, 5, {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0}},
        {16, 5, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
        {16, 7, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}},
        {4, 3, {1, 1, 1, 0}},
    };
    for (const auto &r : rows) {
        // The result is copied into a vector of int, so the comparison does not depend on the
        // container or element type it is returned in.
        const auto got = euclideanPattern(r.n, r.k);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), r.pattern) << r.n << "/" << r.k;
    }
}

// The onsets of each step over whole cycles: a step's first sample is 1.
std::vector<int> onsets(ModulationBlock &b, int steps, float f = 100.0f)
{
    // One step lasts one cycle of the frequency, 480 samples at 100 Hz. The division is truncated,
    // so f should divide the rate evenly or the sampled positions slide away from the step starts.
    const int per = static_cast<int>(k_rate / f);
    std::vector<int> out;
    for (int s = 0; s < steps; ++s) {
        const float first = b.tick().generator;
        for (int i = 1; i < per; ++i)
            b.tick();
        // The limit is 0.99 and not 1 because the accumulated phase need not be exactly 0 on a
        // step's first sample. Any other value is stored as -1, which matches no expected pattern.
        out.push_back(first > 0.99f ? 1 : first == 0.0f ? 0 : -1);
    }
    return out;
}

TEST(Euclidean, steps_and_density_choose_the_pattern_at_the_next_step)
{
    // These macros select 8 steps with 3 onsets, so the 8/3 row of the pattern table has to appear
    // twice in the 16 steps.
    ModulationBlock b = made(ModGeneratorType::Euclidean, 5.5f / 14.0f, 2.5f / 7.0f, 100.0f);
    EXPECT_EQ(onsets(b, 16), (std::vector<int>{1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0}));

    // Density 1 gives N - 1 onsets, density 0 one; steps 4 (macro 1/14).
    ModulationBlock full = made(ModGeneratorType::Euclidean, 1.0f / 14.0f, 1.0f, 100.0f);
    // Four steps at full density have three onsets, in the same order as the 4/3 row of the
    // pattern table.
    EXPECT_EQ(onsets(full, 4), (std::vector<int>{1, 1, 1, 0}));
    ModulationBlock sparse = made(ModGeneratorType::Euclidean, 1.0f / 14.0f, 0.0f, 100.0f);
    EXPECT_EQ(onsets(sparse, 4), (std::vector<int>{1, 0, 0, 0}));

    // The ramp of an onset falls from 1 to 0 over its step.
    ModulationBlock r = made(ModGeneratorType::Euclidean, 0.0f, 0.0f, 100.0f);
    // 480 samples are one whole step at 100 Hz, and the first step carries an onset.
    const std::vector<float> ps = phases(100.0f, 480);
    for (float p : ps)
        ASSERT_NEAR(r.tick().generator, 1.0f - p, 1e-6);
}

TEST(Pulsate, chances_per_grid_level_over_long_runs)
{
    // Events per sample counted where a pulse starts (the counter restarts).
    const struct {
        // Chance 0 tries only the cycle start, with probability 0.1; chance 1 tries all four
        // quarters, with probability 0.9 each.
        float chance;
        int perCycle; // quarter boundaries that count
        double p;
    } rows[] = {{0.0f, 1, 0.1}, {1.0f, 4, 0.9}};
    for (const auto &r : rows) {
        // The generator is driven without the block around it, so that its pulse counter can be
        // read after each tick.
        detail::ModGenerator<Pulsate> g;
        g.setMacro1(r.chance);
        // Macro 0 gives the shortest length, 0.01 of a cycle. That is about one sample at 480 Hz,
        // where a cycle has 100, so a pulse is over well before the next quarter 25 samples later.
        g.setMacro2(0.0f);
        const float f = 480.0f;
        g.setFrequency(f, k_rate);
        const int cycles = 20000, per = static_cast<int>(k_rate / f);
        long starts = 0, halves = 0;
        float p = 0;
        for (int i = 0; i < cycles * per; ++i) {
            g.tick(p);
            // The counter reads 1 only on the tick that starts a pulse, so each pulse is counted
            // once.
            if (g.g.counter == 1) {
                const float q = p * 4.0f;
                // In quarters, a cycle start is near 0, or near 4 when rounding leaves the phase
                // just under 1; both pass the % 4 test. One sample is 0.04 of a quarter, so the
                // 0.05 window allows a boundary met one sample off. Every other start goes to
                // halves.
                ++(std::fabs(q - std::round(q)) < 0.05f && std::lround(q) % 4 == 0 ? starts : halves);
            }
            p += f / k_rate;
            if (p >= 1.0f)
                p -= 1.0f;
        }
        const double n = static_cast<double>(cycles) * r.perCycle;
        const double hits = static_cast<double>(starts + halves);
        // The number of hits is binomial. For chance 0 there are 20000 trials with 2000 hits
        // expected and a sigma of about 42, so the allowed error is about 212.
        const double sigma = std::sqrt(n * r.p * (1 - r.p));
        EXPECT_NEAR(hits, n * r.p, 5 * sigma) << r.chance;
        if (r.chance == 0.0f) {
            EXPECT_EQ(halves, 0);
        }
    }
}

TEST(Pulsate, same_settings_and_reset_give_the_same_pulses)
{
    // The two blocks are ticked in turn, so random state shared between instances would make them
    // differ.
    ModulationBlock a = made(ModGeneratorType::Pulsate, 0.8f, 0.2f, 20.0f);
    ModulationBlock b = made(ModGeneratorType::Pulsate, 0.8f, 0.2f, 20.0f);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(a.tick().generator, b.tick().generator) << i;
    // Heights in -1..1, lengths of 0.01 + 2.99 m^2 cycles.
    Pulsate p;
    // The length is 0.01 + 2.99 * 0.25 = 0.7575 cycles.
    p.setMacro2(0.5f);
    EXPECT_NEAR(p.length, 0.01f + 2.99f * 0.25f, 1e-3);
}

TEST(Ramp, macro_corners)
{
    // The first macro goes from a falling saw at 0 through a triangle with its peak at phase 0.5
    // to a rising saw at 1. The second is straight at 0.5 and bends the curve towards a seventh
    // power at either end: at v = 0.75 the rising saw gives about -0.733 for 0 and 0.9999 for 1.
    const struct {
        float m1, m2, p;
        double expected;
    } rows[] = {
        {0.0f, 0.5f, 0.0f, 1.0}, {0.0f, 0.5f, 0.25f, 0.5}, {0.0f, 0.5f, 0.75f, -0.5},
        {1.0f, 0.5f, 0.0f, -1.0}, {1.0f, 0.5f, 0.25f, -0.5}, {1.0f, 0.5f, 0.75f, 0.5},
        {0.5f, 0.5f, 0.25f, 0.0}, {0.5f, 0.5f, 0.5f, 1.0},
        // Bent: 2 v^7 - 1 and 1 - 2 (1 - v)^7 at v = 0.75.
        {1.0f, 0.0f, 0.75f, 2 * std::pow(0.75, 7) - 1}, {1.0f, 1.0f, 0.75f, 1 - 2 * std::pow(0.25, 7)},
    };
    for (const auto &r : rows) {
        RampModGenerator g;
        g.setMacro1(r.m1);
        g.setMacro2(r.m2);
        EXPECT_NEAR(g.tick(r.p), r.expected, 2e-4) << r.m1 << "/" << r.m2 << " at " << r.p;
    }
}

TEST(Wander, coin_levels_after_a_start_of_zero)
{
    ModulationBlock b = made(ModGeneratorType::Wander, 1.0f, 1.0f, 100.0f);
    EXPECT_EQ(b.tick().generator, 0.0f); // the start level
    int changes = 0;
    float last = 0;
    for (int i = 1; i < 48000; ++i) {
        const float v = b.tick().generator;
        ASSERT_TRUE(v == 1.0f || v == -1.0f) << i << " " << v;
        // Changes are counted only after the first 480-sample cycle, which leaves out the move
        // away from the start level. A coin may land on the same side again, so the bound of 10 is
        // far below the 100 cycles played.
        if (i > 480 && v != last)
            ++changes;
        last = v;
    }
    EXPECT_GT(changes, 10);
}

// One transformer kind in a slot, at an amount, a frequency of 1 Hz, reset.
ModTransformerSlot slot_of(ModTransformerType k, float amount, float f = 1.0f)
{
    ModTransformerSlot s(k_rate);
    s.setFrequency(f);
    s.select(k);
    s.setAmount(amount);
    // A reset reaches only the kind in use, so it has to follow select. The frequency is set
    // before it as well, since a gate reset without one stays open.
    s.reset();
    return s;
}

TEST(Transformers, memoryless_kinds_from_their_formulas)
{
    using T = ModTransformerType;
    // Some rows worked out: the attenuverter is x(1 - 2a), so a = 1 turns 0.7 into -0.7. The
    // offset adds 2a - 1 and clamps, so 0.5 + 1 ends at 1. The clipper at 0 is silent up to 0.95
    // and then rises, so 0.975 gives 0.025 / 0.05 = 0.5. The unipolarizer goes from (x + 1) / 2
    // through max(x, 0) to |x|.
    const struct {
        T kind;
        float amount, x;
        double expected;
    } rows[] = {
        {T::Attenuverter, 0.5f, 0.7f, 0.0},       {T::Attenuverter, 1.0f, 0.7f, -0.7},
        {T::Attenuverter, 0.0f, -0.3f, -0.3},     {T::Bypass, 0.3f, 0.4f, 0.4},
        {T::Clipper, 0.5f, 0.3f, 0.3},            {T::Clipper, 0.5f, -0.9f, -0.9},
        {T::Clipper, 0.0f, 0.9f, 0.0},            {T::Clipper, 0.0f, 0.975f, 0.5},
        {T::Clipper, 0.0f, -0.975f, -0.5},        {T::Clipper, 1.0f, 0.005f, 1.0},
        {T::Clipper, 1.0f, -0.5f, -1.0},          {T::Offset, 1.0f, 0.5f, 1.0},
        {T::Offset, 0.25f, 0.2f, -0.3},           {T::Quantizer, 1.0f, 0.3f, 0.0},
        {T::Quantizer, 1.0f, 0.8f, 1.0},          {T::Quantizer, 1.0f, -0.6f, -1.0},
        {T::Unipolarizer, 0.0f, -0.5f, 0.25},     {T::Unipolarizer, 0.5f, -0.5f, 0.0},
        {T::Unipolarizer, 1.0f, -0.5f, 0.5},      {T::Unipolarizer, 0.5f, 0.5f, 0.5},
        {T::SkewBipolar, 0.0f, -0.5f, -std::pow(0.5, 7)}, {T::SkewBipolar, 0.5f, 0.3f, 0.3},
        {T::SkewBipolar, 1.0f, 0.5f, 1 - std::pow(0.5, 7)}, {T::SkewBipolar, 0.0f, 1.0f, 1.0},
        {T::SkewUnipolar, 0.0f, 0.5f, 2 * std::pow(0.75, 7) - 1}, {T::SkewUnipolar, 0.5f, 0.2f, 0.2},
        {T::SkewUnipolar, 0.0f, -1.0f, -1.0},     {T::Comparator, 1.0f, 1.0f, -1.0},
        {T::Comparator, 0.5f, 0.0f, 1.0},         {T::Comparator, 0.5f, -0.01f, -1.0},
    };
    for (const auto &r : rows) {
        // Every row gets a fresh slot, so no state is carried from one kind to the next.
        ModTransformerSlot s = slot_of(r.kind, r.amount);
        EXPECT_NEAR(s.tick(r.x, 0.0f), r.expected, 2e-4)
            << static_cast<int>(r.kind) << " at " << r.amount << " on " << r.x;
    }
    // 47 steps at amount 0: values land on 2n/47 - 1.
    ModTransformerSlot q = slot_of(T::Quantizer, 0.0f);
    // The input 0.5 is 0.75 of the way up; 47 * 0.75 = 35.25 rounds to 35, and 2 * 35 / 47 - 1 is
    // about 0.489.
    EXPECT_NEAR(q.tick(0.5f, 0.0f), 2.0 * std::round(47 * 0.75) / 47 - 1, 1e-6);
}

TEST(Transformers, fades_over_their_time)
{
    ModTransformerSlot in = slot_of(ModTransformerType::FadeIn, 1.0f);
    // At amount 1 the fade in takes 60 s, which is 2880000 samples at 48 kHz.
    const int n = 2880000;
    EXPECT_EQ(in.tick(1.0f, 0), 0.0f);
    float v = 0;
    for (int i = 1; i < n / 2; ++i)
        v = in.tick(1.0f, 0);
    EXPECT_NEAR(v, 0.5, 1e-3);
    for (int i = n / 2; i < n; ++i)
        v = in.tick(1.0f, 0);
    EXPECT_NEAR(v, 1.0, 1e-5);
    EXPECT_EQ(in.tick(1.0f, 0), 1.0f);

    EXPECT_EQ(slot_of(ModTransformerType::FadeIn, 0.0f).tick(0.6f, 0), 0.6f);

    // Fade out: 0 until a reset, then from 1 to 0 over about 0.01 s at amount 0.
    ModTransformerSlot out(k_rate);
    out.setFrequency(1.0f);
    out.select(ModTransformerType::FadeOut);
    EXPECT_EQ(out.tick(1.0f, 0), 0.0f);
    out.reset();
    EXPECT_EQ(out.tick(1.0f, 0), 1.0f);
    // The fall is a straight line over 479 steps: sample k after the reset is 1 - k / 479. The
    // loop covers samples 1 to 477, so the next is sample 478 with 1 / 479 left, and sample 479 is
    // 0.
    for (int i = 1; i < 478; ++i)
        out.tick(1.0f, 0);
    EXPECT_NEAR(out.tick(1.0f, 0), 1.0 / 479, 1e-5);
    EXPECT_EQ(out.tick(1.0f, 0), 0.0f);
}

TEST(Transformers, gate_opens_for_its_cycles_after_a_reset)
{
    ModTransformerSlot g = slot_of(ModTransformerType::Gate, 0.0f);
    // At 1 Hz, 960 samples are 0.02 of a cycle; the gate is open for those and one more.
    for (int i = 0; i < 961; ++i)
        ASSERT_EQ(g.tick(0.5f, 0), 0.5f) << i;
    EXPECT_EQ(g.tick(0.5f, 0), 0.0f);
    g.reset();
    EXPECT_EQ(g.tick(0.5f, 0), 0.5f);

    // Close to the top of the amount range the gate stays open through all 1000000 samples, more
    // than 20 cycles at 1 Hz.
    ModTransformerSlot open = slot_of(ModTransformerType::Gate, 0.99995f);
    for (int i = 0; i < 1000000; ++i)
        ASSERT_EQ(open.tick(0.5f, 0), 0.5f) << i;
}

TEST(Transformers, gate_chosen_before_any_frequency_stays_open)
{
    // No frequency is set here, so the gate has no cycle length to count with and must not close,
    // even long after the 961 samples it would last at 1 Hz.
    ModTransformerSlot g(k_rate);
    g.select(ModTransformerType::Gate);
    g.setAmount(0.0f);
    g.reset();
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(g.tick(0.5f, 0), 0.5f) << i;
    g.setFrequency(1.0f);
    // The new frequency is followed by a reset, which starts the opening afresh; the usual 961
    // samples then apply.
    g.reset();
    for (int i = 0; i < 961; ++i)
        g.tick(0.5f, 0);
    EXPECT_EQ(g.tick(0.5f, 0), 0.0f);
}

TEST(Transformers, sample_and_hold_takes_values_on_slot_entries)
{
    ModTransformerSlot s = slot_of(ModTransformerType::SampleAndHold, 1.0f); // 2 slots
    EXPECT_EQ(s.tick(0.1f, 0.0f), 0.1f);
    EXPECT_EQ(s.tick(0.2f, 0.01f), 0.2f); // just after the start
    EXPECT_EQ(s.tick(0.3f, 0.4f), 0.2f);
    // Phase 0.5 itself does not yet count as entering the second slot; the new value is taken at
    // the first phase beyond it.
    EXPECT_EQ(s.tick(0.4f, 0.5f), 0.2f);
    EXPECT_EQ(s.tick(0.5f, 0.51f), 0.5f); // just after the half
    EXPECT_EQ(s.tick(0.6f, 0.9f), 0.5f);
}

TEST(Transformers, slews_limit_steps_to_the_rate)
{
    using T = ModTransformerType;
    const float f = 10.0f;
    // The largest change per sample at amount 0: 10 / 96, about 0.104. The slot starts from 0, so
    // one tick at a full-scale input shows the limit directly. The one-way kinds limit one
    // direction and jump in the other.
    const double rate = f / (0.002 * k_rate);
    const struct {
        T kind;
        float x;
        double expected;
    } rows[] = {{T::SlewUpDown, 1.0f, rate}, {T::SlewUpDown, -1.0f, -rate}, {T::SlewUp, 1.0f, rate},
                {T::SlewUp, -1.0f, -1.0},    {T::SlewDown, 1.0f, 1.0},      {T::SlewDown, -1.0f, -rate}};
    for (const auto &r : rows) {
        ModTransformerSlot s = slot_of(r.kind, 0.0f, f);
        EXPECT_NEAR(s.tick(r.x, 0), r.expected, 1e-4 * rate) << static_cast<int>(r.kind) << " " << r.x;
    }
}

TEST(Transformers, chosen_again_a_kind_resumes_its_state)
{
    ModTransformerSlot s = slot_of(ModTransformerType::SlewUpDown, 0.0f, 10.0f);
    const float first = s.tick(1.0f, 0);
    s.select(ModTransformerType::Bypass);
    EXPECT_EQ(s.tick(-1.0f, 0), -1.0f);
    s.select(ModTransformerType::SlewUpDown);
    // Twice the first step means that the slew went on from its earlier value: the -1 that passed
    // during the bypass did not move it, and choosing it again did not reset it.
    EXPECT_NEAR(s.tick(1.0f, 0), 2 * first, 1e-6);

    // A reset touches only the kind in use: a closed gate stays closed.
    ModTransformerSlot g = slot_of(ModTransformerType::Gate, 0.0f);
    // 1000 samples are more than the 961 the gate stays open, so it is closed before the switch.
    for (int i = 0; i < 1000; ++i)
        g.tick(0.5f, 0);
    g.select(ModTransformerType::Bypass);
    g.reset();
    g.select(ModTransformerType::Gate);
    EXPECT_EQ(g.tick(0.5f, 0), 0.0f);
}

TEST(Transformers, triggered_envelope_fires_on_upward_crossings_and_falls_60_db_in_tau)
{
    ModTransformerSlot s = slot_of(ModTransformerType::TriggeredEnvelope, 0.0f, 100.0f); // tau 0.01 s
    int fired = 0;
    for (int i = 0; i < 4800; ++i) {
        // The 0.1 rad offset makes the input start above zero, which fires the first sample, and
        // keeps the later crossings between samples. In 4800 samples, ten cycles, the last
        // crossing comes near sample 4792.
        const float x = std::sin(2 * M_PI * 100.0 * i / k_rate + 0.1);
        const float e = s.tick(x, 0);
        if (e == 1.0f)
            ++fired;
    }
    EXPECT_EQ(fired, 11); // the first sample, then ten upward crossings
    ModTransformerSlot once = slot_of(ModTransformerType::TriggeredEnvelope, 0.0f, 1.0f);
    // A negative sample comes first so that the next one is an upward crossing. The input then
    // stays at 0.1, which does not fire again, and 480 samples (0.01 s) bring the envelope to
    // about 0.001.
    once.tick(-0.1f, 0);
    once.tick(0.1f, 0);
    float e = 0;
    for (int i = 0; i < 480; ++i)
        e = once.tick(0.1f, 0);
    EXPECT_NEAR(20 * std::log10(e), -60.0, 0.1);
}

} // namespace
