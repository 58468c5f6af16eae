// What the box text field's editor takes from the box: colours as bytes,
// the font scale, the justification, which object answers a message, and
// whether text is coloured by its syntax.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Each channel clamped to 0..1, then x 255 truncated to a byte. */
juce::Colour textfield_colour_from_rgba(const t_jrgba &c) noexcept;
/** The drawing layer's global font scale; 1 where it has none. */
double textfield_font_scale();
/** The field's justification bits as the toolkit's: right (2), else centred (4), else left; bottom (16), else
    centred (32), else top. */
juce::Justification textfield_justification(long bits) noexcept;
/** The box itself when it answers the message, else its object; null when neither does. */
t_object *textfield_answerer(t_object *box, t_symbol *message);
/** The "syntaxcoloring" preference is on (on where it is not defined). */
bool textfield_syntax_colouring();
