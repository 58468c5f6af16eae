// A screen over a whole patcher view in one colour: it greys the view
// while its interface is disabled or the host device is frozen.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponentDisableScreen : public juce::Component {
public:
    explicit PatcherComponentDisableScreen(juce::Colour c) : colour(c) { setInterceptsMouseClicks(true, false); }
    void setColour(juce::Colour c)
    {
        colour = c;
        repaint();
    }
    juce::Colour getColour() const noexcept { return colour; }
    void paint(juce::Graphics &g) override { g.fillAll(colour); }

private:
    juce::Colour colour;
};
