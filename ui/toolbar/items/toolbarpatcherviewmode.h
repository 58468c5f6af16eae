// The toolbar's view-mode menu ("toolbarpatcherviewmode"): the view's
// layouts and its patching and presentation modes; without layouts a click
// switches presentation.
#pragma once

#include "ui/toolbar/toolbar_menu_component.h"

#include <vector>

class ToolbarPatcherviewModeMenuComponent;

typedef struct _toolbarpatcherviewmode {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarPatcherviewModeMenuComponent *component;
    t_object *view;
} t_toolbarpatcherviewmode;

class ToolbarPatcherviewModeMenuComponent : public ToolbarMenuComponent {
public:
    ToolbarPatcherviewModeMenuComponent(PatcherToolbarItemComponent *item, t_toolbarpatcherviewmode *object,
                                        t_jcontrol *control);

    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void itemSelected() override;

    /** The entries for these layouts, the current one (or the mode) selected. */
    void buildMenu(const std::vector<t_symbol *> &names);

private:
    t_toolbarpatcherviewmode *owner;
    juce::Drawable *layoutIcon = nullptr;       // the drawing cache's
    juce::Drawable *presentationIcon = nullptr; // the drawing cache's
    std::vector<t_symbol *> layouts;
    int layoutCount = 0;
};

extern "C" {

ZOV_API void toolbarpatcherviewmode_initclass(void);

}
