// The window of a desktop overlay: painted by its owner, passing mouse
// events to it, fading in and out on a 33 ms timer that runs only while a
// fade does.
#pragma once

#include "zov/jdesktopui.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DesktopUIComponent : public juce::Component, private juce::Timer {
public:
    DesktopUIComponent(t_object *owner, int flags, juce::Rectangle<int> bounds);
    ~DesktopUIComponent() override;

    /** Shows or hides with the fade times set. */
    void setShowing(bool visible);
    void setFadeTimes(int in, int out) noexcept { fadeInTime = in; fadeOutTime = out; }
    t_jgraphics *currentGraphics() const noexcept { return graphics; }
    float currentOpacity() const noexcept { return opacity; }

    void paint(juce::Graphics &g) override;
    bool hitTest(int x, int y) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;

private:
    void timerCallback() override;
    void tell(const char *message, const juce::MouseEvent &e);

    t_object *owner;
    int flags;
    int fadeInTime = 0;
    int fadeOutTime = 0;
    t_jgraphics *graphics = nullptr;
    float opacity = 1.0f;
    float fadingIn = 0.0f;
    juce::uint32 fadeEndTime = 0;
};
