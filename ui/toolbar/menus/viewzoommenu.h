// The toolbar's zoom menu ("viewzoommenu"): the active patcher view's zoom
// factor among the view's zoom steps, and a choice sets it. Its start-up
// step also registers the export-target menu.
#pragma once

#include "ui/toolbar/toolbar_menu_component.h"

class ToolbarViewZoomMenuComponent;

typedef struct _viewzoommenu {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarViewZoomMenuComponent *component;
    t_object *view;
    double zoom;
} t_viewzoommenu;

class ToolbarViewZoomMenuComponent : public ToolbarMenuComponent {
public:
    ToolbarViewZoomMenuComponent(PatcherToolbarItemComponent *item, t_viewzoommenu *object, t_jcontrol *control);

    /** Shows z as a percentage, ticking the step that equals it exactly. */
    void setZoomFactor(double z);
    void itemSelected() override;
};

extern "C" {

ZOV_API void viewzoommenu_initclass(void);

}
