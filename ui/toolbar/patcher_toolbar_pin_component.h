// The pin of a toolbar with entries: a small triangle on the edge that faces
// the patcher, shown while the mouse is over the toolbar in the editors'
// toolbar mode; a click pins or unpins the toolbar (with option, all four).
#pragma once

#include "ui/toolbar/toolbar_caption_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherToolbarComponent;

class PatcherToolbarPinComponent : public juce::Component, public ToolbarCaptionContainer {
public:
    explicit PatcherToolbarPinComponent(PatcherToolbarComponent &toolbar);
    ~PatcherToolbarPinComponent() override;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

private:
    bool active() const;

    PatcherToolbarComponent &toolbar;
};
