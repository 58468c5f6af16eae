// The colour editor in its single-object window shows the interface
// definition's "coloreditorwindow" toolbar: the save and load buttons.
#include "support/interface_colours.h"
#include "support/message_loop_wait.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/inspector/gui/inspector_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/inspector/gui/singlewindow/single_window.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "graphics/colortools/coloreditor.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

// Follows the chain from patcher to first view to holder to window, and gives null where the
// patcher, view or holder is absent, so it can be polled before the window exists.
ZovTopLevelWindow *window_of(t_object *patcher)
{
    auto *view = patcher ? reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(patcher)) : nullptr;
    return view && view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
}

TEST(single_window_coloreditor, the_editor_window_shows_its_save_and_load_buttons)
{
    editor_views_init();
    load_shipped_interface_colours();
    jinspector_initclass();
    uiboxes_initclasses();
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", folder_id(shipped_interfaces_folder())), ERR_NONE);
    coloreditor_initclass();
    // The program finds its icons on the search path.
    search_path_set({fixtures_root().parent_path().parent_path() / "app/data/icons"});
    // The class setup, the interface definition and the icon path above must all be in place by
    // now, since making the inspector builds the window that uses them.
    auto *x = static_cast<t_singleinspector *>(
        object_new(gensym("nobox"), gensym("singleinspector"), coloreditor_get()));
    ASSERT_NE(x, nullptr);
    pump_low_priority_queue();
    // The toolbar is drawn once its window is up, active and its items enabled.
    const auto golden = source_folder("tests/ui/inspector/gui/singlewindow/golden");
    auto toolbar = [&] {
        ZovTopLevelWindow *w = window_of(x->patcher);
        // The strip is the bottom 32 pixels of the window. With no window yet the result is an
        // empty image, not a call on null.
        return w ? w->createComponentSnapshot(w->getLocalBounds().removeFromBottom(32), true, 1.0f) : juce::Image();
    };
    pump_until([&] {
        ZovTopLevelWindow *w = window_of(x->patcher);
        // The picture is compared last, once the window is active. When goldens are being
        // rewritten the comparison is skipped, because waiting for a match with the old picture
        // could hold up the new one.
        return w && w->isActiveWindow() &&
               (updating_goldens() || matches_golden(toolbar(), golden, "coloreditor_toolbar"));
    });
    ASSERT_NE(window_of(x->patcher), nullptr);
    expect_matches_golden(toolbar(), golden, "coloreditor_toolbar");
    // The search path stays set until the patcher is freed and the pending messages have run.
    object_free(x->patcher);
    pump_for(100);
    search_path_set({});
}

}
