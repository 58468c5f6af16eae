// The box's circle menu: the button at the box's left edge that opens it
// and the logo that button shows.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;

class PostCircularMenu {
public:
    /** Over the strip along the box's left edge that opens the menu. */
    static bool isPointOverButton(BoxComponent *box, const juce::MouseEvent &e);
    /** The same for a canvas point against the box's target bounds. */
    static bool isCanvasPointOverButton(juce::Rectangle<double> target, juce::Point<double> canvas);
    /** A filled circle with a triangle pointing right, darker when pressed or hovered. */
    static void paintLogoCircle(juce::Graphics &g, int position, int size, bool pressed, bool hovered);
};
