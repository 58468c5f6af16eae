/*
 * Joins a toolbar control to the menu code, which does the drawing and the popping up, and
 * supplies it with colours and the toolbar's placement.
 */
#include "ui/toolbar/toolbar_menu_component.h"

#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"

ToolbarMenuComponent::ToolbarMenuComponent(PatcherToolbarItemComponent *item, t_object *object, t_jcontrol *control)
    : ToolbarControlComponent(item, object, control)
{
    host = this;
    target = object;
}

void ToolbarMenuComponent::paint(juce::Graphics &g)
{
    juce::Colour on, off;
    getEnabledColors(on, off);
    // The menu text has no engaged state, so the "on" colour is dropped.
    paintMenu(g, off);
}

void ToolbarMenuComponent::mouseDown(const juce::MouseEvent &e)
{
    // Comes before the enablement test, so a click on a disabled control also ends the hover.
    mouseExit(e); // hides the caption
    if (!isEnabled())
        return;
    const auto *toolbar = item ? item->getToolbar() : nullptr;
    const bool pinnedTop = toolbar && toolbar->getPosition() == PatcherToolbarComponent::top && toolbar->isPinned();
    mouseDownMenu(e, pinnedTop);
}
