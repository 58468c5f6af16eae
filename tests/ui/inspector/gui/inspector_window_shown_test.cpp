// The inspector window as shown: a box's attributes on the Basic view and on
// the All view in sections (one with an SVG icon, one row frozen), and the
// tab bar with the All tab chosen.
#include "support/interface_colours.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/inspector/gui/inspector_fixture.h"
#include "tests/ui/inspector/gui/inspector_test_view.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/inspector/gui/inspector_controller.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "platform/uiboxes/uiboxes.h"
#include "zov/attr_args.h"
#include "zov/obex.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace zov_test;

// Gives null when the patcher has no view or the view no holder, so it is of use only once the
// window has been made. The holder is taken to be a t_jwind.
ZovTopLevelWindow *window_of(t_object *patcher)
{
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(patcher));
    return view && view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
}

class inspector_window_shown : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        editor_views_init();
        load_shipped_interface_colours();
        jinspector_initclass();
        uiboxes_initclasses();
    }
};

// A patcher shown in a window of its own, with its view and window.
struct shown_patcher {
    // The one member the tests free; the view and the window go with it, so neither pointer may be
    // used after that.
    t_object *patcher;
    t_object *view;
    t_object *window;
};

// The window is made in deferred work, so the queue is run and 100 ms pass before the view is
// looked up. Callers check window for null before they rely on it.
shown_patcher show_patcher()
{
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 0, nullptr));
    object_method(p, _sym_vis);
    pump_low_priority_queue();
    pump_for(100);
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(p));
    return {p, &view->ob, view ? view->holder : nullptr};
}

TEST_F(inspector_window_shown, basic_and_all_views_with_sections_an_icon_and_a_frozen_row)
{
    temp_folder icons;
    std::ofstream(icons / "shape.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\">"
           "<circle cx=\"7\" cy=\"7\" r=\"6\" fill=\"#d04020\"/></svg>";
    // Set before the inspector opens, so that the icon named by the category shape.svg can be
    // found when its section is drawn.
    search_path_set({icons.path()});

    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 0, nullptr));
    t_object *o = new_inspected("shownbox");
    // The rows cover one section with two ordered rows, one with a single row to freeze, one whose
    // category is an icon file, and one attribute without any category.
    add_attrs(o, {{"width", "Look", 1, "Width", 1},
                  {"colour", "Look", 2, "Colour", 1},
                  {"speed", "Behavior", 0, "Speed", 1},
                  {"corner", "shape.svg", 0, "Corner", 0},
                  {"depth", nullptr, 0, "Depth", 0}});
    // The value is set before the freeze, so 7 is already in place when speed is frozen.
    object_attr_setlong(o, sym("speed"), 7);
    object_attr_freeze(o, sym("speed"), 1);
    test_view *view = new_view(patcher, nullptr);
    // The selection has to be there before the controller opens, as it is the view's selected box
    // that the window is to show.
    select(view, {o});

    t_object *own = inspectorcontroller_open(&view->ob, 0, 0);
    t_inspectorcontroller *x = inspectorcontroller_shared();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(x->inspector, nullptr);
    // The window is opened and laid out by queued work. Without the wait, window_of could find no
    // window, or the snapshot could catch a half-drawn one.
    pump_low_priority_queue();
    pump_for(300);
    ZovTopLevelWindow *w = window_of(x->patcher);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getContentScreenBounds(), juce::Rectangle<int>(200, 200, 500, 400));
    const auto golden = source_folder("tests/ui/inspector/gui/golden");
    expect_matches_golden(w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f), golden,
                          "inspector_window_basic");

    // The tab bar takes 3 for the All view. The number is cast to a pointer because object_method
    // passes its arguments at pointer size.
    object_method(x->tab, gensym("int"), reinterpret_cast<void *>(3));
    pump_low_priority_queue();
    pump_for(300);
    // One picture serves both comparisons, so the whole window and the tab bar cut from it show
    // the same moment.
    const juce::Image all = w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f);
    expect_matches_golden(all, golden, "inspector_window_all");
    // A null source component means screen coordinates. Converting the content area into the
    // window's own coordinates skips any title bar and border, and a height of 30 then leaves just
    // the strip with the tabs.
    const juce::Rectangle<int> bar = w->getLocalArea(static_cast<juce::Component *>(nullptr),
                                                     w->getContentScreenBounds())
                                         .withHeight(30);
    expect_matches_golden(all.getClippedImage(bar), golden, "inspector_tabbar_all");

    // The inspector window goes first and gets time to close, while the view and the box it
    // follows still exist.
    object_free(x->patcher);
    pump_for(100);
    object_free(view);
    object_free(o);
    object_free(patcher);
    pump_low_priority_queue();
}

TEST_F(inspector_window_shown, the_window_follows_patcher_views_but_not_owned_locked_ones_or_colour_panels)
{
    // The inspector starts on a view with an empty patcher, so a later change of target can only
    // come from the windows activated below.
    auto *empty = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 0, nullptr));
    test_view *start = new_view(empty, nullptr);
    inspectorcontroller_open(&start->ob, 0, 0);
    t_inspectorcontroller *x = inspectorcontroller_shared();
    ASSERT_NE(x->patcher, nullptr);
    pump_low_priority_queue();

    shown_patcher first = show_patcher(), panel = show_patcher(), owned = show_patcher();
    ASSERT_NE(first.window, nullptr);
    ASSERT_NE(panel.window, nullptr);
    ASSERT_NE(owned.window, nullptr);
    t_object *marker = new_inspected("colourpanelmark");
    // The colorpanel entry in the patcher is what sets this window apart; its view is left as it
    // was made.
    object_obex_store(panel.patcher, sym("colorpanel"), marker);
    t_object *someowner = new_inspected("someowner");
    // This view gets both marks, locked and an owner, so the test covers the two together and says
    // nothing about either alone.
    object_attr_setlong(owned.view, sym("locked"), 1);
    object_attr_setobj(owned.view, sym("owner"), someowner);

    // A plain patcher window is activated first, which gives the next two a known target to leave
    // alone.
    inspectorcontroller_activewindow(x, first.window);
    EXPECT_EQ(x->targetview, first.view);
    ASSERT_NE(x->inspectees, nullptr);
    EXPECT_EQ(objectlist_getfirst(x->inspectees), first.patcher) << "nothing selected: the patcher";
    // Each ignored window is activated while first is the target, and the target must still be
    // first afterwards.
    for (const shown_patcher *ignored : {&panel, &owned}) {
        inspectorcontroller_activewindow(x, ignored->window);
        EXPECT_EQ(x->targetview, first.view);
    }

    // The owner is taken off before anything is freed, so the view no longer refers to someowner
    // while its patcher is torn down.
    object_attr_setobj(owned.view, sym("owner"), nullptr);
    object_free(x->patcher);
    pump_for(100);
    for (const shown_patcher *s : {&first, &panel, &owned})
        object_free(s->patcher);
    pump_for(100);
    object_free(someowner);
    object_free(start);
    object_free(empty);
    pump_low_priority_queue();
}

TEST_F(inspector_window_shown, a_sidebar_opens_in_its_window_and_follows_that_windows_selection)
{
    shown_patcher p = show_patcher();
    ASSERT_NE(p.window, nullptr);
    // The last argument of 1 asks for a sidebar in the view's own window; the tests above pass 0
    // and get a separate window.
    t_object *own = inspectorcontroller_open(p.view, 0, 1);
    pump_low_priority_queue();
    pump_for(200);
    t_object *holder = nullptr;
    // The controller of a sidebar is found by the window that holds it, so the holder is fetched
    // here, while the view still exists.
    object_method(p.view, sym("getholder"), &holder);
    t_inspectorcontroller *x = inspectorcontroller_forholder(holder);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->sidebar, 1);
    // Opening returns the controller's own view, not the view it was asked to follow.
    EXPECT_EQ(own, x->ownview);
    ASSERT_NE(x->patcher, nullptr);
    EXPECT_EQ(object_attr_getsym(x->patcher, sym("title")), gensym_tr("inspector")) << "nothing selected, flag off";
    object_free(p.patcher);
    // Closing is deferred as well, so the controller is looked up only after this wait. By then
    // holder serves merely as a key for the lookup and is not read here.
    pump_for(100);
    EXPECT_EQ(inspectorcontroller_forholder(holder), nullptr) << "the sidebar goes with its window";
    pump_low_priority_queue();
}

}
