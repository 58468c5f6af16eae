/*
 * Gives a link button with an empty URL a font that its own setFont keeps underlined.
 */
#include "ui/widgets/underlined_button.h"

UnderlinedButton::UnderlinedButton(const juce::String &text) : juce::HyperlinkButton(text, juce::URL())
{
    setFont(juce::Font(14.0f), false);
}

void UnderlinedButton::setFont(const juce::Font &font, bool resizeToMatchComponentHeight,
                               juce::Justification justification)
{
    // Adding the flag keeps other styles: a bold font stays bold.
    juce::HyperlinkButton::setFont(font.withStyle(font.getStyleFlags() | juce::Font::underlined),
                                   resizeToMatchComponentHeight, justification);
}
