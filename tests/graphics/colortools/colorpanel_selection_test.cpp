// An open colour panel with no client shows the colour of the selection as
// it changes, and leaves the colour alone while a client has it.
#include "app/platform/cocoa_utils_panels.h"
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colour_selector.h"
#include "tests/ui/patcherview/shown_view_support.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The application object as the colour panel reads it: its top window.
struct fake_app {
    t_object ob;
    // Published below as an attribute of the same name at this field's offset, so assigning the
    // field is enough to change the front window.
    t_object *activenonfloatingwindow;
};

// What a window holds: a component of its own.
struct window_owner {
    t_object ob;
    juce::Component *content;
};

// Answers through the out pointer with a component that still belongs to the fixture.
void window_owner_getcomponent(window_owner *x, juce::Component **out)
{
    *out = x->content;
}

// The fake application and the classes last for the suite; a window made by front_window lasts for
// one test. SetUp puts the application on the "zov" symbol, and TearDown takes it off again before
// freeing the window.
class colorpanel_selection_test : public zov_test::shown_view_test {
protected:
    static void SetUpTestSuite()
    {
        // The base has to set up first, since the lines below already make and register classes.
        shown_view_test::SetUpTestSuite();
        zov_test::test_box_class("cps_box", JBOX_CLASSBIT16 | JBOX_COLOR, 1, 1);
        colorpanel_initclass();
        jwind_initclass();
        t_class *app_class = class_new("cps_app", nullptr, nullptr, sizeof(fake_app), nullptr, 0);
        class_addattr(app_class, attr_offset_new("activenonfloatingwindow", gensym("object"), 0, nullptr, nullptr,
                                                 offsetof(fake_app, activenonfloatingwindow)));
        class_register(gensym("nobox"), app_class);
        owner_class = class_new("cps_window_owner", nullptr, nullptr, sizeof(window_owner), nullptr, 0);
        class_addmethod(owner_class, fn_cast<method>(window_owner_getcomponent), "getcomponent", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), owner_class);
        app = static_cast<fake_app *>(object_alloc(app_class));
        app->activenonfloatingwindow = nullptr;
    }
    static void TearDownTestSuite()
    {
        object_free(app);
        shown_view_test::TearDownTestSuite();
    }
    void TearDown() override
    {
        // The cast gives null when there is no panel window, and a panel that is not showing is
        // not closed again.
        if (auto *window = dynamic_cast<juce::DocumentWindow *>(cocoa_utils_colorpanel_window()))
            if (cocoa_utils_colorpanel_isshowing())
                window->closeButtonPressed();
        // Clears the global link to the application, which is freed at the end of the suite and
        // must not be found through the symbol after that.
        gensym("zov")->s_thing = nullptr;
        app->activenonfloatingwindow = nullptr;
        // The window comes first in the list, so it is freed before the owner it was made with.
        // Both go before the base tears down, while the view they send commands to is still there.
        for (t_object *o : made)
            object_free(o);
        made.clear();
        shown_view_test::TearDown();
    }
    // A window whose commands go to the view, as the top non-floating one.
    t_object *front_window()
    {
        // Builds the chain a colour follows when there is no client: application, front window,
        // command target, and then the selection in the view.
        auto *owner = static_cast<window_owner *>(object_alloc(owner_class));
        owner->content = &content;
        t_atom a;
        atom_setobj(&a, owner);
        t_object *wind = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
        object_attr_setobj(wind, gensym("commandtarget"), v);
        app->activenonfloatingwindow = wind;
        // Replaces the list instead of adding to it, so call this once in a test; a second call
        // would forget the first window.
        made = {wind, &owner->ob};
        return wind;
    }
    t_object *coloured(const char *rect, const char *colour)
    {
        t_object *b = box("cps_box", rect);
        object_attr_setparse(b, gensym("color"), colour);
        return b;
    }
    // Reads the colour from the selector on screen, not from the panel's own field, so a test can
    // check both. Without a window, or with other content in it, the result is transparent black,
    // which matches no expected colour.
    static juce::Colour shown()
    {
        auto *window = dynamic_cast<juce::DocumentWindow *>(cocoa_utils_colorpanel_window());
        auto *selector = window ? dynamic_cast<ColourSelectorWithSwatches *>(window->getContentComponent()) : nullptr;
        return selector ? selector->getCurrentColour() : juce::Colours::transparentBlack;
    }
    // An object may name its colour attribute in "colorattrname"; with no name or an empty one,
    // "color" is read.
    static std::string colour_of(t_object *o)
    {
        t_symbol *name = object_attr_getsym(o, gensym("colorattrname"));
        t_jrgba c{};
        object_attr_getjrgba(o, name && *name->s_name ? name : gensym("color"), &c);
        char text[64];
        // %g drops trailing zeros, so 1 and 0.5 print as "1" and "0.5", the form the tests compare
        // with.
        std::snprintf(text, sizeof text, "%g %g %g %g", c.red, c.green, c.blue, c.alpha);
        return text;
    }
    void SetUp() override
    {
        shown_view_test::SetUp();
        // Done for each test, because TearDown clears the symbol.
        gensym("zov")->s_thing = &app->ob;
    }

    static inline fake_app *app = nullptr;
    static inline t_class *owner_class = nullptr;
    // A fixture member is destroyed after TearDown has run, so the component outlives the window
    // that refers to it.
    juce::Component content;
    std::vector<t_object *> made;
};

TEST_F(colorpanel_selection_test, an_open_panel_without_a_client_follows_the_selection)
{
    t_object *red = coloured("20 20 40 20", "1 0 0 1");
    t_object *blue = coloured("20 80 40 20", "0 0 1 1");
    show();
    t_colorpanel *panel = colorpanel_get();
    const t_jrgba grey{0.5, 0.5, 0.5, 1};
    // A null proxy together with a colour opens the panel without a client.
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
    // Only its address is used, as the proxy's owner; the callback does nothing with it.
    t_object owner;
    t_colorproxy *proxy = colorproxy_new([](t_object *, t_atom_long, t_jrgba *) {}, &owner);
    colorpanel_enable(proxy, &grey, 1);
    select_boxes(v, {red});
    // Still the grey's 0.5, although the selected box has a red of 1.
    EXPECT_EQ(panel->color.red, 0.5);
    object_free(proxy);

    // The client is already gone, so from here only the closed state keeps the colour.
    colorpanel_panelclosing(panel);
    ASSERT_FALSE(panel->showing);
    // Red is still selected from before. Clearing first makes the next call a real change of
    // selection.
    select_boxes(v, {});
    select_boxes(v, {red});
    EXPECT_EQ(panel->color.red, 0.5);
}

// With no client, picked colours go to the selected boxes and cords of the
// top window's view; a drag through the panel is one step to undo.
TEST_F(colorpanel_selection_test, a_colour_without_a_client_colours_the_selection_as_one_undo_step)
{
    t_object *red = coloured("20 20 40 20", "1 0 0 1");
    t_object *blue = coloured("20 80 40 20", "0 0 1 1");
    t_object *cord = connect(red, 0, blue, 0);
    object_attr_setparse(cord, gensym("patchlinecolor"), "0.5 0.5 0.5 1");
    t_object *left = coloured("120 20 40 20", "1 1 0 1");
    show();
    t_colorpanel *panel = colorpanel_get();
    const t_jrgba first{0, 1, 0, 1}, second{0, 0.5, 0, 1};

    // No patcher window in front: nothing changes.
    select_boxes(v, {red, blue});
    // The boxes are selected, but the application has no front window yet, so there is no view to
    // send the colour to.
    colorpanel_colorchanged(panel, const_cast<t_jrgba *>(&first));
    EXPECT_EQ(colour_of(red), "1 0 0 1");

    front_window();
    select_cords(v, {cord});
    select_boxes(v, {red, blue});
    // Selecting boxes must leave the cord selected, or the check of all three objects below would
    // fail for the wrong reason.
    ASSERT_EQ(pc(v)->getSelectedCordObjects().size(), 1u);
    colorpanel_colorchanged(panel, const_cast<t_jrgba *>(&first));
    // No end of the drag comes between the two colours, so both belong to one change.
    colorpanel_colorchanged(panel, const_cast<t_jrgba *>(&second));
    for (t_object *o : {red, blue, cord})
        EXPECT_EQ(colour_of(o), "0 0.5 0 1");
    EXPECT_EQ(colour_of(left), "1 1 0 1") << "not selected";

    // The view's undo takes the whole change back.
    t_atom rv;
    object_method_typed(v, gensym("undo"), 0, nullptr, &rv);
    // One undo leads back to the red from before the drag, not to the first picked green.
    EXPECT_EQ(colour_of(red), "1 0 0 1");
    EXPECT_EQ(colour_of(blue), "0 0 1 1");
    EXPECT_EQ(colour_of(cord), "0.5 0.5 0.5 1");
}

} // namespace
