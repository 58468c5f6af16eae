/*
 * Draws stripey boxes into small canvases and checks single pixels of the result. make() gives the
 * box a blue background, red stripes and a green highlight outline, so one colour channel tells
 * which layer reached a pixel. Some fields are then overwritten in the struct before
 * stripey_draw() runs with the canvas size.
 */
#include "graphics/formatpalette/palette_boxes.h"
#include "tests/graphics/formatpalette/palette_fixture.h"

#include "support/style_boxes.h"

#include <gtest/gtest.h>

namespace {

using zov_test::canvas;
using zov_test::set_floats;

class stripey_test : public zov_test::palette_test {
protected:
    t_stripey *make(const char *attrs)
    {
        return reinterpret_cast<t_stripey *>(
            box("stripey", (std::string("@bgcolor 0 0 1 1 @color 1 0 0 1 @hilitecolor 0 1 0 1 ") + attrs).c_str()));
    }
};

TEST_F(stripey_test, stripes_run_down_to_the_left_every_three_thicknesses)
{
    t_stripey *x = make("@thickness 2");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->hilitethickness, 3);
    canvas c(30, 10);
    stripey_draw(x, c.g, 30, 10);
    // Stripes start at 0, 6, 12 ... on the top edge and fall to the left:
    // halfway down (y 5.5) the one from 12 crosses x 6.5, the one from 18
    // x 12.5, and between them lies the background.
    EXPECT_GT(c.at(6, 5).getRed(), 200);
    EXPECT_GT(c.at(12, 5).getRed(), 200);
    // This pixel's centre has x + y = 15, midway between the stripes where the sum is 12 and 18.
    EXPECT_LT(c.at(9, 5).getRed(), 20);
    EXPECT_GT(c.at(9, 5).getBlue(), 235);
    EXPECT_GT(c.at(5, 6).getRed(), 200) << "a row lower, a pixel left";
}

TEST_F(stripey_test, no_positive_thickness_draws_the_background_alone)
{
    for (double thickness : {0.0, -3.0}) {
        t_stripey *x = make("");
        ASSERT_NE(x, nullptr);
        // Set on the struct after construction, so stripey_draw() itself has to cope with zero and
        // negative values.
        x->thickness = thickness;
        canvas c(20, 8);
        stripey_draw(x, c.g, 20, 8);
        for (int px = 0; px < 20; ++px)
            EXPECT_EQ(c.at(px, 3), juce::Colour(0, 0, 255)) << thickness << " at " << px;
    }
}

TEST_F(stripey_test, a_hilite_rectangle_is_stroked_only_with_a_size)
{
    t_stripey *x = make("@thickness 0");
    ASSERT_NE(x, nullptr);
    x->thickness = 0;
    set_floats(x, "hiliterect", {4, 4, 10, 0});
    canvas flat(20, 20);
    stripey_draw(x, flat.g, 20, 20);
    EXPECT_EQ(flat.at(4, 4), juce::Colour(0, 0, 255));
    set_floats(x, "hiliterect", {4, 4, 10, 10});
    canvas c(20, 20);
    stripey_draw(x, c.g, 20, 20);
    // Pixel (4, 8) lies on the left edge of the outline, between its corners at y 4 and 14.
    EXPECT_EQ(c.at(4, 8).getGreen(), 255);
    EXPECT_EQ(c.at(9, 9), juce::Colour(0, 0, 255)) << "inside stays";
}

}
