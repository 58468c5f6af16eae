// The frame's drawer: where it opens beside the patcher area, what a drag
// of its divider leaves behind, and a window resize with the command key.
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/patcher_frame_component.h"

#include "support/x_errors.h"
#include "support/xdotool.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plays both the view (its patcher component, its drawer controller) and the controller.
struct drawer_view {
    t_object ob;
    t_object *drawercontroller;
    long drawerwidth;
    juce::Component *component;
};

t_class *s_class = nullptr;

void view_patchercomponent(drawer_view *x, juce::Component **out)
{
    *out = x->component;
}

class patcher_frame_drawer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        if (s_class)
            return;
        t_class *c = class_new("framedrawertestview", nullptr, nullptr, sizeof(drawer_view), nullptr, 0);
        class_addattr(c, attr_offset_new("drawercontroller", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(drawer_view, drawercontroller)));
        class_addattr(c, attr_offset_new("drawerwidth", gensym("long"), 0, nullptr, nullptr,
                                         offsetof(drawer_view, drawerwidth)));
        class_addmethod(c, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_class = c;
    }
    void SetUp() override
    {
        view = static_cast<drawer_view *>(object_alloc(s_class));
        controller = static_cast<drawer_view *>(object_alloc(s_class));
        view->drawercontroller = &controller->ob;
        view->component = &patcher;
        controller->drawerwidth = 300;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(0, 0, 600, 400);
    }
    void TearDown() override
    {
        frame->cancelCurrentWindowAnimation();
        frame.reset();
        object_free(&view->ob);
        object_free(&controller->ob);
    }

    juce::Component patcher, sidebar;
    drawer_view *view = nullptr, *controller = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
};

TEST_F(patcher_frame_drawer, opens_right_of_the_patcher_area_behind_its_divider)
{
    // The frame is its own window here, with room on the display to grow.
    PatcherFrameComponent &f = *frame;
    f.openDrawer(&sidebar);
    f.cancelCurrentWindowAnimation();
    ASSERT_NE(f.getDrawer(), nullptr);
    EXPECT_TRUE(f.isDrawerOpen());
    EXPECT_EQ(f.getDrawerWidth(), 300);
    EXPECT_EQ(f.getWidth(), 903);
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
    EXPECT_EQ(f.getDrawerDivider()->getBounds(), juce::Rectangle<int>(600, 0, 3, 400));
    EXPECT_EQ(f.getDrawer()->getBounds(), juce::Rectangle<int>(603, 0, 300, 400));
    EXPECT_EQ(sidebar.getBounds(), juce::Rectangle<int>(0, 0, 300, 400));
    EXPECT_EQ(f.getPatcherComponentBoundsForPatcherFrameComponentBounds(f.getLocalBounds()),
              juce::Rectangle<int>(0, 0, 600, 400));
    EXPECT_EQ(f.getBoundsForPatcherComponentBounds({0, 0, 600, 400}), f.getLocalBounds());

    f.closeDrawer();
    f.cancelCurrentWindowAnimation();
    EXPECT_EQ(f.getDrawerWidth(), 0);
    EXPECT_FALSE(f.getDrawer()->isVisible());
    EXPECT_EQ(f.getWidth(), 600);
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
    f.openDrawer(&sidebar); // the width survives closing
    EXPECT_EQ(f.getDrawerWidth(), 300);
}

TEST_F(patcher_frame_drawer, a_released_divider_stores_the_width_or_closes_below_fifty)
{
    struct drag_case {
        int dx;
        bool open;
        int stored;
    };
    // Capped at the frame's 903 pixels less the divider; a drag past the
    // frame's edge in one step leaves no drawer to keep.
    const drag_case cases[] = {{180, true, 120}, {250, true, 50}, {251, false, 300}, {-700, true, 900},
                               {400, false, 300}};
    for (const drag_case &c : cases) {
        SetUp();
        PatcherFrameComponent &f = *frame;
        f.openDrawer(&sidebar);
        f.cancelCurrentWindowAnimation();
        DividerComponent &divider = *f.getDrawerDivider();
        f.dividerBarDragStart(f.getDrawer());
        divider.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                           0.0f, 0.0f, 0.0f, &divider, &divider, juce::Time(), {}, juce::Time(), 1,
                                           false));
        divider.dragBy(c.dx);
        f.dividerBarDragStop(f.getDrawer(), {});
        EXPECT_EQ(f.isDrawerOpen(), c.open) << c.dx;
        EXPECT_EQ(f.getDrawer()->getStoredWidth(), c.stored) << c.dx;
        EXPECT_EQ(controller->drawerwidth, c.stored) << c.dx;
        if (c.open) {
            EXPECT_EQ(patcher.getRight() + 3 + c.stored, f.getWidth()) << c.dx;
        }
        TearDown();
    }
    SetUp(); // for the fixture's own tear-down
}

TEST_F(patcher_frame_drawer, a_width_below_nothing_leaves_the_patcher_area_inside_the_frame)
{
    PatcherFrameComponent &f = *frame;
    f.openDrawer(&sidebar);
    f.cancelCurrentWindowAnimation();
    f.layout(-50);
    const int W = f.getWidth();
    EXPECT_EQ(f.getDrawer()->getWidth(), 0);
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, W - 3, 400));
    EXPECT_EQ(f.getDrawerDivider()->getBounds(), juce::Rectangle<int>(W - 3, 0, 3, 400));
}

TEST_F(patcher_frame_drawer, a_resize_with_the_command_key_held_goes_to_the_drawer)
{
    PatcherFrameComponent &f = *frame;
    f.openDrawer(&sidebar);
    f.cancelCurrentWindowAnimation();
    zov_test::ignore_x_errors(); // the toolkit's window-manager hints, with no manager
    f.addToDesktop(0);
    f.setTopLeftPosition(0, 0);
    // The press lands beside the window, as on the window manager's frame:
    // none of our components has it.
    zov_test::xdotool({"mousemove", "1200", "900", "keydown", "ctrl", "mousedown", "1"});
    struct resize_case {
        int width;
        int drawer;
        int patcher;
    };
    // Below 50 pixels the drawer keeps its width and the patcher area shrinks.
    const resize_case cases[] = {{1003, 400, 600}, {853, 250, 600}, {653, 50, 600}, {640, 50, 587}};
    for (const resize_case &c : cases) {
        f.setSize(c.width, 400);
        EXPECT_EQ(f.getDrawer()->getWidth(), c.drawer) << c.width;
        EXPECT_EQ(patcher.getWidth(), c.patcher) << c.width;
        EXPECT_EQ(f.getDrawer()->getStoredWidth(), c.drawer) << c.width;
        EXPECT_EQ(controller->drawerwidth, c.drawer) << c.width;
    }
    zov_test::xdotool({"mouseup", "1", "keyup", "ctrl"});
    f.setSize(903, 400); // without the key the patcher area takes the change
    EXPECT_EQ(f.getDrawer()->getWidth(), 50);
    EXPECT_EQ(patcher.getWidth(), 850);
    EXPECT_EQ(controller->drawerwidth, 50);
    f.removeFromDesktop();
}

} // namespace
