// Rectangles with chosen corners rounded.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Appends a closed rectangle, clockwise from the top-left, whose flagged
    corners are quarter arcs of radius cornerSize. */
void createRoundedPath(juce::Path &path, float x, float y, float w, float h, float cornerSize, bool curveTopLeft,
                       bool curveTopRight, bool curveBottomLeft, bool curveBottomRight);
