// The circle button of a box: the strip along the box's left edge that
// opens the menu, and the logo it shows, plain and hovered.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/boxmenus/post_circular_menu.h"

#include <gtest/gtest.h>

namespace {

class post_circular_menu_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::editor_views_init(); }
};

TEST_F(post_circular_menu_test, the_button_strip_leaves_a_tenth_of_the_grown_height_free)
{
    // A box 10 high grows to 24: the strip runs from 9.4 to 14.6 below the
    // top and from 7 to 13 right of the left edge.
    const juce::Rectangle<double> tall(100, 50, 74, 24);
    const struct {
        double x, y;
        bool over;
    } rows[] = {
        {7, 9.4, true},     {12.99, 14.59, true}, {13, 10, false},   {6.99, 10, false},
        {8, 9.39, false},   {8, 14.6, false},     {10, 12, true},
    };
    for (const auto &r : rows)
        EXPECT_EQ(PostCircularMenu::isCanvasPointOverButton(tall, {tall.getX() + r.x, tall.getY() + r.y}), r.over)
            << r.x << " " << r.y;
    // A box of height 0 has no strip; a grown height under 8 none either.
    const juce::Rectangle<double> flat(0, 0, 74, 14), thin(0, 0, 74, 7.5);
    for (double y = 0; y < 14; y += 0.5) {
        EXPECT_FALSE(PostCircularMenu::isCanvasPointOverButton(flat, {9, y})) << y;
        EXPECT_FALSE(PostCircularMenu::isCanvasPointOverButton(thin, {9, y})) << y;
    }
}

TEST_F(post_circular_menu_test, the_logo_plain_and_hovered)
{
    juce::Image image(juce::Image::ARGB, 48, 24, true);
    {
        juce::Graphics g(image);
        PostCircularMenu::paintLogoCircle(g, 2, 20, false, false);
        g.setOrigin(24, 0);
        PostCircularMenu::paintLogoCircle(g, 2, 20, false, true);
    }
    // The triangle is darker when hovered; the circle around it is the same.
    EXPECT_GT(image.getPixelAt(12, 12).getBrightness(), image.getPixelAt(36, 12).getBrightness());
    EXPECT_EQ(image.getPixelAt(5, 12), image.getPixelAt(29, 12));
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/patcherview/golden"), "circle_logo");
}

}
