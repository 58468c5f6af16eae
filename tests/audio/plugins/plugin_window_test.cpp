// The editor window and the editor view of the hosted test plug-in, under
// the test display.
#include "tests/audio/plugins/plugin_host.h"

#include "audio/plugins/plugin_editorview.h"

#include "support/x_errors.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zov_test::direct;
using zov_test::object_ptr;
using zov_test::PluginHostTest;

using open_fn = long (*)(void *, long, long, long, long, long);

// Windows on a bare X server: its missing atoms are no fault.
class PluginWindowTest : public PluginHostTest {
protected:
    // Overriding SetUp replaces the base version, so it is called explicitly; it starts the UI
    // services before X errors are set to be ignored.
    void SetUp() override
    {
        PluginHostTest::SetUp();
        zov_test::ignore_x_errors();
    }
};

// Starts from an impossible address, so a null result means the method really wrote null. A caller
// must not dereference the result unless the editor is known to be open.
juce::Component *component_of(void *x)
{
    juce::Component *c = reinterpret_cast<juce::Component *>(1);
    direct<void (*)(void *, juce::Component **)>(x, "getcomponent")(x, &c);
    return c;
}

// Climbs from the editor component to the top of its parent chain. Null means there is no
// component, or the top is not a document window. The pointer is borrowed and goes stale when the
// window closes or is replaced.
juce::DocumentWindow *window_of(void *x)
{
    juce::Component *c = component_of(x);
    return c ? dynamic_cast<juce::DocumentWindow *>(c->getTopLevelComponent()) : nullptr;
}

// Returns the attribute's atoms as doubles, or an empty list when the getter reports an error.
std::vector<double> windowrect(void *x)
{
    long ac = 0;
    // Left null so that the getter allocates the atoms; the buffer is then freed below, after the
    // values are copied out.
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(x, gensym("windowrect"), &ac, &av) == 0)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

// Counts "windowclosing" notifications of the wrapper.
struct closing_listener {
    t_object ob;
    int closings;
};

// Symbols are unique for each name, so comparing pointers is enough. The sender is not looked at,
// because a listener is attached to one wrapper only.
void listener_notify(closing_listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("windowclosing"))
        ++x->closings;
}

// The count has to be set by hand, as object_alloc runs no C++ constructor.
void *listener_make()
{
    auto *x = static_cast<closing_listener *>(
        object_alloc(class_findbyname(gensym("nobox"), gensym("plugin_closing_test"))));
    x->closings = 0;
    return x;
}

// Attaching and detaching go by registered name, not by pointer, so both look it up here. An
// object that is not registered gives null.
t_symbol *registered_name(void *x)
{
    t_symbol *space = nullptr, *name = nullptr;
    object_findregisteredbyptr(&space, &name, x);
    return name;
}

// Registers the class on first use, then attaches a fresh listener to the wrapper's name. The
// caller owns the listener and should detach it while both objects are alive, so that no
// notification goes to a freed one.
object_ptr listen_to(void *wrapper)
{
    static t_class *c = [] {
        t_class *k = class_new("plugin_closing_test", fn_cast<method>(listener_make), nullptr,
                               sizeof(closing_listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    (void)c;
    object_ptr l(object_new(gensym("nobox"), gensym("plugin_closing_test")));
    object_attach(gensym("nobox"), registered_name(wrapper), l.get());
    return l;
}

int closings(const object_ptr &l)
{
    return static_cast<closing_listener *>(l.get())->closings;
}

// Follows one window through open, reopen, move and close, counting notifications on the way. In
// openeditor the second and third numbers after the object are the corner; 0, 0 means none is
// given, hence the window at 100, 100.
TEST_F(PluginWindowTest, the_window_opens_at_100_100_and_closes_with_a_notification)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    object_ptr l = listen_to(x.get());
    // With no window open the attribute reports this default rectangle, and there is no component.
    EXPECT_EQ(windowrect(x.get()), (std::vector<double>{0, 0, 500, 200}));
    EXPECT_EQ(component_of(x.get()), nullptr);
    EXPECT_EQ(direct<open_fn>(x.get(), "openeditor")(x.get(), 0, 0, 0, 0, 1), 0);
    juce::DocumentWindow *w = window_of(x.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getName(), "zovtestgain");
    EXPECT_EQ(w->getX(), 100);
    EXPECT_EQ(w->getY(), 100);
    EXPECT_EQ(w->getBackgroundColour(), juce::Colour(173, 216, 230));
    EXPECT_EQ(w->getDesktopWindowStyleFlags() & 0x100000, 0);
    // The plug-in's own editor (320 x 180) sizes the window's content.
    EXPECT_EQ(component_of(x.get())->getWidth(), 320);
    const std::vector<double> rect = windowrect(x.get());
    // Fatal on purpose: the next check indexes the list.
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_EQ(rect[0], 100);
    // Open again: to the front, moved only when a corner is given.
    direct<open_fn>(x.get(), "openeditor")(x.get(), 0, 0, 0, 0, 1);
    // The same pointer shows that the window was reused, not made again.
    EXPECT_EQ(window_of(x.get()), w);
    EXPECT_EQ(w->getX(), 100);
    direct<open_fn>(x.get(), "openeditor")(x.get(), 0, 150, 160, 0, 1);
    EXPECT_EQ(w->getPosition(), juce::Point<int>(150, 160));
    // Neither reopening nor moving may count as closing; only closeeditor raises this to 1.
    EXPECT_EQ(closings(l), 0);
    direct<void (*)(void *)>(x.get(), "closeeditor")(x.get());
    EXPECT_EQ(component_of(x.get()), nullptr);
    EXPECT_EQ(closings(l), 1);
    object_detach(gensym("nobox"), registered_name(x.get()), l.get());
}

// Opens at a given corner, then turns floating on, and checks that the new window takes over the
// position.
TEST_F(PluginWindowTest, refloating_keeps_the_corner_and_replaces_the_window)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    object_ptr l = listen_to(x.get());
    direct<open_fn>(x.get(), "openeditor")(x.get(), 0, 120, 130, 0, 0);
    juce::Component *before = component_of(x.get());
    ASSERT_NE(before, nullptr);
    direct<void (*)(void *, long)>(x.get(), "floateditor")(x.get(), 1);
    // Fetched again after floateditor, since pointers to the earlier window or its component may
    // no longer be valid.
    juce::DocumentWindow *w = window_of(x.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getPosition(), juce::Point<int>(120, 130));
    EXPECT_NE(w->getDesktopWindowStyleFlags() & 0x100000, 0);
    EXPECT_TRUE(w->isAlwaysOnTop());
    // Swapping the window is not a close as far as listeners are concerned, so the count stays at
    // 0.
    EXPECT_EQ(closings(l), 0);
    // Detached before the wrapper is freed, so the close that freeing causes is not counted here.
    object_detach(gensym("nobox"), registered_name(x.get()), l.get());
    // Freeing the wrapper closes the window.
    x.reset();
}

TEST_F(PluginWindowTest, the_close_button_leaves_no_component)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    object_ptr l = listen_to(x.get());
    direct<open_fn>(x.get(), "openeditor")(x.get(), 0, 0, 0, 0, 0);
    juce::DocumentWindow *w = window_of(x.get());
    ASSERT_NE(w, nullptr);
    // Calls the button's handler directly, with no mouse event. The window may be gone afterwards,
    // so the checks below ask the wrapper and leave w alone.
    w->closeButtonPressed();
    EXPECT_EQ(component_of(x.get()), nullptr);
    EXPECT_EQ(closings(l), 1);
    // The rectangle falls back to the default instead of keeping the closed window's place.
    EXPECT_EQ(windowrect(x.get()), (std::vector<double>{0, 0, 500, 200}));
    object_detach(gensym("nobox"), registered_name(x.get()), l.get());
}

// The wrapper still opens a window for such a plug-in, with JUCE's generic parameter editor as its
// component. It also agrees to be closed while that window is open.
TEST_F(PluginWindowTest, a_plugin_without_editor_gets_the_generic_one)
{
    object_ptr x = make_vst3(false);
    ASSERT_NE(x, nullptr);
    direct<open_fn>(x.get(), "openeditor")(x.get(), 0, 0, 0, 0, 0);
    juce::Component *c = component_of(x.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(dynamic_cast<juce::GenericAudioProcessorEditor *>(c), nullptr);
    EXPECT_EQ(direct<long (*)(void *)>(x.get(), "canclose")(x.get()), 1);
}

TEST_F(PluginWindowTest, the_editor_view_hands_out_its_viewport)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    // The caller owns the view. Declared after x, it is freed before the wrapper it came from.
    object_ptr view(direct<void *(*)(void *)>(x.get(), "geteditor")(x.get()));
    ASSERT_NE(view, nullptr);
    juce::Component *c = nullptr;
    // The viewport is only lent by the view, so it must not be deleted here or used after the view
    // is freed.
    direct<void (*)(void *, juce::Component **)>(view.get(), "patchercomponent")(view.get(), &c);
    auto *viewport = dynamic_cast<juce::Viewport *>(c);
    ASSERT_NE(viewport, nullptr);
    EXPECT_NE(dynamic_cast<juce::GenericAudioProcessorEditor *>(viewport->getViewedComponent()), nullptr);
    // The view's arguments go in the attributes' order: "enablehscroll"
    // is the toolkit's vertical bar.
    t_atom a;
    atom_setlong(&a, 1);
    object_attr_setvalueof(view.get(), gensym("enablehscroll"), 1, &a);
    EXPECT_TRUE(viewport->isVerticalScrollBarShown());
    // Only the one attribute was set, so the other bar has to stay hidden; this catches a setting
    // that switches both.
    EXPECT_FALSE(viewport->isHorizontalScrollBarShown());
    // Offsets are cut toward zero: -3.9 becomes -3 and -2.2 becomes -2. Rounding down would give
    // -4 and -3, and rounding to the nearest -4 and -2, so this pair of values tells the three
    // apart.
    direct<void (*)(void *, double, double)>(view.get(), "updateoffset")(view.get(), -3.9, -2.2);
    EXPECT_EQ(viewport->getViewedComponent()->getPosition(), juce::Point<int>(-3, -2));
}

}
