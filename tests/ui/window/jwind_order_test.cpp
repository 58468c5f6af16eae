// Window order, full screen and staying above, with a real window manager
// on an X server of the test's own.
#include "ui/window/ewmh.h"
#include "ui/window/window_fixture.h"
#include "ui/window/zov_top_level_window.h"

#include "support/window_manager.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

using zov_test::t_testview;

// Stopped when the program ends, after the toolkit let go of the display.
std::unique_ptr<zov_test::window_manager_display> s_display;

class jwind_order : public zov_test::window_test {
protected:
    static void SetUpTestSuite()
    {
        const char *src = std::getenv("ZOV_TEST_SOURCE_DIR");
        ASSERT_NE(src, nullptr);
        s_display = std::make_unique<zov_test::window_manager_display>(std::string(src) +
                                                                        "/tests/ui/window/openbox-rc.xml");
        ASSERT_TRUE(s_display->ready()) << "Xvfb and openbox did not start";
        window_test::SetUpTestSuite();
    }

    t_testview *shown(const char *title)
    {
        auto *v = make_view();
        v->title = gensym(title);
        object_method(v->wind, gensym("vis"));
        return v;
    }

    // Two windows, b in front of a. Which of two windows mapped at once ends
    // in front is the manager's focus policy and its timing: once both are
    // listed, b is asked forward.
    void show_a_behind_b(t_testview *&a, t_testview *&b)
    {
        a = shown("a");
        b = shown("b");
        ASSERT_TRUE(zov_test::pump_until([&] {
            return jwind_gettopwindow() && jwind_getbottomwindow() && jwind_gettopwindow() != jwind_getbottomwindow();
        })) << listed({a, b});
        object_method(b->wind, gensym("bringtofront"));
        ASSERT_TRUE(zov_test::pump_until([&] { return jwind_gettopwindow() == wind_of(b); })) << listed({a, b});
    }

    static uintptr_t native(t_testview *v)
    {
        return reinterpret_cast<uintptr_t>(wind_of(v)->component->getPeer()->getNativeHandle());
    }

    // The manager's front-to-back list as the views' titles, for failures.
    static std::string listed(std::initializer_list<t_testview *> views)
    {
        std::string out;
        for (uintptr_t w : zov_ewmh::windows_front_to_back()) {
            const char *name = "?";
            for (auto *v : views)
                if (zov_ewmh::same_window(w, native(v)))
                    name = v->title->s_name;
            out += std::string(out.empty() ? "" : " ") + name;
        }
        return out.empty() ? "(empty)" : out;
    }
};

TEST_F(jwind_order, windows_follow_the_managers_front_to_back_order)
{
    t_testview *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(show_a_behind_b(a, b));
    EXPECT_EQ(jwind_getbottomwindow(), wind_of(a));
    EXPECT_EQ(jwind_getnext(wind_of(b)), wind_of(a));
    EXPECT_EQ(jwind_getnext(wind_of(a)), nullptr);
    EXPECT_EQ(jwind_getprev(wind_of(a)), wind_of(b));
    // In front of the front-most the search wraps to the back.
    EXPECT_EQ(jwind_getprev(wind_of(b)), wind_of(a));

    object_method(b->wind, gensym("sendtoback"));
    EXPECT_TRUE(zov_test::pump_until([&] { return jwind_getbottomwindow() == wind_of(b); }));

    // The back-most window's next is the front-most, which comes forward.
    object_method_typed(b->wind, gensym("nextwindow"), 0, nullptr, nullptr);
    EXPECT_TRUE(zov_test::pump_until([&] { return jwind_gettopwindow() == wind_of(a); }));
}

// Another program's window, in front or behind, is no window of ours: the
// front-most and back-most are still ours.
TEST_F(jwind_order, another_programs_window_leaves_ours_front_and_back)
{
    t_testview *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(show_a_behind_b(a, b));

    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window theirs = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 120, 80, 0, 0, 0);
    XMapRaised(other, theirs);
    XFlush(other);
    auto listed_at = [&](bool front) {
        const auto order = zov_ewmh::windows_front_to_back();
        return !order.empty() && (front ? order.front() : order.back()) == theirs;
    };
    EXPECT_TRUE(zov_test::pump_until([&] { return listed_at(true); })) << listed({a, b});
    EXPECT_EQ(jwind_gettopwindow(), wind_of(b));
    XLowerWindow(other, theirs);
    XFlush(other);
    EXPECT_TRUE(zov_test::pump_until([&] { return listed_at(false); })) << listed({a, b});
    EXPECT_EQ(jwind_getbottomwindow(), wind_of(a));
    XDestroyWindow(other, theirs);
    XCloseDisplay(other);
}

TEST_F(jwind_order, full_screen_is_the_managers_state_and_zoomed_reads_it)
{
    auto *v = shown("full");
    ASSERT_TRUE(zov_test::pump_until([&] { return jwind_gettopwindow() == wind_of(v); }));
    EXPECT_EQ(jwind_canfullscreen(), 1);
    object_attr_setlong(v->wind, gensym("fullscreen"), 1);
    EXPECT_TRUE(zov_test::pump_until([&] { return attr(v, "fullscreen") == 1; }));
    EXPECT_EQ(attr(v, "zoomed"), 1);
    EXPECT_EQ(jwind_canfullscreen(), 0);
    object_attr_setlong(v->wind, gensym("fullscreen"), 0);
    EXPECT_TRUE(zov_test::pump_until([&] { return attr(v, "fullscreen") == 0; }));
}

TEST_F(jwind_order, floating_and_topmost_windows_stay_above)
{
    auto *v = shown("float");
    ASSERT_TRUE(zov_test::pump_until([&] { return jwind_gettopwindow() == wind_of(v); }));
    object_attr_setlong(v->wind, gensym("floating"), 1);
    EXPECT_TRUE(zov_test::pump_until([&] { return zov_ewmh::has_state(native(v), zov_ewmh::state::above); }));
    object_attr_setlong(v->wind, gensym("floating"), 0);
    EXPECT_TRUE(zov_test::pump_until([&] { return !zov_ewmh::has_state(native(v), zov_ewmh::state::above); }));
    object_method(v->wind, gensym("topmost"), gensym("topmost"), reinterpret_cast<void *>(1));
    EXPECT_TRUE(zov_test::pump_until([&] { return zov_ewmh::has_state(native(v), zov_ewmh::state::above); }));
}

} // namespace
