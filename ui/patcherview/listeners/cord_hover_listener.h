#pragma once

#include "ui/patcherview/component/patcher_component_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatchlineComponent;

/** Marks the cord under the pointer of an unlocked view as hovered: its
    highlight, badges, and the resize cursor over a draggable segment. */
class PatchlinePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
public:
    explicit PatchlinePatcherComponentListener(PatcherComponent *owner) noexcept : owner(owner) {}

    void mouseEnterLine(PatcherComponent *, juce::Component *) override;
    void mouseExitLine(PatcherComponent *, juce::Component *) override;
    void freeingLine(PatcherComponent *, juce::Component *going) override;
    void mouseEnterOutletArea(PatcherComponent *, BoxComponent *, int) override { handleMouseExitLine(); }
    void mouseEnterInletArea(PatcherComponent *, BoxComponent *, int) override { handleMouseExitLine(); }
    void mouseEnterBox(PatcherComponent *, BoxComponent *) override { handleMouseExitLine(); }
    void timerCallback() override { stopTimer(); }
    void handleMouseExitLine();
    PatchlineComponent *getHovered() const;

    PatcherComponent *owner;

private:
    juce::Component::SafePointer<juce::Component> hovered;
};
