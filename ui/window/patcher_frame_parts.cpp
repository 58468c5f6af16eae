#include "ui/window/patcher_frame_parts.h"

PatcherFrameBarContainerComponent::PatcherFrameBarContainerComponent(std::unique_ptr<juce::Component> b, Edge e,
                                                                     Neighbour above, Neighbour left,
                                                                     Neighbour below, Neighbour right)
    : edge(e), neighbours{above, left, below, right}
{
    setWantsKeyboardFocus(false);
    setBar(std::move(b));
}

void PatcherFrameBarContainerComponent::setBar(std::unique_ptr<juce::Component> newBar)
{
    if (bar)
        removeChildComponent(bar.get());
    bar = std::move(newBar);
    // Held but kept out of view until bars slide.
    if (bar)
        addChildComponent(*bar);
}
