/*
 * Draws single interface elements into off-screen images and judges them by pixel, by strongest
 * alpha or by the sizes the look and feel reports. The fixture supplies the toolkit, the painting
 * and the comparing; define() feeds theme colours into the global colour table, where they stay
 * after a test ends. Tests that change settings build their own look and feel, while the others
 * use the application's default one. The last test needs neither and checks the path with cut
 * corners directly.
 */
#include "app/ui/zov_look_and_feel.h"

#include "app/ui/rounded_path.h"
#include "app/ui/theme_colour.h"
#include "graphics/draw/font_resolve.h"
#include "tests/app/toolkit/toolkit_fixture.h"

#include "zov/jcolor.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class LookAndFeel : public zov_test::toolkit_test {
protected:
    // The cast is to a reference, so a default look and feel of another type throws std::bad_cast
    // instead of giving a null pointer.
    ZovLookAndFeel &laf() { return dynamic_cast<ZovLookAndFeel &>(juce::LookAndFeel::getDefaultLookAndFeel()); }

    static juce::Image paint(int w, int h, const std::function<void(juce::Graphics &)> &draw)
    {
        // The image starts cleared to transparent, so whatever alpha it holds afterwards comes
        // from the draw callback.
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        draw(g);
        return image;
    }
    static bool same(const juce::Image &a, const juce::Image &b)
    {
        // The loops follow the size of the first image; callers pass two images of equal size.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }
    static juce::uint8 max_alpha(const juce::Image &image)
    {
        // A result of 0 means that nothing visible was drawn.
        juce::uint8 most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = std::max(most, image.getPixelAt(x, y).getAlpha());
        return most;
    }
    // Defines a theme colour once, opaque; later calls change it.
    static void define(const char *name, juce::Colour c)
    {
        // The lookup below is needed because colours outlive a test: "zovwindow_posttext", for
        // one, is defined by two tests in this process.
        t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
        if (jcolor_lookup(gensym(name)))
            jcolor_setcolor(gensym(name), &rgba, &rgba);
        else
            jcolor_new(gensym(name), &rgba, &rgba, 0, name, "test", "");
    }
};

TEST_F(LookAndFeel, leaves_colours_the_theme_lacks_transparent)
{
    juce::Colour kept = juce::Colours::red;
    // The colour is passed by reference and must come back untouched when the name is unknown, so
    // red is a marker here and not a default.
    jcolor_getjucecolor(gensym("no_such_theme_colour"), kept);
    EXPECT_EQ(kept, juce::Colours::red);

    // The first half of the test relies on this name being undefined; define() below changes that
    // for the rest of the process.
    ASSERT_EQ(jcolor_lookup(gensym("toolbar_background_active")), nullptr);
    juce::TableHeaderComponent header;
    header.setSize(40, 20);
    // The flags describe a column that is pressed but not hovered, the state in which the active
    // background colour is used.
    auto draw = [&](juce::Graphics &g) { laf().drawTableHeaderColumn(g, header, "", 1, 40, 20, false, true, 0); };
    EXPECT_EQ(max_alpha(paint(40, 20, draw)), 0);
    define("toolbar_background_active", juce::Colour(10, 20, 30));
    EXPECT_EQ(paint(40, 20, draw).getPixelAt(5, 5), juce::Colour(10, 20, 30));
}

TEST_F(LookAndFeel, swaps_only_the_typeface_named_sans_serif)
{
    const juce::Font sans(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold);
    // The expected face comes from the resolver, asked with the toolkit's own default sans-serif
    // name. The literal name "Sans Serif" has to end at the same face, while the names in the loop
    // must resolve just as the resolver alone would do it.
    const juce::String expected = zov_draw::typeface_for_font(sans)->getName();
    EXPECT_EQ(laf().getTypefaceForFont(juce::Font("Sans Serif", 12.0f, juce::Font::bold))->getName(), expected);
    for (const char *other : {"Lato Regular", "Arial"}) {
        const juce::Font font(other, 12.0f, juce::Font::plain);
        EXPECT_EQ(laf().getTypefaceForFont(font)->getName(), zov_draw::typeface_for_font(font)->getName()) << other;
    }
}

// Menus, tab labels and table headers ask the interface font in bold: they
// draw with its heavy face, wider than the regular one.
TEST_F(LookAndFeel, bold_interface_text_draws_with_the_heavy_face)
{
    const juce::Font menu = laf().getPopupMenuFont();
    EXPECT_TRUE(menu.isBold());
    EXPECT_EQ(laf().getTypefaceForFont(menu)->getStyle(), "Heavy");
    const juce::Font regular = zov_system_font(14.0f);
    EXPECT_EQ(laf().getTypefaceForFont(regular)->getStyle(), "Regular");
    EXPECT_GT(menu.getStringWidthFloat("Hello"), regular.getStringWidthFloat("Hello"));
}

TEST_F(LookAndFeel, outlines_text_buttons_by_state_and_window)
{
    define("zovwindow_posttext", juce::Colours::black);
    juce::TextButton button("go");
    button.setSize(60, 24);
    // Each call paints a new image, so the button's current state is used. The strongest alpha is
    // that of the outline; an opaque red fill would push it to 255 and fail the checks.
    auto outline = [&] {
        return max_alpha(paint(60, 24, [&](juce::Graphics &g) {
            laf().drawButtonBackground(g, button, juce::Colours::red, false, false);
        }));
    };
    // The expected byte goes through the same Colour conversion, so the rounding of 0.85 to eight
    // bits is not repeated by hand.
    EXPECT_EQ(outline(), juce::Colours::black.withAlpha(0.85f).getAlpha()); // no active window
    button.setEnabled(false);
    EXPECT_EQ(outline(), juce::Colours::black.withAlpha(0.5f).getAlpha());
}

TEST_F(LookAndFeel, lays_out_popup_menu_items)
{
    // A separate instance keeps the indent set at the end of the test out of the default look and
    // feel.
    ZovLookAndFeel own;
    const juce::Font font = own.getPopupMenuFont();
    struct row {
        bool separator;
        int standard, width, height;
    };
    const int textWidth = font.getStringWidth("Open");
    // A separator is 50 wide and half the standard height, 24 giving 12, or 10 high without a
    // standard height. The width column is read for separators only; the width of a text item is
    // worked out in the loop.
    for (const row &r : {row{true, 24, 50, 12}, row{true, 0, 50, 10}, row{false, 12, textWidth, 12},
                         row{false, 0, 0, juce::roundToInt(font.getHeight() * 1.5)}}) {
        int w = 0, h = 0;
        own.getIdealPopupMenuItemSize("Open", r.separator, r.standard, w, h);
        EXPECT_EQ(h, r.height) << r.standard;
        if (!r.separator && r.standard > 0) {
            juce::Font reduced = font;
            // An item height of 12 leaves room for a font of 12 / 1.5 = 8. The width is then the
            // text in that smaller font plus one item height on both sides, 2 * 12 = 24.
            reduced.setHeight(12.0f / 1.5f);
            EXPECT_EQ(w, reduced.getStringWidth("Open") + 24);
        } else if (!r.separator) {
            EXPECT_EQ(w, textWidth + 2 * h);
        } else {
            EXPECT_EQ(w, r.width);
        }
    }
    own.popupMenuItemIndent = 7;
    int w = 0, h = 0;
    own.getIdealPopupMenuItemSize("Open", false, 0, w, h);
    // With an indent set, the margin is 7 on both sides, 14 in total, and no longer follows the
    // item height.
    EXPECT_EQ(w, textWidth + 14);
}

TEST_F(LookAndFeel, flat_menus_have_no_ticks_and_no_shadow)
{
    ZovLookAndFeel own;
    own.setColour(juce::PopupMenu::textColourId, juce::Colours::black);
    // Text and shortcut are empty, so the tick is the only thing that can make the two images
    // differ.
    auto item = [&](bool ticked) {
        return paint(120, 22, [&](juce::Graphics &g) {
            own.drawPopupMenuItem(g, {0, 0, 120, 22}, false, true, false, ticked, false, "", "", nullptr, nullptr);
        });
    };
    EXPECT_FALSE(same(item(true), item(false)));
    EXPECT_NE(own.getMenuWindowFlags() & juce::ComponentPeer::windowHasDropShadow, 0);
    // Style 2 is the flat one: the same ticked item must now paint like the unticked one, and the
    // shadow flag must be gone from the window flags.
    own.popupMenuStyle = 2;
    EXPECT_TRUE(same(item(true), item(false)));
    EXPECT_EQ(own.getMenuWindowFlags(), juce::ComponentPeer::windowIsSemiTransparent);
    // Square: the corner pixel is filled and outlined.
    const juce::Image background = paint(30, 30, [&](juce::Graphics &g) { own.drawPopupMenuBackground(g, 30, 30); });
    EXPECT_EQ(background.getPixelAt(0, 0), juce::Colours::black);
}

TEST_F(LookAndFeel, makes_tabs_of_two_characters_at_least_60_wide)
{
    juce::TabbedButtonBar bar(juce::TabbedButtonBar::TabsAtTop);
    bar.addTab("i", juce::Colours::grey, -1);
    bar.addTab("ab", juce::Colours::grey, -1);
    // The one-character tab shows that 60 is not a minimum for every tab; it applies from two
    // characters on.
    EXPECT_LT(laf().getTabButtonBestWidth(*bar.getTabButton(0), 20), 60);
    EXPECT_GE(laf().getTabButtonBestWidth(*bar.getTabButton(1), 20), 60);
}

TEST_F(LookAndFeel, draws_scroll_bar_thumbs_only_for_a_range_to_scroll)
{
    // This is the colour for a bar that is not hovered, matching the two false flags passed to
    // drawScrollbar below.
    define("scrollbar_nonfading_nonmouseover", juce::Colours::blue);
    juce::ScrollBar bar(true);
    bar.setRangeLimits(0, 100);
    struct row {
        double visible;
        int thumb;
        bool drawn;
    };
    // Half of the range visible with a 40 pixel thumb is drawn. With 100 of 100 visible there is
    // nothing to scroll, so even an 80 pixel thumb stays hidden, and a thumb of size 0 draws
    // nothing although the range could scroll.
    for (const row &r : {row{50, 40, true}, row{100, 80, false}, row{50, 0, false}}) {
        bar.setCurrentRange(0, r.visible);
        const juce::Image image = paint(15, 100, [&](juce::Graphics &g) {
            laf().drawScrollbar(g, bar, 0, 0, 15, 100, true, 0, r.thumb, false, false);
        });
        EXPECT_EQ(max_alpha(image) > 0, r.drawn) << r.visible << " " << r.thumb;
    }
}

TEST_F(LookAndFeel, list_rows_draw_a_detail_only_where_it_fits)
{
    define("zovwindow_posttext", juce::Colours::black);
    const juce::Font font(12.0f);
    auto row = [&](int width, const juce::String &detail) {
        return paint(width, 20, [&](juce::Graphics &g) {
            g.setColour(juce::Colours::white);
            laf().paintRowItem(g, width, 20, false, false, font, juce::Image(), nullptr, "name", detail, true);
        });
    };
    // At 200 pixels there is space left after the name, so the detail must change the image.
    EXPECT_FALSE(same(row(200, "more"), row(200, "")));
    // The text already reaches the right edge.
    const int edge = 18 + font.boldened().getStringWidth("name");
    // This width is 18 pixels plus the name in bold, which leaves no room behind the name; asking
    // for a detail must then not change a single pixel.
    EXPECT_TRUE(same(row(edge, "more"), row(edge, "")));
}

TEST_F(LookAndFeel, sizes_tooltips_in_the_interface_font)
{
    const juce::String tip("Open the object's help patcher");
    juce::AttributedString s;
    s.append(tip, zov_system_font(13.0f), juce::Colours::black);
    juce::TextLayout layout;
    // The expected size is rebuilt here: lines balanced within 400 pixels, then 14 added to the
    // width and 6 to the height, with fractions cut off by the casts.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    // The 2000 by 2000 area is far larger than the tip, so the bounds are not limited by the
    // screen.
    const juce::Rectangle<int> bounds = laf().getTooltipBounds(tip, {10, 10}, {0, 0, 2000, 2000});
    EXPECT_EQ(bounds.getWidth(), static_cast<int>(layout.getWidth() + 14.0f));
    EXPECT_EQ(bounds.getHeight(), static_cast<int>(layout.getHeight() + 6.0f));
    // The text fits the box it was sized for.
    const juce::Image image = paint(bounds.getWidth(), bounds.getHeight(), [&](juce::Graphics &g) {
        laf().drawTooltip(g, tip, bounds.getWidth(), bounds.getHeight());
    });
    const juce::Colour text = laf().findColour(juce::TooltipWindow::textColourId);
    // A pixel counts as text when its red, green and blue differ from the text colour by less than
    // 0.3 in sum, which allows for some smoothing. The outermost pixel ring is skipped. In a tip
    // 100 wide, text at x 1 to 3 or 96 to 98 would count as touching the edge.
    int inked = 0, at_edge = 0;
    for (int y = 1; y < image.getHeight() - 1; ++y)
        for (int x = 1; x < image.getWidth() - 1; ++x)
            if (const juce::Colour c = image.getPixelAt(x, y);
                std::abs(c.getFloatRed() - text.getFloatRed()) + std::abs(c.getFloatGreen() - text.getFloatGreen()) +
                    std::abs(c.getFloatBlue() - text.getFloatBlue()) <
                0.3f) {
                ++inked;
                at_edge += x < 4 || x >= image.getWidth() - 4;
            }
    // Without this lower bound an image with no text at all would pass the edge check.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(at_edge, 0);
}

TEST(RoundedPath, rounds_only_the_flagged_corners)
{
    juce::Path path;
    // The flags run top-left, top-right, bottom-left, bottom-right. With a corner size of 8 the
    // arc is centred near (8, 8), and the probe at (0.5, 0.5) lies about 10.6 from there, outside
    // the curve.
    createRoundedPath(path, 0, 0, 40, 20, 8, true, false, false, true);
    EXPECT_FALSE(path.contains(0.5f, 0.5f));   // top-left cut
    EXPECT_TRUE(path.contains(39.5f, 0.5f));   // top-right sharp
    EXPECT_TRUE(path.contains(0.5f, 19.5f));   // bottom-left sharp
    EXPECT_FALSE(path.contains(39.5f, 19.5f)); // bottom-right cut
    // Cutting corners must not shrink the bounds, since the straight edges still reach all four
    // sides.
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(0, 0, 40, 20));
}

}
