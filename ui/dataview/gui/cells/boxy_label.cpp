#include "ui/dataview/gui/cells/boxy_label.h"

#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <algorithm>

double boxylabel_increment(const juce::String &text, const juce::Font &font, int borders, float mouseX)
{
    const int point = text.lastIndexOfChar('.');
    if (point < 0)
        return 0.01;
    float x0 = (float)borders;
    if (mouseX < x0)
        return 1.0;
    for (int i = 0; i < text.length(); ++i) {
        const float w = font.getStringWidthFloat(juce::String::charToString(text[i]));
        if (mouseX >= x0 && mouseX < x0 + w) {
            const int d = i - point;
            if (d < 0)
                return 1.0;
            if (d == 0)
                return 0.1;
            return 1.0 / (10.0 * d);
        }
        x0 += w;
    }
    return 0.01;
}

juce::String DisallowedCharactersInputFilter::filterNewText(juce::TextEditor &, const juce::String &newInput)
{
    if (disallowed.isEmpty())
        return newInput;
    return newInput.removeCharacters(disallowed);
}

juce::Font BoxyTextButton::BoxyTextButtonLookAndFeel::getTextButtonFont(juce::TextButton &, int buttonHeight)
{
    const float h = std::min(0.6f * (float)buttonHeight, 15.0f);
    return juce::Font(juce::String::fromUTF8(systemfontsym()->s_name), h, juce::Font::bold);
}

BoxyTextButton::BoxyTextButton(const juce::String &caption, const juce::String &tooltip)
    : juce::TextButton(caption, tooltip)
{
    setLookAndFeel(&feel);
}

BoxyTextButton::~BoxyTextButton()
{
    setLookAndFeel(nullptr);
}
