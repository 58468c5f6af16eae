// The drawing interface's entry points that take or give JUCE objects; the
// application's components use them, external objects never see them.
#pragma once

#include "zov/jgraphics.h"

#include <juce_graphics/juce_graphics.h>

/** A context over a paint method's graphics (borrowed); `transform` becomes
    its base transform, `width` and `height` size its groups. */
t_jgraphics *jgraphics_create_internal(juce::Graphics &graphics, const juce::AffineTransform &transform,
                                       double width, double height);

/** The JUCE path of a path object (the object itself). */
juce::Path *jgraphics_juce_path_from_path(t_jpath *path);

/** The JUCE colour of an rgba record by the interface's rounding. */
juce::Colour juce_color_from_jrgba(const t_jrgba *c);
/** A JUCE colour back as rgba, each byte / 255. */
void jrgba_from_juce_color(juce::Colour colour, t_jrgba *c);

/** A theme colour as JUCE colours, its colour bytes truncated: `c1` its
    colour, `c2` its off colour when it has one; nothing for an unknown name. */
void jcolor_getjucecolors(t_symbol *name, juce::Colour &c1, juce::Colour &c2);
