// The toolbar's message debugger ("toolbardebug"): the trace icon, lit
// while debugging and breathing in illustration mode, with a menu to
// switch the modes or step through a stopped trace.
#pragma once

#include "ui/toolbar/toolbar_menu_component.h"

class ToolbarDebugMenuComponent;

typedef struct _toolbardebug {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarDebugMenuComponent *component;
    t_object *view;
    t_object *patcher;
} t_toolbardebug;

// The opacities of one breath in illustration mode, a step each 200 ms.
extern const float s_toolbardebug_illuscycle[16];

class ToolbarDebugMenuComponent : public ToolbarMenuComponent, public juce::Timer {
public:
    ToolbarDebugMenuComponent(PatcherToolbarItemComponent *item, t_toolbardebug *object, t_jcontrol *control);
    ~ToolbarDebugMenuComponent() override;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void itemSelected() override;
    void timerCallback() override;

    /** The entries for the patcher's tracing state. */
    void buildMenu(long tracing);
    /** Follows the patcher's tracing: breathing only in illustration mode. */
    void tracingChanged(long tracing);

    float getAlpha() const noexcept { return alpha; }
    int getMode() const noexcept { return mode; }

private:
    long tracing() const;

    t_toolbardebug *owner;
    juce::Drawable *traceIcon = nullptr; // the drawing cache's
    float alpha = 1.0f;
    int cycleIndex = 0;
    int mode = 0;
};

extern "C" {

ZOV_API void toolbardebug_initclass(void);

}
