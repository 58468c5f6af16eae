// The base of every control entry's component: the value in MIDI range, the
// colours by the window's activity and enablement, hover passed to the entry
// so that its caption shows anywhere over the control.
#pragma once

#include "app/interface/jtoolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherToolbarItemComponent;

class ToolbarControlComponent : public juce::Component {
public:
    ToolbarControlComponent(PatcherToolbarItemComponent *item, t_object *object, t_jcontrol *control)
        : item(item), object(object), control(control)
    {
    }
    ~ToolbarControlComponent() override = default;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void enablementChanged() override { repaint(); }
    /** Stores v clamped to 0..127, repainting when it changed. */
    virtual void setValue(int v);

    /** "On" marks an engaged state, "off" is the ordinary foreground; both
        become the disabled colour in an inactive window or while disabled. */
    void getEnabledColors(juce::Colour &on, juce::Colour &off) const;

    int getValue() const noexcept { return value; }
    PatcherToolbarItemComponent *getItem() const noexcept { return item; }
    t_object *getObject() const noexcept { return object; }
    t_jcontrol *getControl() const noexcept { return control; }

protected:
    /** Whether the entry's toolbar sits in the active window. */
    bool isToolbarWindowActive() const;

    PatcherToolbarItemComponent *item;
    t_object *object;
    t_jcontrol *control;
    int value = 0;
};
