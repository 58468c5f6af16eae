// Mouse activity of a box and everything inside it, for the patcher's box
// listeners; and the watcher that tells a box when it moves on screen or
// changes visibility.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;

/** Sends every object of the patcher's box-listener list the message with
    (box, view, point in the box, modifiers). */
void box_listeners_notify(t_object *patcher, t_symbol *message, t_object *box, t_object *view, t_pt *pt, long mods);

class BoxComponentMouseListener : public juce::MouseListener {
public:
    /** Listens to the component, or to the box component itself when null. */
    BoxComponentMouseListener(BoxComponent *box, juce::Component *component, bool nestedChildren);
    ~BoxComponentMouseListener() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

    bool isMouseInside() const noexcept { return mouseInside; }

private:
    void tell(const juce::MouseEvent &e, const char *message);

    BoxComponent *box;
    juce::Component::SafePointer<juce::Component> listenedTo;
    bool mouseInside = false;
};

class MyComponentMovementWatcher : public juce::ComponentMovementWatcher {
public:
    explicit MyComponentMovementWatcher(BoxComponent *box);

    /** Made only for a box that wants to hear either change. */
    static bool wanted(t_object *box);

    void componentMovedOrResized(bool moved, bool resized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;

private:
    BoxComponent *box;
};
