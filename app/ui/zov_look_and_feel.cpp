#include "app/ui/zov_look_and_feel.h"

#include "graphics/draw/font_resolve.h"

#include "app/toolkit/caret_component.h"

ZovLookAndFeel::ZovLookAndFeel()
{
    setMenuColours();
}

void ZovLookAndFeel::setMenuColours()
{
    setColour(juce::PopupMenu::headerTextColourId, juce::Colour::fromRGBA(128, 128, 128, 255));
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour::fromRGBA(0, 0, 0, 0));
    // (198, 198, 198) at alpha 0.95.
    setColour(popupMenuFillColourId, juce::Colour(0xf2c6c6c6u));
}

juce::CaretComponent *ZovLookAndFeel::createCaretComponent(juce::Component *keyFocusOwner)
{
    return new ZovCaretComponent(keyFocusOwner);
}

juce::Typeface::Ptr ZovLookAndFeel::getTypefaceForFont(const juce::Font &font)
{
    return zov_draw::typeface_for_font(font);
}
