/*
 * Forwards hover to the toolbar entry, keeps the value in range and picks the two foreground
 * colours. A control without an entry ignores hover and counts as being in an inactive window.
 */
#include "ui/toolbar/toolbar_control_component.h"

#include "app/ui/theme_colour.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "zov/symbol.h"

#include <algorithm>

void ToolbarControlComponent::mouseEnter(const juce::MouseEvent &e)
{
    if (item)
        item->mouseEnter(e);
}

void ToolbarControlComponent::mouseExit(const juce::MouseEvent &e)
{
    if (item)
        item->mouseExit(e);
}

void ToolbarControlComponent::setValue(int v)
{
    // Clamping comes before the comparison, so 200 sent to a control already at 127 causes no
    // repaint.
    v = std::clamp(v, 0, 127);
    if (v == value)
        return;
    value = v;
    repaint();
}

bool ToolbarControlComponent::isToolbarWindowActive() const
{
    const auto *toolbar = item ? item->getToolbar() : nullptr;
    return toolbar && toolbar->isWindowActive();
}

void ToolbarControlComponent::getEnabledColors(juce::Colour &on, juce::Colour &off) const
{
    if (isToolbarWindowActive() && isEnabled()) {
        jcolor_getjucecolor(gensym("toolbar_enabled_on"), on);
        jcolor_getjucecolor(gensym("toolbar_enabled_off"), off);
        return;
    }
    // Both colours get the same entry, so an engaged state cannot be told apart here.
    jcolor_getjucecolor(gensym("toolbar_disabled_inactive"), on);
    jcolor_getjucecolor(gensym("toolbar_disabled_inactive"), off);
}
