/*
 * Holds the mapping reference = canvas * zoom + offset and pushes each change down the component
 * tree. With zoom 2 and offset 10, canvas 50 maps to 110, and back to (110 - 10) / 2 = 50. The
 * zoom must not be zero, as the way back divides by it.
 */
#include "ui/toolbar/zoom_controller.h"
#include "ui/toolbar/zoomable_component.h"

void ZoomController::ZoomTo(double z)
{
    // All three values are set before the walk, since the components read them while placing
    // themselves.
    zoom = z;
    transform = juce::AffineTransform::scale(static_cast<float>(z));
    inverse = transform.inverted();
    updateBoundsRecursivelyOnAllChildren(root);
}

void ZoomController::setWorldOffset(juce::Point<int> offset, bool update)
{
    if (offset == worldOffset)
        return;
    worldOffset = offset;
    // Without update the components keep their old places until the next placement.
    if (update)
        updateBoundsRecursivelyOnAllChildren(root);
}

void ZoomController::updateBoundsRecursivelyOnAllChildren(juce::Component *component)
{
    if (!component)
        return;
    if (auto *z = ZoomableComponent::fromComponent(component))
        z->updateComponentBounds();
    for (int i = component->getNumChildComponents(); --i >= 0;)
        updateBoundsRecursivelyOnAllChildren(component->getChildComponent(i));
}

// In doubles: the float transform would lose whole pixels far from the origin.
juce::Point<double> ZoomController::canvasToReference(juce::Point<double> p) const noexcept
{
    return {p.x * zoom + worldOffset.x, p.y * zoom + worldOffset.y};
}

juce::Point<double> ZoomController::referenceToCanvas(juce::Point<double> p) const noexcept
{
    return {(p.x - worldOffset.x) / zoom, (p.y - worldOffset.y) / zoom};
}
