// The application's desktop helpers: the component under a screen point
// that a predicate accepts, hiding the temporary windows, and telling the
// windows when the process leaves or regains the foreground.
#include "app/shell/zov_application.h"
#include "app/toolkit/toolkit_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ZovApplicationDesktop : public zov_test::toolkit_test {};

// A window at (100, 100), 200 by 100, with two overlapping children; the
// later child is on top.
struct stacked_window : zov_test::desktop_window {
    juce::Component below;
    juce::Component above;
    juce::Component inside_above;

    stacked_window()
    {
        below.setBounds(0, 0, 120, 100);
        above.setBounds(60, 0, 140, 100);
        inside_above.setBounds(0, 0, 40, 40); // at (160, 100) on the screen
        above.addAndMakeVisible(inside_above);
        addAndMakeVisible(below);
        addAndMakeVisible(above);
    }
};

TEST_F(ZovApplicationDesktop, finds_the_deepest_accepted_component_at_a_point)
{
    stacked_window w;
    struct row {
        const char *name;
        juce::Point<int> point;
        std::function<bool(juce::Component *)> accept;
        juce::Component *expected;
    };
    const row rows[] = {
        {"the top-most child's own child", {170, 110}, [](juce::Component *) { return true; }, &w.inside_above},
        {"the top-most child where it overlaps", {170, 150}, [](juce::Component *) { return true; }, &w.above},
        {"a refused child gives way to the one below",
         {170, 150},
         [&](juce::Component *c) { return c != &w.above; },
         &w.below},
        {"then to the window itself",
         {170, 150},
         [&](juce::Component *c) { return c != &w.above && c != &w.below; },
         &w},
        {"nothing accepted", {170, 150}, [](juce::Component *) { return false; }, nullptr},
        {"outside every window", {10, 10}, [](juce::Component *) { return true; }, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ZovApplication::findAcceptableComponentAt(r.point, r.accept), r.expected);
    }
}

TEST_F(ZovApplicationDesktop, hides_only_the_temporary_windows)
{
    zov_test::desktop_window plain;
    juce::Component popup;
    popup.setBounds(400, 100, 50, 50);
    popup.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    popup.setVisible(true);

    ZovApplication::hideAllTemporaryWindows();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(plain.isVisible());
    popup.removeFromDesktop();
}

// A window's owner that keeps what the windows are told of the process.
struct t_activity_owner {
    t_object ob;
    std::vector<long> *heard;
};

t_class *activity_owner_class()
{
    static t_class *c = [] {
        t_class *k = class_new("activityowner", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(t_activity_owner), nullptr, 0);
        class_addmethod(k, fn_cast<method>(+[](t_activity_owner *x, long on) { x->heard->push_back(on); }),
                        "processactive", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The window is made hidden, so the process starts in the background; showing
// it takes the keyboard focus and brings the process forward.
TEST_F(ZovApplicationDesktop, tells_the_windows_once_when_the_process_leaves_and_regains_the_foreground)
{
    jwind_initclass();
    std::vector<long> heard;
    auto *owner = static_cast<t_activity_owner *>(object_alloc(activity_owner_class()));
    owner->heard = &heard;
    t_atom a;
    atom_setobj(&a, owner);
    auto *wind = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
    ASSERT_NE(wind, nullptr);
    ASSERT_FALSE(juce::Process::isForegroundProcess()) << "no window of this process has had the focus yet";

    ZovApplication app;
    app.globalFocusChanged(nullptr);
    app.globalFocusChanged(nullptr);
    EXPECT_EQ(heard, std::vector<long>{0});

    object_method(wind, gensym("vis"));
    ASSERT_TRUE(zov_test::pump_until([] { return juce::Process::isForegroundProcess(); }));
    app.globalFocusChanged(nullptr);
    app.globalFocusChanged(nullptr);
    EXPECT_EQ(heard, (std::vector<long>{0, 1}));

    object_free(wind);
    object_free(owner);
}

} // namespace
