// The component a patcher view's viewport scrolls: it paints the patcher's
// background (and, unlocked, the device area and the grid) and holds the
// layers of boxes, cords and tools. Keys, mouse events and tooltip requests
// in it go to its patcher component; the rubber band and the drop frame are
// drawn over the layers.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/mouse/juce_TooltipClientHooks.h>

class PatcherComponent;

class PatcherContentComponent : public juce::Component, public juce::TooltipClient, public juce::TooltipClientHooks {
public:
    explicit PatcherContentComponent(PatcherComponent &owner);
    ~PatcherContentComponent() override;

    void paint(juce::Graphics &g) override;
    /** The layers fill it. */
    void resized() override;
    /** The rubber band, then the frame of a drag over the view. */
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
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    juce::String getTooltip() override;
    int getDelayBeforeTipAppears() override;
    void updateTooltipBounds(const juce::String &text, juce::Point<int> position, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;

    /** The colour the background is filled with now (locked or editing). */
    juce::Colour getBackgroundColour() const;
    /** The locked background of a view without a holder, as its box's background mode gives it. */
    juce::Colour getEmbeddedBackgroundColour() const;
    /** The device rectangle in content pixels, or empty when the view shows none. */
    juce::Rectangle<int> getDeviceArea() const;
    /** The grid over the local bounds: lines with the view's "grid" on, else dots inside the clip. */
    void paintGridDirect(juce::Graphics &g);

private:
    bool forcesOpaqueFill() const;
    PatcherComponent &owner;
};

/** Moves the focus along the boxes' "nextfocus" and "prevfocus" in a locked view. */
class PatcherKeyboardFocusTraverser : public juce::KeyboardFocusTraverser {
public:
    explicit PatcherKeyboardFocusTraverser(PatcherComponent &owner) : owner(owner) {}
    juce::Component *getNextComponent(juce::Component *current) override;
    juce::Component *getPreviousComponent(juce::Component *current) override;

private:
    juce::Component *follow(juce::Component *current, const char *attribute) const;
    PatcherComponent &owner;
};
