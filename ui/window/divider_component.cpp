/*
 * Turns horizontal drags of a thin bar into width requests for another component. mouseDown
 * records the target's bounds, and each drag works out a width from those and the whole distance
 * since the press, so a press must come before dragBy. The listener receives the width, as nothing
 * here resizes the target itself.
 */
#include "ui/window/divider_component.h"

#include "app/ui/theme_colour.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/jwind.h"

#include <algorithm>

DividerComponent::DividerComponent(juce::Component *t, DividerComponentListener *l, int k, int minimumWidth)
    : target(t), listener(l), kind(k), minimum(minimumWidth)
{
}

void DividerComponent::mouseEnter(const juce::MouseEvent &)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void DividerComponent::mouseExit(const juce::MouseEvent &)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void DividerComponent::mouseDown(const juce::MouseEvent &)
{
    if (listener)
        listener->dividerBarDragStart(target);
    // Read after the listener's drag start, so changes it makes to the target there are included.
    if (target)
        start = target->getBounds();
}

int divider_width(int kind, int startWidth, int dx, int minimum, int parentWidth, int dividerWidth)
{
    // With a start width of 200, a dx of 30 gives 230 or 170 by kind. An unknown kind gives 0,
    // which the minimum then raises.
    int width = kind == DividerComponent::widensRight ? startWidth + dx
                : kind == DividerComponent::widensLeft ? startWidth - dx
                                                       : 0;
    width = std::max(width, minimum);
    // The parent's room wins over the minimum: minimum 200, parent 150 and divider 5 give 145.
    width = std::min(width, parentWidth - dividerWidth);
    // A parent narrower than the divider leaves no room at all, not less.
    return std::max(width, 0);
}

void DividerComponent::dragBy(int dx)
{
    if (!target || !listener)
        return;
    // Without a parent the room counts as 0, so the requested width is 0.
    const int parentWidth = getParentComponent() ? getParentComponent()->getWidth() : 0;
    listener->dividerBarDragged(target, divider_width(kind, start.getWidth(), dx, minimum, parentWidth, getWidth()),
                                target->getHeight());
}

void DividerComponent::mouseDrag(const juce::MouseEvent &e)
{
    dragBy(e.getDistanceFromDragStartX());
}

void DividerComponent::mouseUp(const juce::MouseEvent &)
{
    if (listener)
        listener->dividerBarDragStop(target, start);
}

void DividerComponent::paint(juce::Graphics &g)
{
    auto *window = findParentComponentOfClass<juce::TopLevelWindow>();
    // A floating window is drawn as active even when another window has the focus.
    const bool active = window && (window->isActiveWindow() || jwind_isactivenonfloatingwindow(window) ||
                                   jwind_isfloating(window));
    g.fillAll(theme_colour(active ? "toolbar_divider_active" : "toolbar_divider_inactive"));
}
