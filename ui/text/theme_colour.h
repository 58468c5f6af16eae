// Theme colours for the code editor: a colour the theme lacks is transparent black.
#pragma once

#include <juce_graphics/juce_graphics.h>

juce::Colour jed_theme_colour(const char *id);
