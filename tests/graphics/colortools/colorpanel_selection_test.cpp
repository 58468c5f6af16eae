// An open colour panel with no client shows the colour of the selection as
// it changes, and leaves the colour alone while a client has it.
#include "app/platform/cocoa_utils_panels.h"
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colour_selector.h"
#include "tests/ui/patcherview/shown_view_support.h"

#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace {

class colorpanel_selection_test : public zov_test::shown_view_test {
protected:
    static void SetUpTestSuite()
    {
        shown_view_test::SetUpTestSuite();
        zov_test::test_box_class("cps_box", JBOX_CLASSBIT16 | JBOX_COLOR, 1, 1);
        colorpanel_initclass();
    }
    void TearDown() override
    {
        if (auto *window = dynamic_cast<juce::DocumentWindow *>(cocoa_utils_colorpanel_window()))
            if (cocoa_utils_colorpanel_isshowing())
                window->closeButtonPressed();
        shown_view_test::TearDown();
    }
    t_object *coloured(const char *rect, const char *colour)
    {
        t_object *b = box("cps_box", rect);
        object_attr_setparse(b, gensym("color"), colour);
        return b;
    }
    static juce::Colour shown()
    {
        auto *window = dynamic_cast<juce::DocumentWindow *>(cocoa_utils_colorpanel_window());
        auto *selector = window ? dynamic_cast<ColourSelectorWithSwatches *>(window->getContentComponent()) : nullptr;
        return selector ? selector->getCurrentColour() : juce::Colours::transparentBlack;
    }
};

TEST_F(colorpanel_selection_test, an_open_panel_without_a_client_follows_the_selection)
{
    t_object *red = coloured("20 20 40 20", "1 0 0 1");
    t_object *blue = coloured("20 80 40 20", "0 0 1 1");
    show();
    t_colorpanel *panel = colorpanel_get();
    const t_jrgba grey{0.5, 0.5, 0.5, 1};
    colorpanel_enable(nullptr, &grey, 1);
    ASSERT_TRUE(panel->showing);
    ASSERT_EQ(panel->proxy, nullptr);

    select_boxes(v, {red});
    EXPECT_EQ(panel->color.red, 1);
    EXPECT_EQ(panel->color.blue, 0);
    EXPECT_TRUE(shown() == juce::Colours::red);

    select_boxes(v, {blue});
    EXPECT_EQ(panel->color.red, 0);
    EXPECT_EQ(panel->color.blue, 1);
    EXPECT_TRUE(shown() == juce::Colour::fromFloatRGBA(0, 0, 1, 1));

    // An empty selection has no colour: the panel keeps the last one.
    select_boxes(v, {});
    EXPECT_EQ(panel->color.blue, 1);
}

TEST_F(colorpanel_selection_test, a_client_or_a_closed_panel_keeps_its_colour)
{
    t_object *red = coloured("20 20 40 20", "1 0 0 1");
    show();
    t_colorpanel *panel = colorpanel_get();
    const t_jrgba grey{0.5, 0.5, 0.5, 1};
    t_object owner;
    t_colorproxy *proxy = colorproxy_new([](t_object *, t_atom_long, t_jrgba *) {}, &owner);
    colorpanel_enable(proxy, &grey, 1);
    select_boxes(v, {red});
    EXPECT_EQ(panel->color.red, 0.5);
    object_free(proxy);

    colorpanel_panelclosing(panel);
    ASSERT_FALSE(panel->showing);
    select_boxes(v, {});
    select_boxes(v, {red});
    EXPECT_EQ(panel->color.red, 0.5);
}

} // namespace
