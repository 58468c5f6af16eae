// A link-looking button that only tells its listeners: its text is always
// underlined and a click opens nothing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UnderlinedButton : public juce::HyperlinkButton {
public:
    explicit UnderlinedButton(const juce::String &text);

    /** The font is kept underlined whatever style it is given with. */
    void setFont(const juce::Font &font, bool resizeToMatchComponentHeight,
                 juce::Justification justification = juce::Justification::horizontallyCentred);

protected:
    void clicked() override {}
};
