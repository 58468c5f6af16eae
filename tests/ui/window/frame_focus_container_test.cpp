// The frame's focus container: it remembers the part of the frame that had
// the keyboard focus and hands the focus back to it when the window gets it
// again, or to the patcher when nothing was remembered; focus coming inside
// wakes an inactive view; the top bars report holding the focus.
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/patcher_frame_component.h"

#include "support/message_loop_wait.h"
#include "support/x_errors.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct focus_view {
    t_object ob;
    long active;
    long activations;
    juce::Component *component;
};

t_class *s_class = nullptr;

void view_patchercomponent(focus_view *x, juce::Component **out)
{
    *out = x->component;
}

void view_activate(focus_view *x, void *on)
{
    x->active = on ? 1 : 0;
    ++x->activations;
}

struct focusable : juce::Component {
    focusable() { setWantsKeyboardFocus(true); }
};

class frame_focus_container : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
        if (s_class)
            return;
        t_class *c = class_new("focuscontainertestview", nullptr, nullptr, sizeof(focus_view), nullptr, 0);
        class_addattr(c, attr_offset_new("active", gensym("long"), 0, nullptr, nullptr, offsetof(focus_view, active)));
        class_addmethod(c, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_activate), "activate", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_class = c;
    }
    void SetUp() override
    {
        view = static_cast<focus_view *>(object_alloc(s_class));
        view->component = &patcher;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(100, 100, 400, 300);
        frame->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        frame->setVisible(true);
        other.setBounds(600, 100, 200, 200);
        other.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        other.setVisible(true);
        ASSERT_TRUE(zov_test::pump_until([&] { return frame->isShowing() && other.isShowing(); }));
    }
    void TearDown() override
    {
        frame.reset();
        other.removeFromDesktop();
        object_free(&view->ob);
    }
    // Gives c the focus and lets the toolkit tell its listeners.
    static bool focus(juce::Component &c)
    {
        c.grabKeyboardFocus();
        return zov_test::pump_until([&] { return c.hasKeyboardFocus(false); });
    }

    focusable patcher, other;
    focus_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
};

TEST_F(frame_focus_container, without_a_remembered_part_the_patcher_takes_the_focus)
{
    PatcherFrameComponentFocusContainer &container = *frame->getFocusContainer();
    EXPECT_TRUE(container.getWantsKeyboardFocus());
    bool self = true, children = false;
    container.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self); // clicks go through to the parts
    EXPECT_TRUE(children);
    container.grabKeyboardFocus();
    EXPECT_TRUE(zov_test::pump_until([&] { return patcher.hasKeyboardFocus(false); }));
    EXPECT_TRUE(zov_test::pump_until([&] { return container.getLastFocused() == &patcher; }));
}

TEST_F(frame_focus_container, the_focus_comes_back_to_the_part_that_had_it)
{
    PatcherFrameComponentFocusContainer &container = *frame->getFocusContainer();
    focusable field;
    frame->getMessageContainer()->addAndMakeVisible(field);
    field.setBounds(0, 0, 50, 20);
    ASSERT_TRUE(focus(field));
    // The desktop tells its focus listeners a moment later.
    EXPECT_TRUE(zov_test::pump_until([&] { return container.getLastFocused() == &field; }));
    EXPECT_TRUE(frame->anyTopBarsHaveFocus());
    // Focus elsewhere keeps what was remembered.
    ASSERT_TRUE(focus(other));
    zov_test::pump_for(100);
    EXPECT_EQ(container.getLastFocused(), &field);
    EXPECT_FALSE(frame->anyTopBarsHaveFocus());
    container.grabKeyboardFocus();
    EXPECT_TRUE(zov_test::pump_until([&] { return field.hasKeyboardFocus(false); }));
    frame->getMessageContainer()->removeChildComponent(&field);
}

TEST_F(frame_focus_container, focus_coming_inside_wakes_an_inactive_view_once)
{
    view->active = 0;
    ASSERT_TRUE(focus(patcher));
    EXPECT_EQ(view->active, 1);
    const long activations = view->activations;
    ASSERT_TRUE(focus(other));
    ASSERT_TRUE(focus(patcher)); // already active: not told again
    EXPECT_EQ(view->activations, activations);
}

} // namespace
