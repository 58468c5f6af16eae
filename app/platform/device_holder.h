// A device's editor shown over a native window of the host program: a
// borderless child window of the host's X window that follows the device
// component's own moves and resizes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DovaDeviceCompHolder : public juce::Component, public juce::ComponentListener {
public:
    DovaDeviceCompHolder(juce::Component &device, unsigned long hostWindow);
    ~DovaDeviceCompHolder() override;

    void componentMovedOrResized(juce::Component &child, bool moved, bool resized) override;
    void componentVisibilityChanged(juce::Component &child) override;

    /** While set nothing here brings the holder forward with focus. */
    void setInhibitBecomeFirstResponder(bool inhibit) { inhibitBecomeFirstResponder = inhibit; }

    int offsetX = 0, offsetY = 0, width = 0, height = 0;
    bool repositioning = false;
    bool inhibitBecomeFirstResponder = false;

private:
    void reposition();

    juce::Component &device;
    unsigned long hostWindow;
};

/** Shows the device component as a child window of the host window; the
    holder deletes itself when the component is hidden. */
void AddAsChildWindow(juce::Component *device, unsigned long hostWindow);

/** Gives the keyboard focus to the top-level window of the host window the
    component's window is a child of. */
void MakeParentKeyWindow(juce::Component *component);
