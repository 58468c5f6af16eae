// The text caret of the application's text components.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A one-pixel bar as tall as the character it stands before, in a component
    two pixels larger on every side. */
class ZovCaretComponent : public juce::CaretComponent {
public:
    explicit ZovCaretComponent(juce::Component *keyFocusOwner);

    /** Places the component around the bar at the character's left edge. */
    void setCaretPosition(const juce::Rectangle<int> &characterArea) override;
    /** Fills the bar in the caret colour. */
    void paint(juce::Graphics &g) override;
};
