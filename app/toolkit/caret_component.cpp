/*
 * Places the caret's component around a character's left edge and paints the bar inside it.
 */
#include "app/toolkit/caret_component.h"

#include <algorithm>

ZovCaretComponent::ZovCaretComponent(juce::Component *keyFocusOwner) : juce::CaretComponent(keyFocusOwner) {}

void ZovCaretComponent::setCaretPosition(const juce::Rectangle<int> &characterArea)
{
    // The base restarts the blink timer and decides the visibility.
    juce::CaretComponent::setCaretPosition(characterArea);
    // For a character at 10, 20 with height 16 the bounds are 8, 18, 5, 20; paint() takes two off
    // each side, leaving a bar 1 wide and 16 high.
    setBounds(characterArea.getX() - 2, characterArea.getY() - 2, 5, std::max(0, characterArea.getHeight() + 4));
}

void ZovCaretComponent::paint(juce::Graphics &g)
{
    g.setColour(findColour(juce::CaretComponent::caretColourId));
    g.fillRect(getLocalBounds().reduced(2));
}
