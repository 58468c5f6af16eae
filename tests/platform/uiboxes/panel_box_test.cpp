// The panel box: a filled rectangle, its corners and its frame.
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Adds a setter for colours, because make() takes one number for each attribute and a colour needs
// four.
class panel_box_test : public zov_test::uibox_test {
protected:
    static void set_colour(t_object *panel, const char *name, std::initializer_list<double> rgba)
    {
        // Sized before the loop, so av[i++] writes into atoms that exist; the list's order, red,
        // green, blue, alpha, is kept.
        std::vector<t_atom> av(rgba.size());
        size_t i = 0;
        for (double v : rgba)
            atom_setfloat(&av[i++], v);
        object_attr_setvalueof(panel, gensym(name), static_cast<long>(av.size()), av.data());
    }
};

TEST_F(panel_box_test, needs_a_box_dictionary_and_keeps_its_attributes)
{
    // With no arguments there is no dictionary to read, and the result is null rather than a box
    // with defaults.
    EXPECT_EQ(object_new_typed(_sym_box, gensym("panel"), 0, nullptr), nullptr);
    t_object *p = make("panel", 60, 30, {{"rounded", 0}, {"border", 2}});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_attr_getlong(p, gensym("rounded")), 0);
    EXPECT_EQ(object_attr_getlong(p, gensym("border")), 2);
    // The setter raises a negative width to 0, so -3 reads back as 0 and replaces the 2 from the
    // dictionary.
    object_attr_setlong(p, gensym("border"), -3);
    EXPECT_EQ(object_attr_getlong(p, gensym("border")), 0) << "no frame narrower than none";
}

TEST_F(panel_box_test, fills_its_rectangle_and_frames_it_inside)
{
    const struct {
        const char *what;
        double rounded, border;
        juce::Colour corner, edge, middle;
    } cases[] = {
        // Square corners, no frame: every pixel is the background.
        {"square, no frame", 0, 0, juce::Colours::red, juce::Colours::red, juce::Colours::red},
        // A 2-pixel frame covers the outermost pixels.
        {"square, framed", 0, 2, juce::Colours::blue, juce::Colours::blue, juce::Colours::red},
        // Rounded corners leave the very corner pixel empty.
        {"rounded", 12, 0, juce::Colours::transparentBlack, juce::Colours::red, juce::Colours::red},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        t_object *p = make("panel", 40, 20, {{"rounded", c.rounded}, {"border", c.border}});
        ASSERT_NE(p, nullptr);
        // Fill and frame share no channel, so a pixel shows plainly which of the two covered it.
        set_colour(p, "bgcolor", {1, 0, 0, 1});
        set_colour(p, "bordercolor", {0, 0, 1, 1});
        const juce::Image image = paint(p, 40, 20);
        // Within what smoothing the edges leaves.
        auto near = [&](int x, int y, juce::Colour want) {
            const juce::Colour got = image.getPixelAt(x, y);
            // The channels are unsigned bytes but are subtracted as int, so 253 against 255 gives
            // -2 and passes. Alpha is compared too, which tells an empty corner from a black one.
            const bool close = std::abs(got.getRed() - want.getRed()) <= 3 &&
                               std::abs(got.getGreen() - want.getGreen()) <= 3 &&
                               std::abs(got.getBlue() - want.getBlue()) <= 3 &&
                               std::abs(got.getAlpha() - want.getAlpha()) <= 3;
            EXPECT_TRUE(close) << x << "," << y << ": " << got.toString() << " for " << want.toString();
        };
        near(0, 0, c.corner);
        near(20, 0, c.edge);
        near(20, 10, c.middle);
        // In a width of 40 the last column is 39, so this checks the right side as (20, 0) checks
        // the top.
        near(39, 10, c.edge);
    }
}

}
