// The component a patcher view's viewport scrolls: it paints the patcher's
// background and holds the layers of boxes, cords and tools. Keys pressed
// in it go to its patcher component.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class PatcherContentComponent : public juce::Component {
public:
    explicit PatcherContentComponent(PatcherComponent &owner);

    /** "locked_bgcolor" in a locked view, else "editing_bgcolor" (white when unset). */
    void paint(juce::Graphics &g) override;
    /** The layers fill it. */
    void resized() override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;

    /** The colour the background is filled with now. */
    juce::Colour getBackgroundColour() const;

private:
    PatcherComponent &owner;
};
