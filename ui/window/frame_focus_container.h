// The one child of a patcher frame that holds its toolbars, bars and patcher
// area: it remembers which of them had the keyboard focus and hands it back
// when the window is focused again, and wakes the patcher view when the
// focus comes inside.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherFrameComponent;

class PatcherFrameComponentFocusContainer : public juce::Component, public juce::FocusChangeListener {
public:
    explicit PatcherFrameComponentFocusContainer(PatcherFrameComponent &frame);
    ~PatcherFrameComponentFocusContainer() override;

    /** Back to the remembered descendant, else to the patcher's canvas. */
    void focusGained(FocusChangeType type) override;
    /** Focus inside makes an inactive view active. */
    void focusOfChildComponentChanged(FocusChangeType type) override;
    /** Remembers a focused descendant; in host mode focus elsewhere forgets it. */
    void globalFocusChanged(juce::Component *focused) override;

    juce::Component *getLastFocused() const noexcept { return lastFocused.getComponent(); }

private:
    PatcherFrameComponent &frame;
    juce::Component::SafePointer<juce::Component> lastFocused;
};
