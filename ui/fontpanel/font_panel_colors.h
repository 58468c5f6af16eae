// The font panel's colours, read from the theme, and the look-and-feel of
// its size field and slider. One provider, made on first use and deleted
// with the toolkit, after the panel that uses its look-and-feel.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FontPanelColorProvider : private juce::DeletedAtShutdown {
public:
    ~FontPanelColorProvider() override;
    static FontPanelColorProvider &get();
    // Reads the four theme colours again.
    void initColors();

    juce::LookAndFeel_V4 &lookAndFeel() { return look; }
    juce::Colour background, labelBackground, text, selection;

private:
    FontPanelColorProvider();
    juce::LookAndFeel_V4 look;
};
