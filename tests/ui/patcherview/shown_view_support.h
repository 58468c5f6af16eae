// A view of the drawing tests' patcher shown on the desktop, and the pointer
// moved over it through the window's peer, as the platform reports it.
#pragma once

#include "tests/ui/patcherview/view_drawing_support.h"

namespace zov_test {

class shown_view_test : public view_drawing_test {
protected:
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        for (t_object *view : views)
            pc(view)->removeFromDesktop();
        view_drawing_test::TearDown();
        views.clear();
    }
    // A view at (40, 40) of the screen, unlocked unless asked.
    PatcherComponent *show(bool locked = false, int width = 300, int height = 200)
    {
        v = view(locked, width, height);
        patcherview_set_visible(v, 1);
        PatcherComponent *c = pc(v);
        c->setBounds(40, 40, width, height);
        c->addToDesktop(0);
        c->setVisible(true);
        return c;
    }
    // The pointer at (x, y) of the view, the button down or not, the keys held, `ms` later.
    void mouse(float x, float y, bool down, juce::ModifierKeys m = {}, int ms = 100)
    {
        juce::ModifierKeys::currentModifiers = m;
        if (down)
            m = m.withFlags(juce::ModifierKeys::leftButtonModifier);
        pc(v)->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y}, m,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, time += ms);
    }

    t_object *v = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

}
