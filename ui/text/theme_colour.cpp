/*
 * Resolves a theme colour by name and converts it to a JUCE colour.
 */
#include "ui/text/theme_colour.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"

juce::Colour jed_theme_colour(const char *id)
{
    t_jrgba c{0, 0, 0, 0};
    jcolor_getcolor(gensym(id), &c, nullptr);
    return juce_color_from_jrgba(&c);
}
