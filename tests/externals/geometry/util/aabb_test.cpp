/*
 * Checks the points and sizes a box derives from its bounds, its NaN form and how boxes merge,
 * plus the plausibility of the available RAM figure. A box is written as three minima followed by
 * three maxima, and each test builds its own, so the tests do not depend on their order.
 */
#include "externals/geometry/util/aabb.h"
#include "externals/geometry/util/memory_util.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using jc::AABB;
using jc::Vec3;

TEST(AABB, derived_points_and_sizes)
{
    const AABB b{-1, 0, 2, 3, 4, 8};
    // On x the bounds are -1 and 3, which gives size 4 and centre (-1 + 3) / 2 = 1.
    EXPECT_EQ(b.size(), Vec3(4, 4, 6));
    EXPECT_FLOAT_EQ(b.diameter(), std::sqrt(16.0f + 16.0f + 36.0f));
    EXPECT_EQ(b.center(), Vec3(1, 2, 5));
    struct {
        Vec3 got, want;
    } rows[] = {
        {b.topCenter(), {1, 4, 5}}, {b.botCenter(), {1, 0, 5}},   {b.rightCenter(), {3, 2, 5}},
        {b.leftCenter(), {-1, 2, 5}}, {b.frontCenter(), {1, 2, 8}}, {b.backCenter(), {1, 2, 2}},
    };
    for (const auto &r : rows)
        EXPECT_EQ(r.got, r.want);
}

TEST(AABB, nan_box_has_quiet_nan_bits_everywhere)
{
    const AABB n = AABB::nan();
    EXPECT_TRUE(n.isNan());
    // Bits are compared because NaN is unequal even to itself.
    for (float f : {n.minX, n.minY, n.minZ, n.maxX, n.maxY, n.maxZ})
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0x7fc00000u);
    AABB one{0, 0, 0, 1, 1, 1};
    EXPECT_FALSE(one.isNan());
    one.maxZ = NAN;
    EXPECT_TRUE(one.isNan());
}

TEST(AABB, merge_grows_and_never_takes_nan)
{
    AABB a{0, 0, 0, 1, 1, 1};
    EXPECT_EQ(&a.merge({-1, 0.5f, 0, 0.5f, 2, 3}), &a);
    EXPECT_EQ(a.minX, -1);
    EXPECT_EQ(a.minY, 0);
    EXPECT_EQ(a.maxY, 2);
    EXPECT_EQ(a.maxZ, 3);
    EXPECT_EQ(a.maxX, 1);

    AABB finite{0, 0, 0, 1, 1, 1};
    finite.merge(AABB::nan());
    EXPECT_EQ(finite.size(), Vec3(1, 1, 1));
    EXPECT_FALSE(finite.isNan());

    AABB n = AABB::nan();
    // Merging in a finite box does not make a NaN box finite again.
    n.merge(AABB{0, 0, 0, 1, 1, 1});
    EXPECT_TRUE(std::isnan(n.minX) && std::isnan(n.maxZ));
}

TEST(MemoryUtil, available_ram_is_a_plausible_byte_count)
{
    const std::uint64_t bytes = jc::MemoryUtil::availablePhysicalRam();
    EXPECT_GT(bytes, 1024u * 1024u);
    EXPECT_EQ(bytes % 1024u, 0u);
}

} // namespace
