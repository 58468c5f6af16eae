// A frame on the desktop with a stand-in view whose patcher component
// takes the focus, another window to take the focus away, and the message
// loop run until the toolkit tells of each focus change.
#pragma once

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

namespace zov_test {

struct focus_view {
    t_object ob;
    long active;
    long activations;
    juce::Component *component;
};

inline t_class *s_focus_view_class = nullptr;

inline void view_patchercomponent(focus_view *x, juce::Component **out)
{
    *out = x->component;
}

inline void view_activate(focus_view *x, void *on)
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
        ui_services_init();
        ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
        if (s_focus_view_class)
            return;
        t_class *c = class_new("focuscontainertestview", nullptr, nullptr, sizeof(focus_view), nullptr, 0);
        class_addattr(c, attr_offset_new("active", gensym("long"), 0, nullptr, nullptr, offsetof(focus_view, active)));
        class_addmethod(c, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_activate), "activate", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_focus_view_class = c;
    }
    void SetUp() override
    {
        view = static_cast<focus_view *>(object_alloc(s_focus_view_class));
        view->component = &patcher;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(100, 100, 400, 300);
        frame->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        frame->setVisible(true);
        other.setBounds(600, 100, 200, 200);
        other.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        other.setVisible(true);
        ASSERT_TRUE(pump_until([&] { return frame->isShowing() && other.isShowing(); }));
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
        return pump_until([&] { return c.hasKeyboardFocus(false); });
    }

    focusable patcher, other;
    focus_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
};

}
