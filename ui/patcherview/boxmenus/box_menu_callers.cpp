// Where the box menus open: the circle menu at the box's left edge, the
// inlet menu above the box.
#include "ui/patcherview/boxmenus/post_circular_menu.h"

#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"

void PatcherComponent::showCircleMenuFor(BoxComponent *b)
{
    if (!b)
        return;
    const juce::Rectangle<double> r = b->getTargetBoundsCanvasRelative();
    int x = 0, y = 0;
    canvasToScreen(r.getX(), r.getCentreY(), x, y);
    PostCircularMenu::show(b->box, patcherView, {static_cast<double>(x), static_cast<double>(y)});
    freeInspectorButtonIfSafe();
    // Hover states under the pointer were frozen while the menu showed.
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    if (!source.isDragging())
        source.triggerFakeMove();
}

void BoxComponent::showInletMenu(long, long)
{
    PostCircularMenu::showInletMenu(box, getView(), 0, 0);
}
