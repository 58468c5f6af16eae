// Where the parameter mapping overlay draws for a box: its inner rectangle
// (the box component's bounds less the zoomed margin), the learning
// target's grown rectangle and frame, the mapped marker and the dash of
// the candidates' outline. Whole pixels, as the overlay paints them.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mapping_overlay_geometry {

/** The bounds moved in by whole(margin x zoom) on every side, never below 0 wide or high. */
juce::Rectangle<int> inner(juce::Rectangle<int> bounds, double margin, double zoom);
/** The learning target's rectangle in the parameter list: inner grown by whole(0.5 x margin x zoom). */
juce::Rectangle<int> target(juce::Rectangle<int> inner, double margin, double zoom);
/** The 5 x 5 square of a mapped box, at the inner rectangle's top right. */
juce::Rectangle<int> marker(juce::Rectangle<int> inner);
/** The rectangle the target's frame strokes: inner grown by whole(0.25 x margin x zoom). */
juce::Rectangle<int> target_frame(juce::Rectangle<int> inner, double margin, double zoom);
/** The width of the target's frame: half of margin x zoom. */
float target_frame_thickness(double margin, double zoom);
/** The length of each dash of the candidates' outline. */
float dash_length(double zoom);

}
