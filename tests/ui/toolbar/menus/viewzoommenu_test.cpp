// The zoom menu: the zoom steps, the view's factor shown ticked only when it
// is a step, a choice setting the view's factor, and the view followed.
#include "tests/ui/toolbar/item_fixture.h"
#include "ui/toolbar/menus/viewzoommenu.h"
#include "zov/jpatcher_api.h"

namespace {

class viewzoommenu_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        viewzoommenu_initclass();
    }
    ToolbarViewZoomMenuComponent *menu()
    {
        // The holder keeps the component, so the pointer lives as long as the fixture holds the
        // item.
        auto &holder = hold("toolbartestzoom", "viewzoommenu");
        EXPECT_NE(holder.getControlObject(), nullptr);
        return component_of<ToolbarViewZoomMenuComponent>(holder);
    }
};

}

TEST_F(viewzoommenu_test, lists_the_nine_steps_from_a_quarter_to_four_times)
{
    auto *zoom = menu();
    ASSERT_NE(zoom, nullptr);
    const char *names[] = {"25%", "50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%"};
    const double values[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    // An ASSERT, because the loop below indexes the entries by the length of the expected names.
    ASSERT_EQ(zoom->items.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(zoom->items[i].name, names[i]);
        EXPECT_DOUBLE_EQ(zoom->items[i].value, values[i]);
    }
    // Entry 3 is 100%, the factor of a view that was not zoomed.
    EXPECT_EQ(zoom->selected, 3);
}

TEST_F(viewzoommenu_test, a_factor_is_ticked_only_when_it_is_a_step)
{
    // Other factors select nothing and are shown as a whole percentage: 0.333 becomes 33%, and
    // 0.005, half a percent, is shown as 1% and not as 0%.
    const struct {
        double zoom;
        long selected;
        const char *label;
    } cases[] = {
        {0.75, 2, ""}, {4.0, 8, ""}, {1.1, -1, "110%"}, {0.333, -1, "33%"}, {0.005, -1, "1%"}, {1.0, 3, ""},
    };
    // Written before the menu exists, so the menu has to read it when made and cannot rely on a
    // notice.
    view->zoomfactor = 0.5;
    auto *zoom = menu();
    ASSERT_NE(zoom, nullptr);
    // The factor at creation is shown.
    EXPECT_EQ(zoom->selected, 1);
    for (const auto &c : cases) {
        // Cleared so that a label left by the case before, such as 110%, is not taken for this
        // one's.
        zoom->label = "";
        // Heard from the view.
        patcherview_set_zoomfactor(&view->ob, c.zoom);
        EXPECT_EQ(zoom->selected, c.selected) << c.zoom;
        EXPECT_EQ(zoom->label, juce::String(c.label)) << c.zoom;
    }
}

TEST_F(viewzoommenu_test, a_choice_sets_the_views_factor_and_shows_it)
{
    auto *zoom = menu();
    ASSERT_NE(zoom, nullptr);
    // Entry 6 is 200%, so the view should end at a factor of 2.
    zoom->selected = 6;
    zoom->itemSelected();
    EXPECT_DOUBLE_EQ(view->zoomfactor, 2.0);
    EXPECT_EQ(zoom->selected, 6);
    // No entry chosen leaves the factor.
    zoom->selected = -1;
    zoom->itemSelected();
    EXPECT_DOUBLE_EQ(view->zoomfactor, 2.0);
}

TEST_F(viewzoommenu_test, a_hidden_menu_keeps_its_view_when_the_active_window_changes)
{
    auto *zoom = menu();
    ASSERT_NE(zoom, nullptr);
    object_attr_setobj(zov_test::item_application(), gensym("activewindow"), &view->ob);
    // With no active window the menu could lose its view; the zoom set next must still reach it,
    // and 1.5 is entry 5.
    object_attr_setobj(zov_test::item_application(), gensym("activewindow"), nullptr);
    patcherview_set_zoomfactor(&view->ob, 1.5);
    EXPECT_EQ(zoom->selected, 5);
}
