// The component a "jglbox" puts into a box's view: it hosts an X window the
// owner renders into, tells the owner when the view shows, hides or moves,
// and passes mouse events on to the box's component.
#pragma once

#include "app/platform/jglbox.h"

#include <juce_gui_extra/juce_gui_extra.h>

class GLBoxComponent : public juce::XEmbedComponent, public juce::ComponentMovementWatcher {
public:
    GLBoxComponent(t_jglbox *box, t_object *view, juce::Component *viewComponent, juce::Component *boxComponent);
    ~GLBoxComponent() override;

    void componentMovedOrResized(bool moved, bool resized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;

    t_jglbox *box;                 // cleared when the object is freed
    t_object *view;                // the patcher view it was made for
    juce::Component *boxComponent; // not owned

private:
    // The box component, unless the event came from there.
    juce::Component *forwardTo(const juce::MouseEvent &e) const;
};
