// The patcher frame: what it is made of, where the patcher area goes among
// the toolbars, and how frame and patcher-area rectangles convert.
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

// A view as the frame sees one: its patcher component and toolbar settings.
struct frame_view {
    // The header comes first, as the object system requires of anything it allocates.
    t_object ob;
    char toolbarvisible;
    t_symbol *toolbarid;
    juce::Component *patcher;
};

// Kept for the whole process, since the class is registered only once.
t_class *s_view_class = nullptr;

void view_patchercomponent(frame_view *x, juce::Component **out)
{
    *out = x->patcher;
}

// Unlike a fixture that builds its frame in SetUp, this one leaves it to make, because the tests
// need different toolbar settings. A test that loops over cases calls TearDown itself after each
// one and then sets view to null, so that the final TearDown does not free the same view twice.
class patcher_frame_component : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        // A repeated run of the suite finds the class already registered and leaves it alone.
        if (s_view_class)
            return;
        t_class *c = class_new("frametestview", nullptr, nullptr, sizeof(frame_view), nullptr, 0);
        class_addattr(c, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(frame_view, toolbarvisible)));
        class_addattr(c, attr_offset_new("toolbarid", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(frame_view, toolbarid)));
        class_addmethod(c, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_view_class = c;
    }
    void TearDown() override
    {
        // A window animation may still be running, for example after a drawer was opened, so it is
        // stopped while the frame still exists. The view is freed last because the frame was built
        // on it.
        if (frame)
            frame->cancelCurrentWindowAnimation();
        frame.reset();
        if (view)
            object_free(view);
    }
    // Builds a 400 by 300 frame over a new view. It overwrites the view pointer, so an earlier
    // view must have been freed by then.
    PatcherFrameComponent &make(bool toolbarvisible, const char *toolbarid)
    {
        view = static_cast<frame_view *>(object_alloc(s_view_class));
        // The settings have to be in place before the frame is constructed from the view.
        view->toolbarvisible = toolbarvisible ? 1 : 0;
        view->toolbarid = gensym(toolbarid);
        view->patcher = &patcher;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(0, 0, 400, 300);
        return *frame;
    }

    // One component serves every case in turn. It is declared before the frame, so it also
    // outlives the last one.
    juce::Component patcher;
    frame_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
};

TEST_F(patcher_frame_component, the_toolbar_mode_follows_the_view_and_two_only_for_the_editors_toolbars)
{
    struct mode_case {
        bool visible;
        const char *id;
        int mode;
    };
    // A view with its toolbars off gives mode 0 whatever the id. With them on, the two editor ids
    // give 2 and another id gives 1.
    const mode_case cases[] = {{false, "patchereditor", 0}, {true, "patchereditor", 2}, {true, "dovaeditor9", 2},
                               {true, "patcherpresentation", 1}};
    for (const mode_case &c : cases) {
        PatcherFrameComponent &f = make(c.visible, c.id);
        EXPECT_EQ(f.getToolbarMode(), c.mode) << c.id;
        f.setToolbarMode(2, false);
        // Asking for 2 is lowered to 1 when the toolbars are not the editor's. The first case
        // shows that the limit depends on the id alone: its view has the toolbars off, yet it goes
        // from 0 to 2. The std::string makes this a comparison of text, not of pointers.
        EXPECT_EQ(f.getToolbarMode(), c.id == std::string("patcherpresentation") ? 1 : 2) << c.id;
        TearDown();
        // TearDown frees the view but leaves the pointer set.
        view = nullptr;
    }
}

TEST_F(patcher_frame_component, the_patcher_area_fills_the_frame_while_no_toolbar_has_items)
{
    PatcherFrameComponent &f = make(true, "patchereditor");
    EXPECT_EQ(patcher.getParentComponent(), f.getFocusContainer());
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    for (auto p : {PatcherToolbarComponent::bottom, PatcherToolbarComponent::top, PatcherToolbarComponent::left,
                   PatcherToolbarComponent::right}) {
        ASSERT_NE(f.getToolbar(p), nullptr);
        EXPECT_FALSE(f.getToolbar(p)->isVisible()) << p;
        // The thickness holds for a hidden toolbar too, so it can't be used to tell whether the
        // toolbar takes room.
        EXPECT_EQ(f.getToolbar(p)->getThickness(), 34) << p;
    }
    ASSERT_NE(f.getToolbar(PatcherToolbarComponent::bottom)->getProgressBar(), nullptr);
    // The clue bar is already in its container, at its full 30 pixels, before anyone has asked for
    // it; only its visibility says that it is not in use.
    ASSERT_NE(f.getBottomContainer()->getBar(), nullptr);
    EXPECT_EQ(f.getBottomContainer()->getBar()->getName(), "clue");
    EXPECT_EQ(f.getBottomContainer()->getBar()->getHeight(), 30);
    EXPECT_FALSE(f.isClueBarVisible());
    // With no bars taking room, both conversions must give back the rectangle unchanged.
    const juce::Rectangle<int> r(10, 20, 200, 100);
    EXPECT_EQ(f.getPatcherComponentBoundsForPatcherFrameComponentBounds(r), r);
    EXPECT_EQ(f.getBoundsForPatcherComponentBounds(r), r);
    EXPECT_EQ(f.getBoundsForPatcherAndVisibleBars(), juce::Rectangle<int>(0, 0, 400, 300));
}

TEST_F(patcher_frame_component, a_shown_toolbar_takes_room_by_the_toolbar_mode)
{
    struct room_case {
        int mode;
        juce::Rectangle<int> area;
    };
    // A top and a left toolbar shown: 34 pixels each when they take room.
    const room_case cases[] = {{0, {0, 0, 400, 300}}, {1, {34, 34, 366, 266}}, {2, {34, 34, 366, 266}}};
    for (const room_case &c : cases) {
        PatcherFrameComponent &f = make(true, "patchereditor");
        f.getToolbar(PatcherToolbarComponent::top)->setVisible(true);
        f.getToolbar(PatcherToolbarComponent::left)->setVisible(true);
        // The mode is set without an animation and the layout is run directly, so the bounds can
        // be read at once.
        f.setToolbarMode(c.mode, false);
        f.layout(0);
        EXPECT_EQ(patcher.getBounds(), c.area) << c.mode;
        // The two conversions undo each other: the whole frame gives the patcher area, and that
        // area gives the whole frame again.
        EXPECT_EQ(f.getPatcherComponentBoundsForPatcherFrameComponentBounds(f.getLocalBounds()), c.area) << c.mode;
        EXPECT_EQ(f.getBoundsForPatcherComponentBounds(c.area), f.getLocalBounds()) << c.mode;
        // A toolbar that takes no room lands just outside the frame.
        const auto top = f.getToolbar(PatcherToolbarComponent::top)->getBounds();
        // In mode 0 the area starts at y 0, so the top toolbar ends there and lies above the
        // frame.
        EXPECT_EQ(top.getBottom(), c.area.getY()) << c.mode;
        EXPECT_EQ(f.getToolbar(PatcherToolbarComponent::left)->getRight(), c.area.getX()) << c.mode;
        TearDown();
        view = nullptr;
    }
}

TEST_F(patcher_frame_component, conversions_never_give_a_negative_size)
{
    PatcherFrameComponent &f = make(true, "other");
    f.getToolbar(PatcherToolbarComponent::bottom)->setVisible(true);
    f.getToolbar(PatcherToolbarComponent::right)->setVisible(true);
    f.layout(0);
    // 20 - 34 would be -14 in both directions and is held at 0. The other way adds the toolbars:
    // 50 + 34 = 84. The origin stays at 0, 0 because bottom and right toolbars do not shift it.
    EXPECT_EQ(f.getPatcherComponentBoundsForPatcherFrameComponentBounds({0, 0, 20, 20}), juce::Rectangle<int>(0, 0, 0, 0));
    EXPECT_EQ(f.getBoundsForPatcherComponentBounds({0, 0, 50, 50}), juce::Rectangle<int>(0, 0, 84, 84));
}

TEST_F(patcher_frame_component, the_first_paint_lays_out_once_more_and_a_resized_patcher_is_put_back)
{
    PatcherFrameComponent &f = make(false, "patchereditor");
    // Read after make, so layouts caused by construction and sizing are not counted.
    const int before = f.getLayoutCount();
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    juce::Graphics g(image);
    f.paintEntireComponent(g, false);
    // The second paint must not lay out again, so the count rises by one for both paints together.
    f.paintEntireComponent(g, false);
    EXPECT_EQ(f.getLayoutCount(), before + 1);
    // The frame notices when its child is resized from outside and restores the bounds of its own
    // layout at once, with no layout call from the test.
    patcher.setSize(120, 80);
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
}

TEST_F(patcher_frame_component, the_find_bar_lies_over_the_patcher_area_while_shown_and_keeps_its_state)
{
    PatcherFrameComponent &f = make(true, "patchereditor");
    FindComponent &find = f.getFindComponent();
    EXPECT_FALSE(find.isVisible());
    EXPECT_EQ(f.getFindFlags(), 0xffffUL);
    EXPECT_FALSE(find.getFindEnablement());

    f.setFindVisible(true, true);
    f.layout(0);
    EXPECT_TRUE(find.isVisible());
    EXPECT_TRUE(f.isFindSelectAllVisible());
    EXPECT_EQ(find.getBounds(), patcher.getBounds().withHeight(28));
    // The patcher area keeps its room.
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    // Hiding keeps the select-all choice of the last showing.
    f.setFindVisible(false, false);
    EXPECT_FALSE(find.isVisible());
    EXPECT_TRUE(f.isFindSelectAllVisible());

    // The bar is hidden by now, yet the setters still reach it, and the values can be read back
    // through the frame or the bar.
    f.setFindText("metro");
    f.setFindFlags(3);
    f.setFindResult1Text("2 matches");
    f.setFindResult2Text("(1 in a subpatcher)");
    f.setFindEnablement(true);
    EXPECT_EQ(f.getFindText(), "metro");
    EXPECT_EQ(f.getFindFlags(), 3UL);
    EXPECT_EQ(find.getFindResult1Text(), "2 matches");
    EXPECT_EQ(find.getFindResult2Text(), "(1 in a subpatcher)");
    EXPECT_TRUE(find.getFindEnablement());
}

TEST_F(patcher_frame_component, bar_and_drawer_requests_are_kept)
{
    PatcherFrameComponent &f = make(true, "patchereditor");
    f.setFindVisible(true);
    f.setClueBarVisible(true);
    f.openDrawer(nullptr);
    // Opening the drawer resizes the window by animation; ending that here lets the width be
    // checked directly.
    f.cancelCurrentWindowAnimation();
    EXPECT_TRUE(f.isFindVisible());
    EXPECT_TRUE(f.isDrawerOpen());
    EXPECT_EQ(f.getDrawerWidth(), 0);
    EXPECT_EQ(f.getHeightOfTopBarsThatCurrentlyConsumePatcherSpace(), 0);
    // A drawer without a controller opens with no width: the window grows by its divider alone.
    EXPECT_EQ(f.getWidth(), 403);
    EXPECT_EQ(patcher.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    // No toolbar has items in this fixture, so the lookup finds nothing and must answer null.
    EXPECT_EQ(f.getToolbarItemForCommand(gensym("lock")), nullptr);
    f.closeDrawer();
    EXPECT_FALSE(f.isDrawerOpen());
}

}
