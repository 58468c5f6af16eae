/*
 * Turns theme colours and translated texts into JUCE values; theme_colour presets transparent
 * black and relies on jcolor_getjucecolor not touching it when the lookup fails.
 */
#include "app/ui/theme_colour.h"

#include "zov/jcolor.h"
#include "zov/utils.h"

void jcolor_getjucecolor(t_symbol *name, juce::Colour &colour)
{
    t_jrgba on{}, off{};
    if (!name || jcolor_getcolor(name, &on, &off) != 0)
        return;
    // The casts drop fractions, so 0.5 becomes 127; alpha stays a 0..1 float.
    colour = juce::Colour(static_cast<juce::uint8>(on.red * 255), static_cast<juce::uint8>(on.green * 255),
                          static_cast<juce::uint8>(on.blue * 255), static_cast<float>(on.alpha));
}

juce::Colour theme_colour(const char *name)
{
    juce::Colour c = juce::Colours::transparentBlack;
    jcolor_getjucecolor(gensym(name), c);
    return c;
}

juce::String String_tr(const char *text)
{
    return juce::String::fromUTF8(str_tr(text ? text : ""));
}
