// Theme colours and interface texts as toolkit values.
#pragma once

#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The current theme's colour of that name (red, green and blue from 0..1
    to 0..255, and its alpha); the colour is left as it was for a name the
    theme does not define. */
void jcolor_getjucecolor(t_symbol *name, juce::Colour &colour);

/** A theme colour looked up afresh, transparent for an unknown name. */
juce::Colour theme_colour(const char *name);

/** The interface text's translation, or the text itself. */
juce::String String_tr(const char *text);
