// Patcher views in windows: showing a patcher opens its window around the
// view's frame, the window's rectangle, screen points through the window,
// and the close sequence the window runs through the view, which frees
// the patcher only once the window's own close call has returned.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/zov_top_level_window.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "support/patcher_fixture.h"
#include "support/x_errors.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/weakptr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

class patcherview_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
    }
    void SetUp() override
    {
        patcher = new_patcher();
        const t_rect r{120, 140, 300, 200};
        jpatcher_set_defrect(patcher, &r);
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        zov_test::pump_low_priority_queue();
    }
    static t_object *new_patcher()
    {
        return static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    }
    t_patcherview *window_view()
    {
        t_atom a;
        atom_setobj(&a, patcher);
        return static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
    }
    static ZovTopLevelWindow *window_of(t_patcherview *v)
    {
        return v && v->holder ? reinterpret_cast<t_jwind *>(v->holder)->component : nullptr;
    }
    static short okclose(t_patcherview *v)
    {
        short answer = -1;
        char text[] = "";
        object_method(&v->ob, S("okclose"), text, &answer);
        return answer;
    }
    static long numviews(t_object *p) { return object_attr_getlong(p, S("numviews")); }

    t_object *patcher = nullptr;
};

TEST_F(patcherview_window_test, showing_a_patcher_opens_its_window_around_the_frame)
{
    t_object *v = jpatcher_vis_imp(patcher, 0);
    auto *view = reinterpret_cast<t_patcherview *>(v);
    ASSERT_NE(view, nullptr);
    ZovTopLevelWindow *w = window_of(view);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isOnDesktop());
    // The window shows the frame, which holds the patcher component at its full size.
    EXPECT_EQ(w->getContentComponent(), static_cast<juce::Component *>(view->patcherframe));
    EXPECT_TRUE(view->patcherframe->isParentOf(view->patchercomponent));
    EXPECT_EQ(view->patchercomponent->getBounds(), view->patcherframe->getLocalBounds());
    EXPECT_TRUE(view->patchercomponent->isShowing());
    EXPECT_EQ(patcherview_get_visible(v), 1);
    // Placed and sized as the patcher's rectangle says.
    EXPECT_EQ(w->getContentScreenBounds(), juce::Rectangle<int>(120, 140, 300, 200));
    // Shown again: the same view, still one.
    EXPECT_EQ(jpatcher_vis_imp(patcher, 0), v);
    EXPECT_EQ(numviews(patcher), 1);
}

TEST_F(patcherview_window_test, the_window_rectangle_before_and_after_the_window_is_made_native)
{
    t_patcherview *v = window_view();
    ASSERT_NE(v, nullptr);
    // The window was made from it: the patcher's rectangle.
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "windowrect"), (std::vector<double>{120, 140, 300, 200}));
    patcherview_set_visible(&v->ob, 1);
    ZovTopLevelWindow *w = window_of(v);
    ASSERT_NE(w, nullptr);
    const juce::Rectangle<int> peer = w->getPeer()->getBounds();
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "windowrect"), (std::vector<double>{double(peer.getX()), double(peer.getY()),
                                                               double(peer.getWidth()), double(peer.getHeight())}));
    // Setting it moves the native window.
    t_atom av[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(av + i, std::vector<double>{60, 70, 320, 220}[static_cast<size_t>(i)]);
    object_attr_setvalueof(&v->ob, S("windowrect"), 4, av);
    EXPECT_EQ(w->getPeer()->getBounds().getPosition(), juce::Point<int>(60, 70));
    // The flag that keeps the window system from constraining the bounds is kept per window.
    object_attr_setlong(&v->ob, S("inhibitosboundsconstraints"), 1);
    EXPECT_TRUE(static_cast<bool>(w->getProperties()["inhibitosboundsconstraints"]));
}

TEST_F(patcherview_window_test, screen_points_go_through_the_window)
{
    t_patcherview *v = window_view();
    patcherview_set_visible(&v->ob, 1);
    const juce::Point<int> origin = v->patchercomponent->getScreenPosition();
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(&v->ob, 10, 20, &sx, &sy);
    EXPECT_EQ(sx, origin.x + 10);
    EXPECT_EQ(sy, origin.y + 20);
    double cx = 0, cy = 0;
    patcherview_screen_to_canvas(&v->ob, origin.x + 30, origin.y + 5, &cx, &cy);
    EXPECT_DOUBLE_EQ(cx, 30);
    EXPECT_DOUBLE_EQ(cy, 5);
    // The view's rectangle is where its patcher area lies on the screen.
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "rect")[0], origin.x);
}

TEST_F(patcherview_window_test, a_second_window_of_a_patcher_closes_without_the_question)
{
    t_patcherview *first = window_view();
    EXPECT_EQ(okclose(first), 0);
    t_patcherview *second = window_view();
    EXPECT_EQ(okclose(first), 3);
    EXPECT_EQ(okclose(second), 3);
    // Closing the second window frees its view alone, later.
    auto *watch = objectdeletionwatcher_new(&second->ob);
    patcherview_set_visible(&second->ob, 1);
    object_method(&second->ob, S("close"));
    EXPECT_FALSE(objectdeletionwatcher_wasobjectdeleted(watch));
    zov_test::pump_low_priority_queue();
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watch));
    object_free(watch);
    EXPECT_EQ(numviews(patcher), 1);
    EXPECT_EQ(okclose(first), 0);
}

// "close" arrives inside the window's own close call: the window (and the
// patcher it shows) must still be there when that call returns.
TEST_F(patcherview_window_test, closing_the_last_window_frees_the_patcher_after_the_close_call)
{
    t_patcherview *v = window_view();
    patcherview_set_visible(&v->ob, 1);
    juce::Component::SafePointer<ZovTopLevelWindow> w(window_of(v));
    auto *watch = objectdeletionwatcher_new(patcher);
    w->closeButtonPressed();
    EXPECT_NE(w.getComponent(), nullptr);
    EXPECT_FALSE(objectdeletionwatcher_wasobjectdeleted(watch));
    zov_test::pump_low_priority_queue();
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watch));
    EXPECT_EQ(w.getComponent(), nullptr);
    object_free(watch);
    patcher = nullptr;
}

TEST_F(patcherview_window_test, hidewindow_hides_the_only_view_and_frees_a_further_one)
{
    t_patcherview *v = window_view();
    // Not shown: nothing happens.
    object_method(&v->ob, S("hidewindow"));
    EXPECT_EQ(numviews(patcher), 1);
    patcherview_set_visible(&v->ob, 1);
    object_method(&v->ob, S("hidewindow"));
    EXPECT_EQ(patcherview_get_visible(&v->ob), 0);
    EXPECT_FALSE(window_of(v)->isVisible());
    EXPECT_EQ(numviews(patcher), 1);

    t_patcherview *more = window_view();
    patcherview_set_visible(&more->ob, 1);
    object_method(&more->ob, S("hidewindow"));
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(numviews(patcher), 1);
}

// Hiding the only window view keeps where the patcher area was for the
// next opening.
TEST_F(patcherview_window_test, hiding_the_only_window_view_keeps_its_rectangle_in_the_patcher)
{
    t_patcherview *v = window_view();
    patcherview_set_visible(&v->ob, 1);
    ZovTopLevelWindow *w = window_of(v);
    w->setBounds(w->getBounds().withPosition(200, 220));
    const std::vector<double> where = zov_test::attr_numbers(&v->ob, "rect");
    patcherview_set_visible(&v->ob, 0);
    t_rect r{};
    jpatcher_get_defrect(patcher, &r);
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), where);
}

}
