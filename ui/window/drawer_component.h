// The frame's side drawer: holds the side bar's component (not owned) at the
// frame's right edge, at the width its controller last stored.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DrawerComponent : public juce::Component {
public:
    /** Sized to (the view's drawer controller's "drawerwidth", the frame's height). */
    DrawerComponent(juce::Component &frame, t_object *view);

    /** Puts c in place of the current content, which is not deleted; null empties the drawer. */
    void setContentComponent(juce::Component *c);
    juce::Component *getContentComponent() const noexcept { return content.getComponent(); }
    t_object *getController() const noexcept { return controller; }
    int getStoredWidth() const noexcept { return storedWidth; }
    void setStoredWidth(int w) noexcept { storedWidth = w; }

    void resized() override;

private:
    juce::Component &frame;
    juce::Component::SafePointer<juce::Component> content;
    t_object *controller = nullptr;
    int storedWidth = 0;
};
