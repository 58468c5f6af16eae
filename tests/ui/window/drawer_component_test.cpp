// The side drawer: the width it starts at and the content it holds.
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/drawer_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

// A view with a drawer controller, and a controller with a stored width.
struct drawer_owner {
    // Kept as the first member so that the pointer from object_alloc can serve as the whole struct
    // and as the plain object that is handed on.
    t_object ob;
    t_object *drawercontroller;
    long drawerwidth;
};

t_class *s_owner = nullptr;

class drawer_component : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        // The class outlives the suite, so a repeated run in the same process must not register it
        // again.
        if (s_owner)
            return;
        t_class *c = class_new("drawertestowner", nullptr, nullptr, sizeof(drawer_owner), nullptr, 0);
        // Both attributes are bound by offset, so the plain assignments in SetUp are what a lookup
        // by attribute name finds.
        class_addattr(c, attr_offset_new("drawercontroller", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(drawer_owner, drawercontroller)));
        class_addattr(c, attr_offset_new("drawerwidth", gensym("long"), 0, nullptr, nullptr,
                                         offsetof(drawer_owner, drawerwidth)));
        class_register(gensym("nobox"), c);
        s_owner = c;
    }
    void SetUp() override
    {
        view = static_cast<drawer_owner *>(object_alloc(s_owner));
        controller = static_cast<drawer_owner *>(object_alloc(s_owner));
        // Both objects share one class but use different fields: the view supplies only the link,
        // the controller only the width.
        view->drawercontroller = &controller->ob;
        controller->drawerwidth = 300;
        frame.setSize(600, 400);
    }
    void TearDown() override
    {
        // Drawers are locals of the test bodies, so they are gone before the objects they were
        // built on are freed here.
        object_free(&view->ob);
        object_free(&controller->ob);
    }

    drawer_owner *view = nullptr, *controller = nullptr;
    juce::Component frame;
};

TEST_F(drawer_component, starts_at_the_controllers_width_and_the_frames_height)
{
    DrawerComponent drawer(frame, &view->ob);
    EXPECT_EQ(drawer.getController(), &controller->ob);
    EXPECT_EQ(drawer.getBounds(), juce::Rectangle<int>(0, 0, 300, 400));
    EXPECT_EQ(drawer.getStoredWidth(), 300);
    // Cutting the link affects only the drawer built next, which gets width 0. TearDown still
    // frees the controller through the fixture's own pointer.
    view->drawercontroller = nullptr;
    DrawerComponent without(frame, &view->ob);
    EXPECT_EQ(without.getWidth(), 0);
}

TEST_F(drawer_component, holds_one_content_that_fills_it_and_is_never_deleted)
{
    DrawerComponent drawer(frame, &view->ob);
    // These live on the stack, so a drawer that deleted its content would crash the test.
    juce::Component first, second;
    // Bounds unlike the drawer's, so the next check can pass only if the content was resized.
    first.setBounds(40, 40, 10, 10);
    drawer.setContentComponent(&first);
    EXPECT_EQ(first.getParentComponent(), &drawer);
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(0, 0, 300, 400));
    EXPECT_TRUE(first.isVisible());
    drawer.setSize(250, 400);
    EXPECT_EQ(first.getWidth(), 250);
    drawer.setContentComponent(&second);
    EXPECT_EQ(first.getParentComponent(), nullptr);
    // The newcomer takes the drawer's present width of 250, not the starting 300.
    EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(0, 0, 250, 400));
    drawer.setContentComponent(nullptr);
    EXPECT_EQ(second.getParentComponent(), nullptr);
    EXPECT_EQ(drawer.getContentComponent(), nullptr);
    {
        auto gone = std::make_unique<juce::Component>();
        // The content dies at the end of this block while still set, without the drawer being
        // told.
        drawer.setContentComponent(gone.get());
    }
    EXPECT_EQ(drawer.getContentComponent(), nullptr); // held weakly
}

} // namespace
