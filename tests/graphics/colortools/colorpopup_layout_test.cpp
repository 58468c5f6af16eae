/*
 * Checks the colour popup's sizes, position and text helpers with plain values, without opening a
 * popup.
 */
#include "graphics/colortools/colorpopup_layout.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace zov_colortools;

TEST(colorpopup_layout, height_grows_with_caption_gradient_and_theme_support)
{
    // The caption adds 39 to the base of 247, the gradient 26 and theme support another 26: 247 +
    // 39 + 26 + 26 = 338.
    struct {
        bool caption, gradient, dynamic;
        double height;
    } cases[] = {{false, false, false, 247}, {true, false, false, 286}, {true, true, true, 338},
                 {false, true, false, 273}, {false, true, true, 299}};
    for (const auto &c : cases)
        EXPECT_EQ(colorpopup_height(c.caption, c.gradient, c.dynamic), c.height)
            << c.caption << c.gradient << c.dynamic;
}

TEST(colorpopup_layout, placement_stays_on_the_work_area)
{
    const t_rect screen{0, 0, 1280, 1024};
    // The popup is 204 wide: centred under the first owner it starts at 500 + 20 - 102 = 418, and
    // at the right edge at 1280 - 204 = 1076. Below means 300 + 20 + 4 = 324. At 900 it would end
    // at 1171, past 1024, so it goes to 900 - 247 = 653, with no gap.
    struct {
        t_rect owner;
        double x, y;
    } cases[] = {
        {{500, 300, 40, 20}, 418, 324},  // centred under the owner, 4 below
        {{0, 300, 40, 20}, 0, 324},      // held at the left edge
        {{1260, 300, 20, 20}, 1076, 324}, // pushed in at the right
        {{500, 900, 40, 20}, 418, 653},  // no room below: above the owner
    };
    for (const auto &c : cases) {
        const t_pt p = colorpopup_place(c.owner, 4, 247, screen);
        EXPECT_EQ(p.x, c.x) << c.owner.x << "," << c.owner.y;
        EXPECT_EQ(p.y, c.y) << c.owner.x << "," << c.owner.y;
    }
}

TEST(colorpopup_layout, float_values_of_any_colour_fit_the_buffer)
{
    char text[k_colorpopup_textsize];
    colorpopup_floatvalues({1, 0.5, 0.25, 1}, text, sizeof text);
    EXPECT_STREQ(text, "1.000 0.500 0.250 1.000");
    // Unclamped attribute values: far more digits than the buffer holds.
    std::memset(text, 'x', sizeof text);
    // The buffer is filled with x first, so the length below is right only if the cut text was
    // terminated.
    colorpopup_floatvalues({1e30, -1e30, 1e300, 1}, text, sizeof text);
    EXPECT_EQ(std::strlen(text), sizeof text - 1);
    EXPECT_EQ(std::string(text).rfind("1000000000000000019884624838656.000", 0), 0u);
}

TEST(colorpopup_layout, mode_label_is_cut_to_its_buffer)
{
    zov_test::kernel_init();
    char text[k_colorpopup_textsize];
    colorpopup_modelabel(false, "  \xe2\x96\xbe", text, sizeof text);
    EXPECT_STREQ(text, "Color Fill   \xe2\x96\xbe"); // one space, then the suffix
    // A suffix longer than the buffer: the label keeps its beginning and loses the end of the
    // suffix.
    colorpopup_modelabel(true, std::string(200, 's').c_str(), text, sizeof text);
    EXPECT_EQ(std::strlen(text), sizeof text - 1);
    EXPECT_EQ(std::string(text).rfind("Gradient s", 0), 0u);
}

TEST(colorpopup_layout, pasted_text_becomes_a_colour)
{
    // Three numbers are enough, with alpha then 1, and values are held to 0 to 1. Other text is
    // read as hexadecimal, filled from the right: "fff" is 000fff, so green is 15 / 255 and blue
    // 1. "1 0" has too few numbers and gives hexadecimal 1, which stops at the space.
    struct {
        const char *text;
        bool read;
        double r, g, b, a;
    } cases[] = {
        {"1 0.5 0.25", true, 1, 0.5, 0.25, 1},
        {"2 -1 0.5 0.7", true, 1, 0, 0.5, 0.7},
        {"#ff8000", true, 1, 128 / 255.0, 0, 1},
        {"fff", true, 0, 15 / 255.0, 1, 1},
        {"1 0", true, 0, 0, 1 / 255.0, 1},
        {"nan nan nan", true, 0, 0, 0, 1},
        {"", false, 0, 0, 0, 0},
        {"plain words", false, 0, 0, 0, 0},
        {"#", false, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        t_jrgba out{-1, -1, -1, -1};
        ASSERT_EQ(colorpopup_parsepaste(c.text, &out), c.read);
        if (!c.read) {
            // Text that cannot be read leaves the output as it was, here the -1 set above.
            EXPECT_EQ(out.red, -1);
            continue;
        }
        EXPECT_NEAR(out.red, c.r, 1e-12);
        EXPECT_NEAR(out.green, c.g, 1e-12);
        EXPECT_NEAR(out.blue, c.b, 1e-12);
        EXPECT_NEAR(out.alpha, c.a, 1e-12);
    }
    // Null text is refused before the output pointer is needed, so both may be null.
    EXPECT_FALSE(colorpopup_parsepaste(nullptr, nullptr));
}

}
