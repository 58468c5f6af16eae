// The toolbar's global transport ("toolbartransport"): a ring of the bar's
// beats with the current one lit; a click starts or pauses the transport,
// an option-drag changes its tempo.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"
#include "zov/clock.h"
#include "zov/itm.h"
#include "zov/qelem.h"

class ToolbarTransportComponent;

typedef struct _toolbartransport {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarTransportComponent *component;
    t_itm *transport;
    t_clock *clock;
    t_qelem *qelem;
    long dragging;
    char caption[64];
} t_toolbartransport;

class ToolbarTransportComponent : public ToolbarControlComponent {
public:
    using ToolbarControlComponent::ToolbarControlComponent;
    ~ToolbarTransportComponent() override = default;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    /** The tempo a drag to y gives: half a tempo unit per pixel up, after a
        dead zone of 5, within 1 to 500. */
    static double dragTempo(double startTempo, int startY, int y);

private:
    int dragStartY = 0;
    double dragStartTempo = 0;
};

// Milliseconds of one beat at the transport's tempo, never under 1.
long toolbartransport_beatms(t_itm *transport);

extern "C" {

ZOV_API void toolbartransport_initclass(void);

}
