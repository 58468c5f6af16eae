/*
 * Checks the pair template first with plain numbers, for byte layout, constructors and arithmetic,
 * and then with a class that cannot be default-constructed. That class keeps its counts in statics
 * shared by every instance, so the test that reads them resets them first.
 */
#include "externals/dsp/stereo_pair.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

using kelmara::dsp::StereoPair;

TEST(StereoPair, a_float_pair_is_eight_bytes_left_first)
{
    EXPECT_EQ(sizeof(StereoPair<float>), 8u);
    // With size 8 and offsets 0 and 4 there is no padding, so an array of float pairs lies in
    // memory as interleaved left and right samples.
    EXPECT_EQ(offsetof(StereoPair<float>, left), 0u);
    EXPECT_EQ(offsetof(StereoPair<float>, right), 4u);
    const StereoPair<float> p(1.f, 2.f);
    EXPECT_EQ(p.left, 1.f);
    EXPECT_EQ(p.right, 2.f);
    const StereoPair<double> both(0.25);
    EXPECT_EQ(both.left, 0.25);
    EXPECT_EQ(both.right, 0.25);
    EXPECT_EQ(StereoPair<float>().left, 0.f);
}

TEST(StereoPair, sample_pairs_compute_lane_wise)
{
    using P = StereoPair<float>;
    const P a(1.f, 2.f);
    const P b(4.f, 8.f);
    struct Case {
        const char *op;
        P got;
        P expected;
    } cases[] = {
        {"+", a + b, {5.f, 10.f}},      {"-", a - b, {-3.f, -6.f}},     {"*", a * b, {4.f, 16.f}},
        {"/", a / b, {0.25f, 0.25f}},   {"neg", -a, {-1.f, -2.f}},      {"scalar", a * 3.f, {3.f, 6.f}},
        {"min", min(a, P(2.f, 1.f)), {1.f, 1.f}}, {"max", max(a, P(2.f, 1.f)), {2.f, 2.f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(c.got.left, c.expected.left);
        EXPECT_EQ(c.got.right, c.expected.right);
    }
    P c = a;
    c += b;
    // The sums 5 and 10 halve to 2.5 and 5, which floats hold exactly, so plain equality is
    // enough.
    c /= 2.f;
    EXPECT_EQ(c, P(2.5f, 5.f));
}

namespace {

// An object with no default constructor that counts its constructions.
struct Line {
    static inline int built = 0;
    static inline int destroyed = 0;
    std::vector<float> samples;
    Line(std::size_t length, float fill) : samples(length, fill) { ++built; }
    // Counting copies as well exposes a pair that builds one member and copies or moves it into
    // another. Declaring this constructor also suppresses the implicit move, so a move would be
    // counted here.
    Line(const Line &other) : samples(other.samples) { ++built; }
    ~Line() { ++destroyed; }
};

} // namespace

TEST(StereoPair, an_object_pair_builds_both_members_from_one_set_of_arguments)
{
    Line::built = Line::destroyed = 0;
    {
        const StereoPair<Line> pair(3u, 0.5f);
        EXPECT_EQ(Line::built, 2);
        EXPECT_EQ(pair.left.samples, std::vector<float>(3, 0.5f));
        EXPECT_EQ(pair.right.samples, std::vector<float>(3, 0.5f));
        EXPECT_NE(pair.left.samples.data(), pair.right.samples.data());
    }
    // Read after the inner scope closes, because the pair's members are destroyed at that brace.
    EXPECT_EQ(Line::destroyed, 2);
}
