/*
 * Compares the library's noise generators bit for bit with scalar xorshift steps written out here.
 * The fixtures set a process-wide counter before a generator is built: with 1 the state comes from
 * a seed sequence of 42, with 0 two generators differ. The seeding tests first match the state
 * words, then run generator and reference in lockstep. The remaining tests skip seeding by writing
 * the state directly, which lets them reach the exact ends of the sample range.
 */
#include "externals/dsp/uniform_noise.h"

#include "externals/dsp/fixed_seed.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>

using kelmara::dsp::UniformNoise;
using kelmara::dsp::Vec;

namespace {

// The reference generators, written out independently of the library.
struct Xorshift32 {
    // x holds the older word and y the newer one; each step moves y into x and puts the new word
    // in y.
    std::uint32_t x, y;
    std::uint32_t next()
    {
        std::uint32_t t = x ^ (x << 10);
        x = y;
        y = y ^ (y >> 10) ^ t ^ (t >> 13);
        return y;
    }
    // The top 23 bits of the word fill the mantissa of a float in [2, 4), and subtracting 3 moves
    // that to [-1, 1). Word 0x80000000 gives bits 0x40400000, which is 3.0, so the sample is 0.
    float sample() { return std::bit_cast<float>(0x40000000u | (next() >> 9)) - 3.0f; }
};

struct Xorshift64 {
    std::uint64_t w;
    double sample()
    {
        w ^= w << 13;
        w ^= w >> 7;
        w ^= w << 17;
        // The same mapping for a double: the upper 52 bits of the state become the mantissa and
        // the low 12 do not affect the sample.
        return std::bit_cast<double>(0x4000000000000000ull | (w >> 12)) - 3.0;
    }
};

// N has to equal the number of words the generator itself asks for. A seed sequence mixes the
// requested length into its output, so the first two of eight words are not the two words of a
// request for two.
template <std::size_t N> std::array<std::uint32_t, N> seedSequence42()
{
    std::array<std::uint32_t, N> words{};
    std::seed_seq seq{42};
    seq.generate(words.begin(), words.end());
    return words;
}

// Sets the fixed-seed counter for one test and restores it after.
class FixedSeed : public testing::Test {
  protected:
    void SetUp() override
    {
        saved = kelmara::dsp::FixedSeedSingleton::getInstance();
        kelmara::dsp::FixedSeedSingleton::getInstance() = 1;
    }
    void TearDown() override { kelmara::dsp::FixedSeedSingleton::getInstance() = saved; }
    int saved = 0;
};

class RandomSeed : public FixedSeed {
  protected:
    void SetUp() override
    {
        // The base runs first so that the original counter is saved before 0 is written; the
        // inherited TearDown then restores it.
        FixedSeed::SetUp();
        kelmara::dsp::FixedSeedSingleton::getInstance() = 0;
    }
};

constexpr int steps = 10000;

} // namespace

TEST_F(FixedSeed, the_float_generator_starts_from_two_words_of_the_seed_sequence)
{
    const auto words = seedSequence42<2>();
    UniformNoise<float> noise;
    EXPECT_EQ(noise.x, words[0]);
    EXPECT_EQ(noise.y, words[1]);
    Xorshift32 reference{words[0], words[1]};
    for (int i = 0; i < steps; ++i)
        ASSERT_EQ(noise.tick(), reference.sample()) << "step " << i;
}

TEST_F(FixedSeed, the_four_lane_generator_takes_eight_words_x_lanes_first)
{
    const auto words = seedSequence42<8>();
    UniformNoise<Vec<float, 4>> noise;
    std::array<Xorshift32, 4> reference;
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(noise.x[lane], words[lane]);
        // Lane 1, for example, starts from words 1 and 5, so each lane is a scalar generator of
        // its own.
        EXPECT_EQ(noise.y[lane], words[4 + lane]);
        reference[lane] = {words[lane], words[4 + lane]};
    }
    for (int i = 0; i < steps; ++i) {
        const Vec<float, 4> sample = noise.tick();
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ(sample[lane], reference[lane].sample()) << "step " << i << " lane " << lane;
    }
}

TEST_F(FixedSeed, the_double_generator_takes_the_low_word_first)
{
    const auto words = seedSequence42<2>();
    UniformNoise<double> noise;
    // The second word is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    EXPECT_EQ(noise.w, words[0] | std::uint64_t(words[1]) << 32);
    Xorshift64 reference{noise.w};
    for (int i = 0; i < steps; ++i)
        ASSERT_EQ(noise.tick(), reference.sample()) << "step " << i;
}

TEST_F(FixedSeed, two_generators_of_a_form_give_the_same_sequence)
{
    UniformNoise<float> a, b;
    UniformNoise<double> c, d;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.tick(), b.tick());
        ASSERT_EQ(c.tick(), d.tick());
    }
}

TEST_F(RandomSeed, two_generators_of_a_form_differ)
{
    UniformNoise<float> a, b;
    // One equal word could be chance; the sequences coincide only if both words do.
    EXPECT_FALSE(a.x == b.x && a.y == b.y);
    UniformNoise<Vec<float, 4>> c, d;
    bool same = true;
    for (int lane = 0; lane < 4; ++lane)
        same = same && c.x[lane] == d.x[lane] && c.y[lane] == d.y[lane];
    EXPECT_FALSE(same);
    UniformNoise<double> e, f;
    EXPECT_NE(e.w, f.w);
}

TEST_F(RandomSeed, a_copy_repeats_the_sequence)
{
    UniformNoise<float> a;
    // Advancing before the copy shows that the copy takes over the current state and does not
    // start again from a seed.
    a.tick();
    UniformNoise<float> b = a;
    UniformNoise<Vec<float, 4>> c;
    UniformNoise<Vec<float, 4>> d = c;
    UniformNoise<double> e;
    UniformNoise<double> f = e;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.tick(), b.tick());
        const auto cs = c.tick(), ds = d.tick();
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ(cs[lane], ds[lane]);
        ASSERT_EQ(e.tick(), f.tick());
    }
}

// Zero in both words is a fixed point of xorshift: each step would give word 0 and each sample
// -1.0. A zero in just one word is a valid state and has to stay as it is.
TEST(UniformNoise, a_zero_seed_sets_x_to_all_ones_in_that_lane_only)
{
    struct Case {
        unsigned int x, y, expectedX;
    } cases[] = {{0, 0, ~0u}, {0, 5, 0}, {5, 0, 5}, {3, 4, 3}};
    for (const Case &c : cases) {
        unsigned int x = c.x;
        kelmara::dsp::detail::guardZeroState(x, c.y);
        EXPECT_EQ(x, c.expectedX) << c.x << " " << c.y;
    }
    // Lanes 0 and 3 are zero in both words and become all ones. Lane 1 is kept by its y of 1 and
    // lane 2 by its x of 7.
    Vec<unsigned int, 4> x(0u, 0u, 7u, 0u);
    kelmara::dsp::detail::guardZeroState(x, Vec<unsigned int, 4>(0u, 1u, 0u, 0u));
    EXPECT_EQ(x[0], ~0u);
    EXPECT_EQ(x[1], 0u);
    EXPECT_EQ(x[2], 7u);
    EXPECT_EQ(x[3], ~0u);
    unsigned long long w = 0;
    kelmara::dsp::detail::guardZeroState(w);
    EXPECT_EQ(w, ~0ull);
    w = 9;
    kelmara::dsp::detail::guardZeroState(w);
    EXPECT_EQ(w, 9u);
}

TEST(UniformNoise, a_guarded_state_never_reaches_zero)
{
    UniformNoise<Vec<float, 4>> noise;
    // Each lane starts with a single nonzero word, close to the forbidden state. The step is
    // invertible, so a nonzero state cannot lead to zero.
    noise.x = Vec<unsigned int, 4>(~0u, 1u, 0u, 0x80000000u);
    noise.y = Vec<unsigned int, 4>(0u, 0u, 1u, 0u);
    for (int i = 0; i < 100000; ++i) {
        noise.tick();
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_FALSE(noise.x[lane] == 0 && noise.y[lane] == 0) << "step " << i << " lane " << lane;
    }
}

TEST(UniformNoise, float_samples_span_minus_one_to_one_less_two_to_the_minus_22)
{
    // With x = 0 the next output word is y ^ (y >> 10): 1 gives the smallest
    // sample, 0xFFC00FFC the word of all ones, the largest.
    struct Case {
        unsigned int x, y;
        // The word of all ones shifted right by 9 leaves 0x7FFFFF, the float just below 4, which
        // is 4 - 2^-22. Subtracting 3 is exact and gives the upper limit.
        float expected;
    } cases[] = {{0, 1, -1.0f}, {0, 0xFFC00FFCu, 1.0f - 0x1p-22f}};
    for (const Case &c : cases) {
        UniformNoise<float> noise;
        noise.x = c.x;
        noise.y = c.y;
        EXPECT_EQ(noise.tick(), c.expected) << c.y;
    }
    UniformNoise<float> noise;
    for (int i = 0; i < 100000; ++i) {
        const float s = noise.tick();
        ASSERT_GE(s, -1.0f);
        ASSERT_LE(s, 1.0f - 0x1p-22f);
    }
}

namespace {

// The state before one xorshift64 step that ends at w: each of the three
// steps undone, last first.
std::uint64_t undoXorshift64(std::uint64_t w)
{
    // Undoing w ^= w << 17 takes the shifts by each multiple of 17 below 64; the terms cancel in
    // pairs and the next one, 68, would shift everything out. The lines below do the same with
    // multiples of 7 and 13. The right side is evaluated from the old w before the store.
    w ^= (w << 17) ^ (w << 34) ^ (w << 51);
    w ^= (w >> 7) ^ (w >> 14) ^ (w >> 21) ^ (w >> 28) ^ (w >> 35) ^ (w >> 42) ^ (w >> 49) ^ (w >> 56) ^ (w >> 63);
    w ^= (w << 13) ^ (w << 26) ^ (w << 39) ^ (w << 52);
    return w;
}

} // namespace

TEST(UniformNoise, double_samples_span_minus_one_to_one_less_two_to_the_minus_51)
{
    struct Case {
        // 0xFFF fills just the 12 discarded bits, so the mantissa is zero although the state is
        // not, and the sample is -1. All ones gives 4 - 2^-51 before the subtraction.
        std::uint64_t after;
        double expected;
    } cases[] = {{0xFFFull, -1.0}, {~0ull, 1.0 - 0x1p-51}};
    for (const Case &c : cases) {
        UniformNoise<double> noise;
        noise.w = undoXorshift64(c.after);
        EXPECT_EQ(noise.tick(), c.expected);
        // Confirms the inversion itself: one step from the undone state has to land on the chosen
        // one.
        EXPECT_EQ(noise.w, c.after);
    }
    UniformNoise<double> noise;
    for (int i = 0; i < 100000; ++i) {
        const double s = noise.tick();
        ASSERT_GE(s, -1.0);
        ASSERT_LE(s, 1.0 - 0x1p-51);
    }
}
