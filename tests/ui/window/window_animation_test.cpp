// The frame's window animation: the window grows or shrinks around the
// patcher area as the drawer opens and closes, within the display, and the
// patcher area slides inside the window when the window may not change.
// Nothing waits for the animator: the tests read where it is heading and
// then jump it to the end.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/patcher_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plays the view (its patcher component, aspect and drawer controller) and the controller.
struct animation_view {
    t_object ob;
    t_object *drawercontroller;
    long drawerwidth;
    t_symbol *aspectcmd;
    juce::Component *component;
};

t_class *s_class = nullptr;

void view_patchercomponent(animation_view *x, juce::Component **out)
{
    *out = x->component;
}

// The window as far as the frame sees it: its top-level component, which the frame fills.
struct window_stand_in : juce::Component {
    void resized() override
    {
        if (juce::Component *c = getChildComponent(0))
            c->setBounds(getLocalBounds());
    }
};

juce::ComponentAnimator &animator()
{
    return juce::Desktop::getInstance().getAnimator();
}

class window_animation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::toolbar_suite_init();
        if (s_class)
            return;
        t_class *c = class_new("windowanimationtestview", nullptr, nullptr, sizeof(animation_view), nullptr, 0);
        class_addattr(c, attr_offset_new("drawercontroller", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(animation_view, drawercontroller)));
        class_addattr(c, attr_offset_new("drawerwidth", gensym("long"), 0, nullptr, nullptr,
                                         offsetof(animation_view, drawerwidth)));
        class_addattr(c, attr_offset_new("aspectcmd", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(animation_view, aspectcmd)));
        class_addmethod(c, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_class = c;
    }
    // A 600 x 400 window at (x, 100) on the 1280-pixel-wide test display.
    void make(int x, const char *aspect = "aspect_none")
    {
        view = static_cast<animation_view *>(object_alloc(s_class));
        controller = static_cast<animation_view *>(object_alloc(s_class));
        view->drawercontroller = &controller->ob;
        view->aspectcmd = gensym(aspect);
        view->component = &patcher;
        controller->drawerwidth = 300;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        top = std::make_unique<window_stand_in>();
        top->addAndMakeVisible(*frame);
        top->setBounds(x, 100, 600, 400);
    }
    void TearDown() override
    {
        if (frame)
            frame->cancelCurrentWindowAnimation();
        top.reset();
        frame.reset();
        if (view) {
            object_free(&view->ob);
            object_free(&controller->ob);
        }
        view = controller = nullptr;
    }
    juce::Rectangle<int> heading(juce::Component &c) { return animator().getComponentDestination(&c); }

    juce::Component patcher, sidebar;
    animation_view *view = nullptr, *controller = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
    std::unique_ptr<window_stand_in> top;
};

TEST_F(window_animation, the_drawer_widens_the_window_by_the_room_beside_it)
{
    struct room_case {
        int room;           // to the right of the window
        int windowWidth;    // where the window heads
        int drawerWidth;    // at the end
        bool inside;        // the patcher area gives way instead
    };
    const room_case cases[] = {
        {400, 903, 300, false}, // room enough: divider and drawer beside the patcher area
        {305, 898, 295, false}, // the drawer shrinks to leave ten pixels
        {290, 883, 280, false},
        {250, 600, 300, true},  // too little: the window keeps its size
    };
    for (const room_case &c : cases) {
        make(1280 - 600 - c.room);
        PatcherFrameComponent &f = *frame;
        f.openDrawer(&sidebar);
        ASSERT_EQ(f.isWindowAnimating(), !c.inside) << c.room;
        ASSERT_EQ(f.isContentAnimating(), c.inside) << c.room;
        if (c.inside) {
            EXPECT_FALSE(animator().isAnimating(top.get())) << c.room;
            EXPECT_EQ(heading(patcher), juce::Rectangle<int>(0, 0, 600 - 300 - 3, 400)) << c.room;
        } else {
            EXPECT_EQ(heading(*top), juce::Rectangle<int>(top->getX(), 100, c.windowWidth, 400)) << c.room;
            // On the way the patcher area keeps its size and the drawer comes out at its right.
            top->setSize(700, 400);
            EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 600, 400)) << c.room;
            EXPECT_EQ(f.getDrawer()->getBounds(), juce::Rectangle<int>(603, 0, c.drawerWidth, 400)) << c.room;
        }
        f.cancelCurrentWindowAnimation();
        EXPECT_FALSE(f.isWindowAnimating() || f.isContentAnimating()) << c.room;
        EXPECT_EQ(top->getWidth(), c.windowWidth) << c.room;
        EXPECT_EQ(f.getDrawerWidth(), c.drawerWidth) << c.room;
        EXPECT_EQ(patcher.getWidth(), c.windowWidth - 3 - c.drawerWidth) << c.room;
        EXPECT_EQ(f.getDrawer()->getRight(), c.windowWidth) << c.room;
        TearDown();
    }
}

TEST_F(window_animation, closing_the_drawer_gives_the_room_back_and_hides_it_at_the_end)
{
    for (const int room : {400, 250}) {
        make(1280 - 600 - room);
        PatcherFrameComponent &f = *frame;
        f.openDrawer(&sidebar);
        f.cancelCurrentWindowAnimation();
        const int before = top->getWidth();
        f.closeDrawer();
        // The drawer stays in view while the window or the patcher area moves over it,
        // whatever else the animator reports meanwhile.
        animator().sendSynchronousChangeMessage();
        EXPECT_TRUE(f.isWindowAnimating() || f.isContentAnimating()) << room;
        EXPECT_TRUE(f.getDrawer()->isVisible()) << room;
        EXPECT_TRUE(f.getDrawerDivider()->isVisible()) << room;
        f.cancelCurrentWindowAnimation();
        EXPECT_FALSE(f.getDrawer()->isVisible()) << room;
        EXPECT_FALSE(f.getDrawerDivider()->isVisible()) << room;
        EXPECT_EQ(top->getWidth(), room < 290 ? before : 600) << room;
        EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, top->getWidth(), 400)) << room;
        TearDown();
    }
}

TEST_F(window_animation, a_fixed_aspect_never_resizes_the_window)
{
    make(100, "aspect_fixed");
    PatcherFrameComponent &f = *frame;
    f.openDrawer(&sidebar);
    EXPECT_TRUE(f.isContentAnimating());
    EXPECT_FALSE(animator().isAnimating(top.get()));
    f.cancelCurrentWindowAnimation();
    EXPECT_EQ(top->getBounds(), juce::Rectangle<int>(100, 100, 600, 400));
    EXPECT_EQ(f.getDrawerWidth(), 300);
    EXPECT_EQ(patcher.getWidth(), 297);
    f.closeDrawer();
    f.cancelCurrentWindowAnimation();
    EXPECT_EQ(top->getBounds(), juce::Rectangle<int>(100, 100, 600, 400));
    EXPECT_EQ(patcher.getWidth(), 600);
}

TEST_F(window_animation, a_window_off_the_display_is_moved_back_inside_and_the_patcher_area_with_it)
{
    make(1000); // its right 320 pixels lie off the display
    PatcherFrameComponent &f = *frame;
    f.updateWindowBounds();
    ASSERT_TRUE(f.isWindowAnimating());
    EXPECT_EQ(heading(*top), juce::Rectangle<int>(680, 100, 600, 400));
    // Half way the patcher area already stands where the window ends up.
    top->setTopLeftPosition(840, 100);
    f.layout(0);
    EXPECT_EQ(patcher.getScreenPosition(), juce::Point<int>(680, 100));
    EXPECT_EQ(f.getFocusContainer()->getX(), -160);
    f.cancelCurrentWindowAnimation();
    EXPECT_EQ(top->getBounds(), juce::Rectangle<int>(680, 100, 600, 400));
    EXPECT_EQ(f.getFocusContainer()->getBounds(), f.getLocalBounds());
    EXPECT_EQ(patcher.getScreenPosition(), juce::Point<int>(680, 100));
}

TEST_F(window_animation, cancelling_without_an_animation_changes_nothing)
{
    make(100);
    PatcherFrameComponent &f = *frame;
    const int layouts = f.getLayoutCount();
    f.cancelCurrentWindowAnimation();
    EXPECT_EQ(f.getLayoutCount(), layouts);
    EXPECT_EQ(top->getBounds(), juce::Rectangle<int>(100, 100, 600, 400));
}

TEST_F(window_animation, pinning_a_toolbar_grows_the_window_by_it_and_the_patcher_stays_put)
{
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id(zov_test::shipped_interfaces_folder())),
              ERR_NONE);
    zov_test::toolbar_frame editor("patchereditor", [](zov_test::toolbar_patcher &p) { p.pins[1] = 2; });
    PatcherFrameComponent &f = *editor.frame;
    window_stand_in window;
    window.addAndMakeVisible(f);
    window.setBounds(100, 100, 600, 400);
    PatcherToolbarComponent &topbar = editor.toolbar(PatcherToolbarComponent::top);
    ASSERT_EQ(f.getToolbarMode(), 2);
    ASSERT_FALSE(topbar.isPinned());
    juce::Component &patcherArea = editor.patcher;
    const juce::Rectangle<int> before = patcherArea.getScreenBounds();

    topbar.setPinned(true);
    ASSERT_TRUE(f.isWindowAnimating());
    EXPECT_EQ(heading(window), juce::Rectangle<int>(100, 100 - 34, 600, 400 + 34));
    // Half way the patcher area stays where it was and the toolbar rides on the window's top edge.
    window.setBounds(100, 83, 600, 417);
    EXPECT_EQ(patcherArea.getScreenBounds(), before);
    EXPECT_EQ(f.getLocalArea(&topbar, topbar.getLocalBounds()).getY(), 0);
    f.cancelCurrentWindowAnimation();
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(100, 66, 600, 434));
    EXPECT_EQ(patcherArea.getScreenBounds(), before);
    EXPECT_EQ(topbar.getY(), 0);

    topbar.setPinned(false);
    EXPECT_EQ(heading(window), juce::Rectangle<int>(100, 100, 600, 400));
    f.cancelCurrentWindowAnimation();
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(100, 100, 600, 400));
    EXPECT_EQ(patcherArea.getScreenBounds(), before);

    // In mode 1 every shown toolbar takes room, pinned or not: the window grows again.
    f.setToolbarMode(1, true);
    EXPECT_EQ(heading(window), juce::Rectangle<int>(100, 66, 600, 434));
    f.cancelCurrentWindowAnimation();
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(100, 66, 600, 434));
    EXPECT_EQ(patcherArea.getScreenBounds(), before);
    window.removeChildComponent(&f);
}

} // namespace
