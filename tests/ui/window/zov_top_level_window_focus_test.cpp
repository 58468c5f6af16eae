// The active patcher window is published on the application object, and
// its title bar takes the theme's colour of an active window.
#include "ui/window/window_fixture.h"
#include "ui/window/peer_extras.h"
#include "ui/window/zov_top_level_window.h"

#include "support/message_loop_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The application object as the window sees it: where the active window is
// published, and the title-bar colour preference.
struct fake_app {
    // The object header comes first, so a pointer to the struct can also serve as a t_object
    // pointer.
    t_object ob;
    t_object *activewindow;
    t_object *activenonfloatingwindow;
    char colortitlebar;
};

// A view whose content takes the keyboard focus, as a patcher's does: the
// window itself takes none.
struct focus_view {
    t_object ob;
    // Borrowed from the fixture's contents vector.
    juce::Component *content;
};

void focus_view_getcomponent(focus_view *x, juce::Component **out)
{
    *out = x->content;
}

class zov_top_level_window_focus : public zov_test::window_test {
protected:
    static void SetUpTestSuite()
    {
        // A static SetUpTestSuite in a derived fixture hides the base one, so the shared set-up
        // has to be called explicitly.
        window_test::SetUpTestSuite();
        t_class *c = class_new("fakezovapp", nullptr, nullptr, sizeof(fake_app), nullptr, 0);
        class_addattr(c, attr_offset_new("activewindow", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(fake_app, activewindow)));
        class_addattr(c, attr_offset_new("activenonfloatingwindow", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(fake_app, activenonfloatingwindow)));
        class_addattr(c, attr_offset_new("colortitlebar", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(fake_app, colortitlebar)));
        class_register(gensym("nobox"), c);
        app = static_cast<fake_app *>(object_alloc(c));
        // Binds the fake to the symbol "zov", where the application object is looked up. One
        // instance serves the whole suite, so field values carry over between tests.
        gensym("zov")->s_thing = &app->ob;
        view_class = class_new("focustestview", nullptr, nullptr, sizeof(focus_view), nullptr, 0);
        class_addmethod(view_class, fn_cast<method>(focus_view_getcomponent), "getcomponent", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), view_class);
    }
    void TearDown() override
    {
        for (auto &[view, wind] : shown) {
            // The window object goes before the view it was built around. Unlike the base
            // fixture's views, a focus_view has no free function, so both are freed here.
            object_free(wind);
            object_free(view);
        }
        shown.clear();
        window_test::TearDown();
    }
    // A window object around a focusable content, shown.
    t_object *show(bool floating = false)
    {
        auto *v = static_cast<focus_view *>(object_alloc(view_class));
        // Held by pointer so that a component's address stays the same when the vector grows. The
        // components outlive the windows, as the vector is destroyed with the fixture, after
        // TearDown.
        contents.push_back(std::make_unique<juce::Component>());
        v->content = contents.back().get();
        v->content->setWantsKeyboardFocus(true);
        t_atom a;
        atom_setobj(&a, v);
        auto *wind = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
        shown.emplace_back(&v->ob, wind);
        // Set before the window is made visible, so it first appears as the right kind.
        object_attr_setlong(wind, gensym("floating"), floating ? 1 : 0);
        object_method(wind, gensym("vis"));
        return wind;
    }
    static ZovTopLevelWindow *window(t_object *wind) { return reinterpret_cast<t_jwind *>(wind)->component; }
    static void TearDownTestSuite()
    {
        // The symbol is unbound first, so it never points at a freed object.
        gensym("zov")->s_thing = nullptr;
        object_free(app);
    }
    static bool activate(ZovTopLevelWindow *w)
    {
        w->toFront(true);
        // Activation on X11 arrives later as an event, so messages are pumped until the window
        // reports it. False means it did not come within ten seconds.
        return zov_test::pump_until([w] { return w->isActiveWindow(); }, 10000);
    }
    static inline fake_app *app = nullptr;
    static inline t_class *view_class = nullptr;
    std::vector<std::unique_ptr<juce::Component>> contents;
    std::vector<std::pair<t_object *, t_object *>> shown;
};

TEST_F(zov_top_level_window_focus, the_active_window_is_published_and_a_floating_one_only_as_active)
{
    // Switched on before the window is shown, so the colour can be applied when it becomes active.
    app->colortitlebar = 1;
    t_object *first = show();
    ZovTopLevelWindow *w = window(first);
    ASSERT_TRUE(activate(w));
    EXPECT_EQ(app->activewindow, first);
    EXPECT_EQ(app->activenonfloatingwindow, first);
    EXPECT_EQ(object_attr_getlong(first, gensym("active")), 1);
    // Opaque, coloured title bars on: the theme's colour for an active window.
    EXPECT_TRUE(zov_peer_gettitlebarcolour(w->getPeer()).has_value());

    t_object *floating = show(true);
    ZovTopLevelWindow *f = window(floating);
    ASSERT_TRUE(activate(f));
    EXPECT_EQ(app->activewindow, floating);
    // Activating the floating window moves activewindow alone: the first window stays the active
    // non-floating one although its own active attribute drops to 0.
    EXPECT_EQ(app->activenonfloatingwindow, first);
    EXPECT_EQ(object_attr_getlong(first, gensym("active")), 0);

    app->colortitlebar = 0;
    // Writing the field directly notifies nobody, so the window is told to work out its colour
    // again; the peer then has no title-bar colour.
    f->updateBackgroundColor();
    EXPECT_FALSE(zov_peer_gettitlebarcolour(f->getPeer()).has_value());
    object_method(floating, gensym("invis"));
    // Checks just that the hidden window is no longer published, not which window takes its place.
    EXPECT_NE(app->activewindow, floating) << "a hidden window is forgotten as the active one";
}

}
