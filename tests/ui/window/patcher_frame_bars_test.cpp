// The frame's bars: the find bar, the clue bar, the browser bar with its
// divider, the object bars and the click screen, each sliding its container
// in or out and giving the patcher area what is left.
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/patcher_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the patcher view that the frame is built on. The t_object header has to come
// first, because the object system treats the allocated block as a t_object. The toolbar fields
// are reached by offset as attributes, and patcher is borrowed from the fixture.
struct bars_view {
    t_object ob;
    char toolbarvisible;
    t_symbol *toolbarid;
    juce::Component *patcher;
};

// Hears the click screen and plays the browser's controller.
struct listener {
    t_object ob;
};

// Messages in the order they arrived, so a test can check both their content and their sequence.
// SetUp empties it.
std::vector<std::string> s_heard;
int s_controller_width = 0; // 0: the controller leaves the width alone

t_class *s_view_class = nullptr, *s_listener_class = nullptr;

// Answers through the out pointer, which is how the frame gets hold of the component it lays out
// as the patcher area.
void view_patchercomponent(bars_view *x, juce::Component **out)
{
    *out = x->patcher;
}

void heard_click(listener *)
{
    s_heard.push_back("clickinscreen");
}

void *controller_new(t_symbol *, long, t_atom *)
{
    // The class is looked up by name because register_controller keeps its class pointer in a
    // local variable only.
    return object_alloc(class_findbyname(gensym("nobox"), gensym("patcherbrowsercontroller")));
}

void controller_opened(listener *, t_object *, int *width)
{
    // The width is logged before it is overwritten, so the log shows what the frame offered and
    // not what the controller chose.
    s_heard.push_back("browserbaropened " + std::to_string(*width));
    if (s_controller_width)
        *width = s_controller_width;
}

void controller_closed(listener *, t_object *)
{
    s_heard.push_back("browserbarclosed");
}

void *controller_command(listener *, t_atom_long shows)
{
    // The symbol returned depends on the flag, which lets a test see whether the frame asked with
    // the bar shown or hidden.
    return gensym(shows ? "barshown" : "barhidden");
}

// Makes the controller class findable by the frame. A registered class stays for the rest of the
// process, so a test that expects no controller has to run before the first call of this.
void register_controller()
{
    if (class_findbyname(gensym("nobox"), gensym("patcherbrowsercontroller")))
        return;
    // ATOM_VARARGS matches the symbol, count and atoms that controller_new takes.
    t_class *c = class_new("patcherbrowsercontroller", fn_cast<method>(controller_new), nullptr, sizeof(listener),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(controller_opened), "browserbaropened", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(controller_closed), "browserbarclosed", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(controller_command), "getactivecommand", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
}

juce::ComponentAnimator &animator()
{
    return juce::Desktop::getInstance().getAnimator();
}

// Ends a slide at its destination, as the animator's last frame would.
void finish(juce::Component *c)
{
    animator().cancelAnimation(c, true);
    // The animator's change message normally arrives later through the message loop. Sending it at
    // once lets the frame lay out the patcher area before the next check runs.
    animator().sendSynchronousChangeMessage();
}

// Gives each test a new 600 by 400 frame over a new view with its toolbars off. Slides run on the
// desktop's shared animator, so a test calls finish on a container before it checks where things
// ended up.
class patcher_frame_bars : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        // The classes are registered once per process, while this function runs again when the
        // suite is repeated.
        if (s_view_class)
            return;
        t_class *c = class_new("framebarstestview", nullptr, nullptr, sizeof(bars_view), nullptr, 0);
        class_addattr(c, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(bars_view, toolbarvisible)));
        class_addattr(c, attr_offset_new("toolbarid", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(bars_view, toolbarid)));
        class_addmethod(c, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_view_class = c;
        s_listener_class = class_new("framebarstestlistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(s_listener_class, fn_cast<method>(heard_click), "clickinscreen", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_listener_class);
    }
    void SetUp() override
    {
        s_heard.clear();
        s_controller_width = 0;
        view = static_cast<bars_view *>(object_alloc(s_view_class));
        // The fields are filled before the frame is built, since the frame reads its settings and
        // patcher component from the view.
        view->toolbarvisible = 0;
        view->toolbarid = gensym("patchereditor");
        view->patcher = &patcher;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(0, 0, 600, 400);
    }
    void TearDown() override
    {
        // The frame works with the view, so it goes first.
        frame.reset();
        object_free(&view->ob);
    }

    // Declared before the frame, so it is destroyed after the frame that holds it as a child.
    juce::Component patcher;
    bars_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
};

TEST_F(patcher_frame_bars, the_find_bar_slides_in_26_high_as_a_fresh_bar_keeping_what_the_view_gave)
{
    PatcherFrameComponent &f = *frame;
    listener *master = static_cast<listener *>(object_alloc(s_listener_class));
    FindComponent *initial = &f.getFindComponent();
    EXPECT_EQ(f.getFindContainer()->getBar(), initial);
    EXPECT_FALSE(initial->isVisible());
    // These go to the bar that exists before the first show. That show puts a new bar in its
    // place, so the values must be carried over to it.
    f.setFindMaster(&master->ob);
    f.setFindText("metro");
    f.setFindFlags(5);

    f.setFindVisible(true, false);
    FindComponent &find = f.getFindComponent();
    EXPECT_NE(&find, initial);
    EXPECT_EQ(f.getFindContainer()->getBar(), &find);
    EXPECT_TRUE(find.isVisible());
    EXPECT_FALSE(find.isSelectAllVisible());
    EXPECT_EQ(find.getFindMaster(), &master->ob);
    EXPECT_EQ(find.getFindText(), "metro");
    EXPECT_EQ(find.getFindFlags(), 5UL);
    // Hidden above the patcher area, it slides down to the top of it.
    const juce::Rectangle<int> shown(0, 0, 600, FindComponent::barHeight);
    // The container starts at y -26, just above the frame, and its destination is y 0. The first
    // check therefore has to come before finish.
    EXPECT_EQ(f.getFindContainer()->getBounds(), shown.withY(-FindComponent::barHeight));
    EXPECT_EQ(animator().getComponentDestination(f.getFindContainer()), shown);
    finish(f.getFindContainer());
    EXPECT_EQ(f.getFindContainer()->getBounds(), shown);
    EXPECT_EQ(find.getBounds(), juce::Rectangle<int>(0, 0, 600, 26));
    // 26 pixels go to the bar, leaving 400 - 26 = 374 from y 26 down.
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 26, 600, 374));

    // Hiding keeps the bar in its container while it slides out; later shows reuse it.
    f.setFindVisible(false);
    EXPECT_EQ(f.getFindContainer()->getBar(), &find);
    EXPECT_EQ(animator().getComponentDestination(f.getFindContainer()), shown.withY(-26));
    finish(f.getFindContainer());
    // The container gives up showing the bar only once the slide out has ended, and the patcher
    // area gets its full height back.
    EXPECT_FALSE(f.getFindContainer()->showsBar());
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
    // The second show keeps the same bar but takes the new select-all choice.
    f.setFindVisible(true, true);
    EXPECT_EQ(&f.getFindComponent(), &find);
    EXPECT_TRUE(find.isSelectAllVisible());
    finish(f.getFindContainer());
    object_free(&master->ob);
}

TEST_F(patcher_frame_bars, the_clue_bar_takes_30_pixels_at_the_bottom_and_holds_the_info_bar)
{
    PatcherFrameComponent &f = *frame;
    BarComponent *initial = f.getClueBar();
    ASSERT_NE(initial, nullptr);
    EXPECT_FALSE(f.isClueBarVisible());

    f.setClueBarVisible(true);
    // The bar is fetched again after the show, so nothing here depends on whether it is the one
    // that existed before.
    BarComponent *clue = f.getClueBar();
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(f.getBottomContainer()->getBar(), clue);
    EXPECT_EQ(clue->getName(), "clue");
    // The info bar is one component that moves between parents: into the clue bar while that is
    // shown, and back to the frame when it is hidden.
    EXPECT_EQ(f.getInfoBar()->getParentComponent(), clue);
    EXPECT_FALSE(f.getInfoBar()->isInToolbar());
    EXPECT_TRUE(f.isClueBarVisible());
    // The bar's top edge is at 400 - 30 = 370, which is also the height left for the patcher area.
    EXPECT_EQ(animator().getComponentDestination(f.getBottomContainer()), juce::Rectangle<int>(0, 370, 600, 30));
    finish(f.getBottomContainer());
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 600, 370));

    f.setClueBarVisible(false);
    // The clue bar is gone from the moment it is hidden, before its container has slid out. Code
    // that runs during the slide must expect null here.
    EXPECT_EQ(f.getClueBar(), nullptr);
    EXPECT_FALSE(f.isClueBarVisible());
    EXPECT_EQ(f.getInfoBar()->getParentComponent(), &f);
    EXPECT_TRUE(f.getInfoBar()->isInToolbar());
    // The emptied container paints the bar it held while it slides out.
    EXPECT_TRUE(f.getBottomContainer()->getSnapshot().isValid());
    finish(f.getBottomContainer());
    // y 400 is the frame's bottom edge, so the container rests just outside it.
    EXPECT_EQ(f.getBottomContainer()->getY(), 400);
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
}

TEST_F(patcher_frame_bars, the_browser_bar_opens_at_its_stored_width_behind_a_divider_of_its_own)
{
    PatcherFrameComponent &f = *frame;
    EXPECT_EQ(f.getActiveBrowserCommand(), gensym(""));
    f.setBrowserBarVisible(true);
    ASSERT_NE(f.getBrowserBar(), nullptr);
    ASSERT_NE(f.getLeftDivider(), nullptr);
    EXPECT_EQ(f.getBrowserBar()->getName(), "browser");
    EXPECT_EQ(f.getLeftDivider()->getTarget(), f.getLeftContainer());
    // The left toolbar is held open for as long as the browser bar is shown, and released on
    // hiding.
    EXPECT_TRUE(f.getToolbar(PatcherToolbarComponent::left)->isHeldOpen());
    finish(f.getLeftContainer());
    // A new frame stores a width of 300. The divider adds 3, so the bars take 303 and the patcher
    // area keeps 600 - 303 = 297.
    EXPECT_EQ(f.getLeftContainer()->getBounds(), juce::Rectangle<int>(0, 0, 300, 400));
    EXPECT_EQ(f.getLeftDivider()->getBounds(), juce::Rectangle<int>(300, 0, 3, 400));
    EXPECT_EQ(f.getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace(), 303);
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(303, 0, 297, 400));

    // The divider widens the bar, never below 100.
    struct drag_case {
        int dx, width;
    };
    // Both drags are measured from the starting width of 300, not from each other's result: 300 +
    // 50 = 350, and 300 - 250 = 50, which is raised to the minimum of 100.
    for (const drag_case &c : {drag_case{50, 350}, drag_case{-250, 100}}) {
        f.dividerBarDragged(f.getLeftContainer(), divider_width(DividerComponent::widensRight, 300, c.dx, 100,
                                                                f.getWidth(), 3),
                            400);
        EXPECT_EQ(f.getLeftContainer()->getWidth(), c.width) << c.dx;
        EXPECT_EQ(patcher.getX(), c.width + 3) << c.dx;
    }

    f.setBrowserBarVisible(false);
    EXPECT_EQ(f.getBrowserBar(), nullptr);
    // The dragged width outlives the bar itself, ready for the next show.
    EXPECT_EQ(f.getBrowserBarWidth(), 100);
    EXPECT_FALSE(f.getToolbar(PatcherToolbarComponent::left)->isHeldOpen());
    finish(f.getLeftContainer());
    // At x -3 the 3-pixel divider lies just outside the left edge, so it takes no room.
    EXPECT_EQ(f.getLeftDivider()->getX(), -3);
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
    f.setBrowserBarVisible(true); // at the width it was left at
    finish(f.getLeftContainer());
    EXPECT_EQ(f.getLeftContainer()->getWidth(), 100);
    EXPECT_TRUE(s_heard.empty()); // no controller was there to tell
}

TEST_F(patcher_frame_bars, the_browser_controller_may_change_the_width_and_names_the_command)
{
    register_controller();
    // The controller gets a pointer to the width and may write to it; here it turns the offered
    // 300 into 240.
    s_controller_width = 240;
    PatcherFrameComponent &f = *frame;
    f.setBrowserBarVisible(true);
    finish(f.getLeftContainer());
    EXPECT_EQ(f.getLeftContainer()->getWidth(), 240);
    EXPECT_EQ(f.getActiveBrowserCommand(), gensym("barshown"));
    f.setBrowserBarVisible(false);
    finish(f.getLeftContainer());
    EXPECT_EQ(f.getActiveBrowserCommand(), gensym("barhidden"));
    // The offered width is 300 again because the stored width belongs to a frame, and this test
    // has a new one.
    EXPECT_EQ(s_heard, (std::vector<std::string>{"browserbaropened 300", "browserbarclosed"}));
}

TEST_F(patcher_frame_bars, an_object_bar_without_a_component_leaves_its_container_empty)
{
    PatcherFrameComponent &f = *frame;
    // The patcher has no top bar extension: nothing to show, though the container slides.
    f.setTransportBarVisible(true);
    EXPECT_EQ(f.getTransportContainer()->getBar(), nullptr);
    // The container counts as shown because it was asked to show, while the bar counts as visible
    // only if there is a component in it. The patcher area therefore loses no height.
    EXPECT_TRUE(f.getTransportContainer()->isShown());
    EXPECT_FALSE(f.isTransportBarVisible());
    finish(f.getTransportContainer());
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
    f.setTransportBarVisible(false);
    EXPECT_FALSE(f.getTransportContainer()->isShown());
    finish(f.getTransportContainer());
}

TEST_F(patcher_frame_bars, the_click_screen_covers_the_frame_below_the_top_bars_inside_its_border)
{
    PatcherFrameComponent &f = *frame;
    // The toolbars have no items and would stay hidden, so they are shown by hand; mode 1 then
    // gives each of them its 34 pixels.
    for (auto p : {PatcherToolbarComponent::bottom, PatcherToolbarComponent::top, PatcherToolbarComponent::left,
                   PatcherToolbarComponent::right})
        f.getToolbar(p)->setVisible(true);
    f.setToolbarMode(1, false);
    f.layout(0);
    listener *object = static_cast<listener *>(object_alloc(s_listener_class));
    struct border_case {
        juce::BorderSize<int> border; // top, left, bottom, right
        juce::Rectangle<int> bounds;
    };
    // A side given as 1 moves that edge of the screen in by 34 pixels, the thickness of a toolbar.
    // With the left side alone the width is 600 - 34 = 566; with top and bottom the height is 400
    // - 68 = 332.
    const border_case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 600, 400}},
        {{0, 1, 0, 0}, {34, 0, 566, 400}},
        {{1, 0, 1, 0}, {0, 34, 600, 332}},
        {{1, 1, 1, 1}, {34, 34, 532, 332}},
    };
    for (const border_case &c : cases) {
        // Each round adds a new screen without removing the last one, so adding must replace what
        // was there.
        f.addClickScreen(&object->ob, c.border);
        ASSERT_NE(f.getClickScreen(), nullptr);
        EXPECT_EQ(f.getClickScreen()->getParentComponent(), &f);
        EXPECT_TRUE(f.getClickScreen()->isAlwaysOnTop());
        EXPECT_EQ(f.getClickScreen()->getBounds(), c.bounds) << c.border.getLeft() << c.border.getTop();
    }
    // A top bar in view is left uncovered, and a resize follows the frame.
    f.setFindVisible(true);
    finish(f.getFindContainer());
    f.setSize(500, 300);
    // The border of the last case still applies. The top edge is at 26 for the find bar plus 34,
    // which is 60; the width is 500 - 68 = 432 and the height 300 - 60 - 34 = 206.
    EXPECT_EQ(f.getClickScreen()->getBounds(), juce::Rectangle<int>(34, 60, 432, 206));

    // The event is built by hand and passed straight to the screen, so no real pointer or native
    // window is needed. The click must reach the object given to addClickScreen.
    f.getClickScreen()->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                                   0.0f, 0.0f, 0.0f, 0.0f, f.getClickScreen(), f.getClickScreen(),
                                                   juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ(s_heard, std::vector<std::string>{"clickinscreen"});
    // The screen is removed before the object that it reports to is freed.
    f.removeClickScreen();
    EXPECT_EQ(f.getClickScreen(), nullptr);
    object_free(&object->ob);
}

} // namespace
