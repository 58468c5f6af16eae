// The component a patcher view's viewport scrolls: it paints the patcher's
// background and holds the layers of boxes, cords and tools. Keys and the
// mouse events in it go to its patcher component; the rubber band is drawn
// over the layers.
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
    /** The rubber band: a white outline filled with the selection colour. */
    void paintOverChildren(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseMagnify(const juce::MouseEvent &e, float scale) override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;

    /** The colour the background is filled with now. */
    juce::Colour getBackgroundColour() const;

private:
    PatcherComponent &owner;
};
