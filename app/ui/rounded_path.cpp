/*
 * Walks the corners clockwise from the top-left, adding either a quarter arc or a plain point at
 * each, and leaves the straight edges to the path's own joins.
 */
#include "app/ui/rounded_path.h"

void createRoundedPath(juce::Path &path, float x, float y, float w, float h, float r, bool curveTopLeft,
                       bool curveTopRight, bool curveBottomLeft, bool curveBottomRight)
{
    using juce::MathConstants;
    const float pi = MathConstants<float>::pi;
    // Arc angles run clockwise from twelve o'clock, so -pi / 2 to 0 sweeps from the left edge to
    // the top; the first corner alone starts a sub-path.
    if (curveTopLeft)
        path.addCentredArc(x + r, y + r, r, r, 0, -pi / 2, 0, true);
    else
        path.startNewSubPath(x, y);
    if (curveTopRight)
        path.addCentredArc(x + w - r, y + r, r, r, 0, 0, pi / 2, false);
    else
        path.lineTo(x + w, y);
    if (curveBottomRight)
        path.addCentredArc(x + w - r, y + h - r, r, r, 0, pi / 2, pi, false);
    else
        path.lineTo(x + w, y + h);
    if (curveBottomLeft)
        path.addCentredArc(x + r, y + h - r, r, r, 0, pi, pi * 1.5f, false);
    else
        path.lineTo(x, y + h);
    path.closeSubPath();
}
