/*
 * Checks two conversions between colour indexes and floating-point colours. One way, a palette
 * index becomes 16-bit channels divided by 65535; the other way, a colour is clamped, matched as
 * 16-bit channels against the box colour table, and gives -1 when no entry fits. Expected values
 * are mostly read from the tables themselves.
 */
#include "zov/boxcolor.h"

#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

t_jrgba colour_of(const t_boxrgb &c, double alpha = 1)
{
    return {c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, alpha};
}

class boxcolor_index_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
};

TEST_F(boxcolor_index_test, palette_indexes_give_16_bit_channels_over_65535)
{
    for (long i = 0; i < PALETTE_COUNT; ++i) {
        t_boxrgb rgb{};
        palette_getcolor(nullptr, i, &rgb);
        t_jrgba c{};
        set_jrgba_from_palette_index(i, &c);
        EXPECT_DOUBLE_EQ(c.red, rgb.red / 65535.0) << i;
        EXPECT_DOUBLE_EQ(c.green, rgb.green / 65535.0) << i;
        EXPECT_DOUBLE_EQ(c.blue, rgb.blue / 65535.0) << i;
        EXPECT_EQ(c.alpha, 1.0) << i;
    }
    t_jrgba c{};
    set_jrgba_from_palette_index(3, &c);
    // 0x6666 is 26214, and 26214 / 65535 is 0.4. A fixed number also catches a table and a
    // conversion that are wrong together.
    EXPECT_DOUBLE_EQ(c.green, 0x6666 / 65535.0);

    // -1 and PALETTE_COUNT lie just outside the range, so the output must keep its 0.5; a null
    // output must be tolerated.
    t_jrgba kept{0.5, 0.5, 0.5, 0.5};
    set_jrgba_from_palette_index(-1, &kept);
    set_jrgba_from_palette_index(PALETTE_COUNT, &kept);
    EXPECT_EQ(kept.red, 0.5);
    set_jrgba_from_palette_index(0, nullptr);
}

TEST_F(boxcolor_index_test, each_box_colour_finds_its_own_index_whatever_its_alpha)
{
    for (long i = 0; i < BOXCOLOR_COUNT; ++i) {
        t_boxrgb rgb{};
        box_getcolor(nullptr, i, &rgb);
        const t_jrgba c = colour_of(rgb, 0.25);
        EXPECT_EQ(get_boxcolor_index_from_jrgba(&c), i);
    }
    const t_jrgba white{1, 1, 1, 1};
    const t_boxrgb white16{0xffff, 0xffff, 0xffff};
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&white), boxcolor_rgb2index(&white16));
    const t_jrgba unknown{0.1, 0.2, 0.3, 1};
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&unknown), -1);
    EXPECT_EQ(get_boxcolor_index_from_jrgba(nullptr), -1);
}

TEST_F(boxcolor_index_test, components_outside_0_to_1_clamp_to_the_channel)
{
    const t_boxrgb edges{0, 0x8000, 0xffff};
    t_boxrgb before{};
    // The table outlives this test, so entry 3 is saved here and put back after the loop.
    box_getcolor(nullptr, 3, &before);
    boxcolor_setcolor(3, &edges, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row must come out as 0, 0x8000, 0xffff: negatives and NaN go to 0, values above 1 go to
    // 0xffff, and 0x8000 / 65535.0 must survive the round trip exactly.
    const t_jrgba cases[] = {
        {-0.5, 0x8000 / 65535.0, 7.0, 1},
        {-1e300, 0x8000 / 65535.0, 1e300, 1},
        {nan, 0x8000 / 65535.0, inf, 1},
        {-inf, 0x8000 / 65535.0, 1.0, 1},
    };
    for (const t_jrgba &c : cases)
        EXPECT_EQ(get_boxcolor_index_from_jrgba(&c), 3) << c.red << " " << c.blue;
    boxcolor_setcolor(3, &before, 0);
}

}
