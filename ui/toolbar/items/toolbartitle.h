// The toolbar's title ("toolbartitle"): the active view's title, its last
// word light and what comes before it bold.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"

class ToolbarTitleComponent;

typedef struct _toolbartitle {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarTitleComponent *component;
    t_object *patcher;
} t_toolbartitle;

class ToolbarTitleComponent : public ToolbarControlComponent {
public:
    using ToolbarControlComponent::ToolbarControlComponent;
    void paint(juce::Graphics &g) override;

    /** The system font's face of the style ("Bold", "Light") at 16 points. */
    static juce::Font face(const char *style);
    /** The bold part of a title: through its last space, or all of it. */
    static juce::String head(const juce::String &title);
};

extern "C" {

ZOV_API void toolbartitle_initclass(void);

}
