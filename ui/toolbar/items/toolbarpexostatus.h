// The toolbar's export status ("toolbarpexostatus"): the export compiler
// patcher's status icon (turning while it compiles) and its description.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"
#include "zov/clock.h"
#include "zov/qelem.h"

class ToolbarPexoStatusComponent;

typedef struct _toolbarpexostatus {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarPexoStatusComponent *component;
    t_object *pexoPatcher;
    t_qelem *qelem;
    t_clock *clock;
    int spin;
    t_object *view; // the view attached to at creation
} t_toolbarpexostatus;

class ToolbarPexoStatusComponent : public ToolbarControlComponent {
public:
    ToolbarPexoStatusComponent(PatcherToolbarItemComponent *item, t_object *object, t_jcontrol *control);

    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    /** The icon's box for the status: 12 pixels while compiling, else 15. */
    static juce::Rectangle<float> iconBox(long status, int height);

    double angle = 0.0;

private:
    juce::Drawable *workingIcon = nullptr; // the drawing cache's
    juce::Drawable *warningIcon = nullptr;
    juce::Drawable *errorIcon = nullptr;
};

extern "C" {

ZOV_API void toolbarpexostatus_initclass(void);

}
