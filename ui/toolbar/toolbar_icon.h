// Drawing a toolbar item's icon: black becomes the foreground and white the
// toolbar's background, drawn centred in the entry's icon square.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

void toolbar_paint_icon(juce::Graphics &g, const juce::Drawable *icon, juce::Colour foreground, bool windowActive,
                        juce::Rectangle<float> area);
