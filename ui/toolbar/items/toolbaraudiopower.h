// The toolbar's audio power button ("toolbaraudiopower"): lit while audio
// runs for the patcher, a click switching it through the mixer's owner.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"

class ToolbarAudioPowerComponent;

typedef struct _toolbaraudiopower {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarAudioPowerComponent *component;
    t_object *mixerOwner;
} t_toolbaraudiopower;

class ToolbarAudioPowerComponent : public ToolbarControlComponent {
public:
    ToolbarAudioPowerComponent(PatcherToolbarItemComponent *item, t_toolbaraudiopower *object, t_jcontrol *control);

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &) override {}
    void mouseDrag(const juce::MouseEvent &) override {}
    void mouseUp(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;

    /** Audio of this patcher alone: its top patcher isolates audio or the
        mixer serves it exclusively. */
    bool isLocal() const;
    /** The icon's colour: lit while started, else off, or disabled. */
    juce::Colour foreground() const;

private:
    t_toolbaraudiopower *owner;
    juce::Drawable *icon = nullptr; // the drawing cache's
};

// The mixer owner, found on first use and watched.
t_object *toolbaraudiopower_mixerowner(t_toolbaraudiopower *x);

extern "C" {

ZOV_API void toolbaraudiopower_initclass(void);

}
