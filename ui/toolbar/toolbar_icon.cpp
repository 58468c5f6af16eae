/*
 * Recolours a copy of the icon at each paint and draws that, leaving the given drawable unchanged;
 * a null icon draws nothing.
 */
#include "ui/toolbar/toolbar_icon.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/drawable_remapper.h"
#include "zov/symbol.h"

void toolbar_paint_icon(juce::Graphics &g, const juce::Drawable *icon, juce::Colour foreground, bool windowActive,
                        juce::Rectangle<float> area)
{
    if (!icon)
        return;
    juce::Colour background(0x00000000);
    jcolor_getjucecolor(gensym(windowActive ? "toolbar_background_active" : "toolbar_background_inactive"),
                        background);
    DrawableRemapper remapper(icon);
    remapper.setMapColor(juce::Colours::black, foreground);
    remapper.setMapColor(juce::Colours::white, background);
    // The placement keeps the proportions: a 32 by 16 icon in a 16 by 16 area is drawn 16 by 8,
    // centred vertically.
    if (auto copy = remapper.createRemappedCopy())
        copy->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
}
