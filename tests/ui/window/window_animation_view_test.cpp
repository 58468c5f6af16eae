// A patcher window whose drawer opens inside it for want of room on the
// display: the patcher scrolls its selected box into what is left of its
// area, and closing the drawer scrolls it back.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/zov_top_level_window.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(window_animation_view, a_drawer_opened_inside_shows_the_selection_and_closing_scrolls_back)
{
    zov_test::editor_views_init();
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    zov_test::search_path_set({std::string(bin ? bin : ".") + "/tests/fixtures/externals"});
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    // 250 pixels of room right of the window on the 1280-pixel display.
    const t_rect r{330, 140, 700, 300};
    jpatcher_set_defrect(patcher, &r);
    t_object *box = newobject_sprintf(patcher, "@zovclass zovtestrect @patching_rect 600 20 60 40");
    ASSERT_NE(box, nullptr);
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_vis_imp(patcher, 0));
    ASSERT_NE(view, nullptr);
    ZovTopLevelWindow *w = view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    zov_test::pump_for(200);
    PatcherFrameComponent *f = view->patcherframe;
    auto *pc = dynamic_cast<PatcherComponent *>(f->getPatcherComponent());
    ASSERT_NE(pc, nullptr);
    t_atom a;
    atom_setobj(&a, box);
    object_attr_setvalueof(&view->ob, gensym("selectedboxes"), 1, &a);
    const juce::Rectangle<int> window = w->getBounds();
    ASSERT_EQ(pc->getViewport()->getViewPosition(), juce::Point<int>(0, 0));

    juce::Component sidebar;
    f->openDrawer(&sidebar);
    ASSERT_TRUE(f->isContentAnimating());
    f->cancelCurrentWindowAnimation();
    EXPECT_EQ(w->getBounds(), window);
    EXPECT_GT(f->getDrawerWidth(), 0);
    const juce::Point<int> scrolled = pc->getViewport()->getViewPosition();
    EXPECT_GT(scrolled.x, 0);
    EXPECT_LE(660 - scrolled.x, pc->getWidth()); // the box's right edge in view

    f->closeDrawer();
    f->cancelCurrentWindowAnimation();
    EXPECT_EQ(w->getBounds(), window);
    EXPECT_EQ(pc->getViewport()->getViewPosition(), juce::Point<int>(0, 0));
    object_free(patcher);
    zov_test::pump_low_priority_queue();
}

}
