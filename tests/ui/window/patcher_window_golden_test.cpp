// A patcher shown in its window, as drawn: at rest, and with its window
// dragged as small as it goes (the patcher area stops at 50 by 50).
#include "tests/graphics/draw/golden_compare.h"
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

// The image covers the whole component at a scale of 1, so its size in pixels equals the
// component's own size.
juce::Image snapshot(juce::Component &c)
{
    // Drawn by the toolkit's own renderer: the same on every X server.
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

TEST(patcher_window_golden, a_shown_patcher_window_at_rest_and_dragged_to_its_smallest)
{
    zov_test::editor_views_init();
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    // Set before the boxes are made, because their class is looked up along this path. Without the
    // environment variable the path starts from the current directory.
    zov_test::search_path_set({std::string(bin ? bin : ".") + "/tests/fixtures/externals"});
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    const t_rect r{120, 140, 240, 160};
    jpatcher_set_defrect(patcher, &r);
    // Locked before it is shown, so the pictures have the locked look.
    object_attr_setlong(patcher, _sym_locked, 1);
    ASSERT_NE(newobject_sprintf(patcher, "@zovclass zovtestrect @patching_rect 10 10 60 40"), nullptr);
    // The fractional position makes the picture cover a box that does not start on a whole pixel.
    ASSERT_NE(newobject_sprintf(patcher, "@zovclass zovtestrect @patching_rect 100.5 60.25 70 30"), nullptr);

    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_vis_imp(patcher, 0));
    ASSERT_NE(view, nullptr);
    // The window is reached through the view's holder; a view without one ends in the assertion
    // below instead of a null access.
    ZovTopLevelWindow *w = view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    zov_test::pump_for(200);
    // The rectangle given above describes the content area, not the outer window with its frame.
    EXPECT_EQ(w->getContentScreenBounds(), juce::Rectangle<int>(120, 140, 240, 160));
    zov_test::expect_matches_golden(snapshot(*w), zov_test::source_folder("tests/ui/window/golden"),
                                    "patcher_window_at_rest");

    // The user drags the bottom-right corner far up and left.
    const juce::Rectangle<int> before = w->getBounds();
    // The four flags say which edges are dragged: top, left, bottom, right. With only the last two
    // set, the constrainer corrects the 10 by 10 request by moving the bottom and right edges,
    // which is why the top-left corner has to stay where it was.
    w->getSizeConstrainer().setBoundsForComponent(w, before.withSize(10, 10), false, false, true, true);
    zov_test::pump_for(200);
    EXPECT_EQ(w->getBounds().getPosition(), before.getPosition()) << "the top-left corner stays";
    EXPECT_EQ(view->patchercomponent->getBounds().getWidth(), 50);
    EXPECT_EQ(view->patchercomponent->getBounds().getHeight(), 50);
    zov_test::expect_matches_golden(snapshot(*w), zov_test::source_folder("tests/ui/window/golden"),
                                    "patcher_window_smallest");
    object_free(patcher);
    // Run after the patcher is freed, so that waiting low priority work is done before the test
    // ends.
    zov_test::pump_low_priority_queue();
}

}
