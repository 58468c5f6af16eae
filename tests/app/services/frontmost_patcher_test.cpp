// Messages for the user go to the patcher of the visible front window,
// else the console is brought up.
#include "app/services/frontmost_patcher.h"

#include "support/app_patchers.h"
#include "support/forwarding_core_interface.h"
#include "support/menu_fakes.h"
#include "support/recording_view.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(frontmost_patcher, a_visible_front_patcher_or_else_the_console)
{
    // The application object is read from the "zov" symbol's s_thing, so the set-up has to come
    // first: every case below works by changing that object's active window.
    zov_test::app_patchers_init();
    t_object *app = static_cast<t_object *>(gensym("zov")->s_thing);
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    t_object *with_patcher = zov_test::patcher_assoc_new(patcher);
    // This association is valid but holds the application object, so its window tells "has some
    // content" apart from "has a patcher".
    t_object *with_text = zov_test::patcher_assoc_new(app); // not a patcher
    auto *patcher_window = zov_test::menu_window_new(with_patcher);
    auto *text_window = zov_test::menu_window_new(with_text);
    auto *bare_window = zov_test::menu_window_new(nullptr);

    zov_test::counting_console console;
    // Each call makes the given window the active one and zeroes the counter just before asking,
    // so console.shown counts the console openings of that one question and does not add up over
    // the cases.
    auto ask = [&](t_object *window) {
        object_attr_setobj(app, gensym("activewindow"), window);
        console.shown = 0;
        return jpatcher_frontmost_or_zovwindow();
    };
    EXPECT_EQ(ask(nullptr), nullptr);
    EXPECT_EQ(console.shown, 1);
    EXPECT_EQ(ask(&bare_window->ob), nullptr);
    EXPECT_EQ(console.shown, 1);
    EXPECT_EQ(ask(&text_window->ob), nullptr);
    EXPECT_EQ(console.shown, 1);
    EXPECT_EQ(ask(&patcher_window->ob), nullptr); // no view yet
    EXPECT_EQ(console.shown, 1);

    // From here the window and the patcher stay the same and just the view's "visible" changes, so
    // the differing answers come from visibility alone.
    zov_test::recording_patcherview *view = zov_test::link_view(patcher);
    object_attr_setlong(view, gensym("visible"), 1);
    EXPECT_EQ(ask(&patcher_window->ob), patcher);
    EXPECT_EQ(console.shown, 0);
    object_attr_setlong(view, gensym("visible"), 0);
    EXPECT_EQ(ask(&patcher_window->ob), nullptr);
    EXPECT_EQ(console.shown, 1);

    // The application object must stop naming a window before the windows are freed, or its
    // attribute would point at freed memory.
    object_attr_setobj(app, gensym("activewindow"), nullptr);
    zov_test::free_view(view);
    for (auto *w : {patcher_window, text_window, bare_window})
        object_free(w);
    object_free(with_patcher);
    object_free(with_text);
    object_free(patcher);
}

TEST(frontmost_patcher, notifiers_exist_only_once_their_class_is_registered)
{
    zov_test::app_patchers_init();
    // This holds only while nothing in the process has registered "notifier". The registration
    // below is not undone, so a second run of this test in the same process would fail here.
    EXPECT_EQ(notifier_new(), nullptr);
    t_class *c = class_new("notifier", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
    class_register(_sym_box, c);
    t_object *x = notifier_new();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("notifier"));
    object_free(x);
}

}
