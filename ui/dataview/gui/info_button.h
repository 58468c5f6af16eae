// The small "i" disc over a cell of a column that asks for one: it comes up
// a moment after the mouse enters the cell, and hovering it shows the
// client's help text for the cell in a bubble.
#pragma once

#include "app/ui/bubble_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DataViewComponent;

class InfoButtonComponent : public juce::Component, public juce::Timer {
public:
    InfoButtonComponent(DataViewComponent *owner, juce::Rectangle<int> screenBounds, juce::Colour circle,
                        juce::Colour letter);
    ~InfoButtonComponent() override;

    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void paint(juce::Graphics &g) override;
    void timerCallback() override;
    void showBubble();

    bool isForCell(void *s, int r, int id) const noexcept { return section == s && row == r && columnId == id; }

    DataViewComponent *owner;
    juce::Colour letterColour;
    juce::Colour circleColour;
    void *section = nullptr;
    int row = -1;
    int columnId = 0;
    std::unique_ptr<MyBubbleMessageComponent> bubble;
};
