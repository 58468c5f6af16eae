// A toolbar control that shows a text menu: the base of every entry that
// pops one up.
#pragma once

#include "ui/toolbar/basic_menu.h"
#include "ui/toolbar/toolbar_control_component.h"

class ToolbarMenuComponent : public ToolbarControlComponent, public BasicMenu {
public:
    ToolbarMenuComponent(PatcherToolbarItemComponent *item, t_object *object, t_jcontrol *control);

    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
};
