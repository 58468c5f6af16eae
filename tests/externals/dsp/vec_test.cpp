/*
 * Checks the fixed-width vector type lane by lane for float, double and integer elements. Most
 * tests build vectors from literals, apply one operation and hand the result to a shared helper
 * that compares each lane with a list. Comparisons yield integer masks, which are checked as bit
 * patterns first and then used as input to the lane selection and the any-lane query. Where
 * equality cannot tell two results apart, as with signed zeros and NaN, the tests compare raw bits
 * or sign bits instead.
 */
#include "externals/dsp/vec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using kelmara::dsp::Vec;
using V4f = Vec<float, 4>;
using V2d = Vec<double, 2>;
using V4u = Vec<unsigned int, 4>;

namespace {

// Lanes are compared with ==, so 0 and -0 count as equal and a NaN lane would fail even against
// NaN. Tests that care about either compare bits.
template <typename T, int N> void expectLanes(const Vec<T, N> &v, const std::array<T, N> &expected)
{
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(v[i], expected[i]) << "lane " << i;
}

} // namespace

TEST(Vec, fills_one_aligned_16_byte_register)
{
    EXPECT_EQ(sizeof(V4f), 16u);
    // Aligned SSE loads and stores need addresses that are multiples of 16, and a type aligned to
    // its own size also packs into arrays without gaps.
    EXPECT_EQ(alignof(V4f), 16u);
    EXPECT_EQ(sizeof(V2d), 16u);
    EXPECT_EQ(alignof(V2d), 16u);
    EXPECT_EQ(sizeof(V4u), 16u);
}

TEST(Vec, broadcasts_a_scalar_and_takes_one_value_per_lane)
{
    expectLanes<float, 4>(V4f(2.5f), {2.5f, 2.5f, 2.5f, 2.5f});
    expectLanes<float, 4>(V4f(1.f, 2.f, 3.f, 4.f), {1.f, 2.f, 3.f, 4.f});
    expectLanes<double, 2>(V2d(-1.0, 7.0), {-1.0, 7.0});
    // Default construction gives zeros, not indeterminate lanes.
    expectLanes<float, 4>(V4f(), {0.f, 0.f, 0.f, 0.f});
}

TEST(Vec, arithmetic_is_lane_wise_and_broadcasts_scalars)
{
    const V4f a(1.f, 2.f, 3.f, 4.f);
    const V4f b(8.f, 4.f, 2.f, 1.f);
    expectLanes<float, 4>(a + b, {9.f, 6.f, 5.f, 5.f});
    expectLanes<float, 4>(a - b, {-7.f, -2.f, 1.f, 3.f});
    expectLanes<float, 4>(a * b, {8.f, 8.f, 6.f, 4.f});
    expectLanes<float, 4>(a / b, {0.125f, 0.5f, 1.5f, 4.f});
    expectLanes<float, 4>(-a, {-1.f, -2.f, -3.f, -4.f});
    expectLanes<float, 4>(a * 2.f, {2.f, 4.f, 6.f, 8.f});
    // Subtraction does not commute, so a scalar on the left shows that the broadcast value stays
    // the left operand: 1 - 4 is -3 in the last lane.
    expectLanes<float, 4>(1.f - a, {0.f, -1.f, -2.f, -3.f});
    V4f c = a;
    c += b;
    c *= 0.5f;
    // Lane 0 is (1 + 8) * 0.5 = 4.5. The operands are chosen so that the results are exact in
    // binary and need no tolerance.
    expectLanes<float, 4>(c, {4.5f, 3.f, 2.5f, 2.5f});
    expectLanes<double, 2>(V2d(1.0, 3.0) / V2d(4.0, 2.0), {0.25, 1.5});
}

TEST(Vec, integer_lanes_shift_logically_and_combine_bits)
{
    const V4u a(0x80000001u, 0xFFFFFFFFu, 1u, 0u);
    // The first lane has its top bit set, which tells the two kinds of right shift apart: a
    // logical shift gives 0x40000000, an arithmetic one would give 0xC0000000.
    expectLanes<unsigned int, 4>(a >> 1, {0x40000000u, 0x7FFFFFFFu, 0u, 0u});
    expectLanes<unsigned int, 4>(a << 4, {0x00000010u, 0xFFFFFFF0u, 16u, 0u});
    expectLanes<unsigned int, 4>(a ^ V4u(1u), {0x80000000u, 0xFFFFFFFEu, 0u, 1u});
    expectLanes<unsigned int, 4>(a & V4u(0xFu), {1u, 0xFu, 1u, 0u});
    expectLanes<unsigned int, 4>(a | V4u(2u), {0x80000003u, 0xFFFFFFFFu, 3u, 2u});
    expectLanes<unsigned int, 4>(~a, {0x7FFFFFFEu, 0u, 0xFFFFFFFEu, 0xFFFFFFFFu});
}

TEST(Vec, comparisons_give_all_or_no_bits_per_lane)
{
    // The NaN in the last lane makes every comparison false except !=, so that lane's mask is set
    // in the last case alone.
    const V4f a(1.f, 2.f, 3.f, std::numeric_limits<float>::quiet_NaN());
    const V4f b(2.f, 2.f, 2.f, 2.f);
    constexpr unsigned int all = 0xFFFFFFFFu;
    struct Case {
        const char *op;
        // The mask has unsigned lanes as wide as the floats compared, so it can be combined with
        // other bits or passed to a selection directly.
        Vec<unsigned int, 4> mask;
        std::array<unsigned int, 4> expected;
    } cases[] = {
        {"<", a < b, {all, 0, 0, 0}},  {"<=", a <= b, {all, all, 0, 0}}, {">", a > b, {0, 0, all, 0}},
        {">=", a >= b, {0, all, all, 0}}, {"==", a == b, {0, all, 0, 0}}, {"!=", a != b, {all, 0, all, all}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op);
        expectLanes<unsigned int, 4>(c.mask, c.expected);
    }
    const auto d = V2d(1.0, 5.0) < V2d(3.0, 3.0);
    // Comparing doubles gives 64-bit mask lanes, so a set lane is all ones in 64 bits.
    EXPECT_EQ(d[0], ~0ull);
    EXPECT_EQ(d[1], 0ull);
    // Any lane set, in any position; a NaN lane sets none.
    EXPECT_FALSE(kelmara::dsp::anyLane(a > V4f(10.f)));
    // Only lane 2 passes here, as 3 > 2.5, and only lane 0 in the next check, so a query that
    // looked at one fixed lane would miss one of them.
    EXPECT_TRUE(kelmara::dsp::anyLane(a > V4f(2.5f)));
    EXPECT_TRUE(kelmara::dsp::anyLane(a < V4f(1.5f)));
    const V4f nan(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(kelmara::dsp::anyLane(nan == nan));
    EXPECT_TRUE(kelmara::dsp::anyLane(d));
}

TEST(Vec, selects_by_mask_and_takes_minimum_and_maximum)
{
    const V4f a(1.f, -2.f, 3.f, -4.f);
    const V4f b(0.f, 0.f, 0.f, 0.f);
    // The mask takes the first value where it is set and the second elsewhere, so a > b with zeros
    // in b replaces the negative lanes by 0.
    expectLanes<float, 4>(kelmara::dsp::select(a > b, a, b), {1.f, 0.f, 3.f, 0.f});
    expectLanes<float, 4>(kelmara::dsp::min(a, b), {0.f, -2.f, 0.f, -4.f});
    expectLanes<float, 4>(kelmara::dsp::max(a, b), {1.f, 0.f, 3.f, 0.f});
    expectLanes<double, 2>(kelmara::dsp::max(V2d(1.0, -1.0), V2d(0.5, 0.5)), {1.0, 0.5});
    // 0xFFFFFFFF has to compare as the largest value. A signed comparison would read it as -1 and
    // keep it as the minimum.
    expectLanes<unsigned int, 4>(kelmara::dsp::min(V4u(1u, 9u, 3u, 0xFFFFFFFFu), V4u(2u)), {1u, 2u, 2u, 2u});
}

// Callers' outputs depend on min and max being exactly a < b ? a : b and
// a > b ? a : b: the second operand on a tie of signed zeros and wherever
// either lane is NaN.
TEST(Vec, minimum_and_maximum_keep_the_second_operand_on_ties_and_nan)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float a, b;
    };
    const Case cases[] = {{0.0f, -0.0f}, {-0.0f, 0.0f}, {nan, 1.0f}, {1.0f, nan}, {-nan, inf}, {inf, -inf}, {2.0f, 2.0f}};
    for (const Case &c : cases) {
        // Lane by lane: a broadcast adds to +0, which turns -0 into +0.
        const V4f a(c.a, c.a, c.a, c.a), b(c.b, c.b, c.b, c.b);
        // The scalar expressions serve as the reference. For {nan, 1} both comparisons are false
        // and the result is 1; for {1, nan} it is NaN, so swapping the operands changes the
        // answer.
        const float lo = c.a < c.b ? c.a : c.b, hi = c.a > c.b ? c.a : c.b;
        // Bits are compared because == treats the two zeros as equal and NaN as unequal to itself.
        // Every lane holds the same operands, so reading one lane is enough.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(kelmara::dsp::min(a, b)[2]), std::bit_cast<std::uint32_t>(lo)) << c.a << " " << c.b;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(kelmara::dsp::max(a, b)[1]), std::bit_cast<std::uint32_t>(hi)) << c.a << " " << c.b;
        const V2d ad(static_cast<double>(c.a), static_cast<double>(c.a)), bd(static_cast<double>(c.b), static_cast<double>(c.b));
        const double lod = static_cast<double>(lo), hid = static_cast<double>(hi);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kelmara::dsp::min(ad, bd)[0]), std::bit_cast<std::uint64_t>(lod)) << c.a << " " << c.b;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kelmara::dsp::max(ad, bd)[1]), std::bit_cast<std::uint64_t>(hid)) << c.a << " " << c.b;
    }
}

TEST(Vec, converts_truncating_and_reinterprets_bits)
{
    // Conversion to int drops the fraction towards zero: -1.9 becomes -1, where rounding down
    // would give -2.
    expectLanes<int, 4>(kelmara::dsp::convert<int>(V4f(1.9f, -1.9f, 0.5f, 255.99f)), {1, -1, 0, 255});
    // 16777217 is 2^24 + 1, one bit more than a float's precision holds; the tie rounds to the
    // even neighbour 16777216.
    expectLanes<float, 4>(kelmara::dsp::convert<float>(Vec<int, 4>(1, -2, 3, 16777217)),
                          {1.f, -2.f, 3.f, 16777216.f});
    // The bits stay as they are and only the type changes, so -0 shows up as the lone sign bit
    // 0x80000000.
    const auto bits = kelmara::dsp::bitCast<unsigned int>(V4f(1.f, -0.f, 2.f, 0.f));
    expectLanes<unsigned int, 4>(bits, {0x3F800000u, 0x80000000u, 0x40000000u, 0u});
    expectLanes<float, 4>(kelmara::dsp::bitCast<float>(V4u(0x40000000u)), {2.f, 2.f, 2.f, 2.f});
    const auto wide = kelmara::dsp::bitCast<unsigned long long>(V2d(1.0, 2.0));
    EXPECT_EQ(wide[0], std::bit_cast<unsigned long long>(1.0));
    EXPECT_EQ(wide[1], std::bit_cast<unsigned long long>(2.0));
}

TEST(Vec, load_at_index_writes_one_lane_and_keeps_the_others)
{
    // Each position is written in turn on a fresh vector and all four lanes are read back, which
    // catches a write to the wrong lane as well as one that disturbs its neighbours.
    for (int lane = 0; lane < 4; ++lane) {
        V4f v(1.f, 2.f, 3.f, 4.f);
        v.loadAtIndex(-9.f, lane);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], i == lane ? -9.f : float(i + 1)) << "lane " << lane << " read at " << i;
    }
    V2d d(1.0, 2.0);
    d.loadAtIndex(5.0, 1);
    expectLanes<double, 2>(d, {1.0, 5.0});
    V4u u(0u);
    // A float cannot hold 0xFFFFFFFF exactly, so this lane would change if the value passed
    // through one.
    u.loadAtIndex(0xFFFFFFFFu, 2);
    expectLanes<unsigned int, 4>(u, {0u, 0u, 0xFFFFFFFFu, 0u});
}

TEST(Vec, double_lanes_take_magnitude_and_sign_bit_by_bit)
{
    const double inf = std::numeric_limits<double>::infinity();
    expectLanes<double, 2>(kelmara::dsp::abs(V2d(-2.5, 0.75)), {2.5, 0.75});
    expectLanes<double, 2>(kelmara::dsp::abs(V2d(-inf, -0.0)), {inf, 0.0});
    // The helper cannot see the sign of a zero, so the sign bit is read directly.
    EXPECT_FALSE(std::signbit(kelmara::dsp::abs(V2d(-0.0, -0.0))[0]));
    // The magnitude comes from the first operand and the sign from the second, however small that
    // is: 3 takes the sign of -1e-300 and becomes -3.
    expectLanes<double, 2>(kelmara::dsp::copySign(V2d(3.0, -3.0), V2d(-1e-300, 2.0)), {-3.0, 3.0});
    EXPECT_TRUE(std::signbit(kelmara::dsp::copySign(V2d(0.0, 0.0), V2d(-0.0, -0.0))[1]));
}
