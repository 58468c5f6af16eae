/*
 * Places a target component against one edge of a reference component, again each time the
 * reference moves or changes size. The constructor registers as listener and positions once at
 * offset 0, and the arithmetic sits in a free function that touches no component. Both are held by
 * safe pointers, so either may be deleted first.
 */
#include "ui/window/component_positioner.h"

#include <algorithm>

ComponentPositioner::ComponentPositioner(juce::Component *ref, juce::Component *tgt, ReferenceEdge e,
                                         PositioningMode m, const juce::String &n)
    : reference(ref), target(tgt), edge(e), mode(m), name(n)
{
    if (ref)
        ref->addComponentListener(this);
    updateBounds();
}

ComponentPositioner::~ComponentPositioner()
{
    if (juce::Component *ref = reference.getComponent())
        ref->removeComponentListener(this);
}

juce::Rectangle<int> component_positioner_place(juce::Rectangle<int> r, juce::Rectangle<int> t,
                                                ComponentPositioner::ReferenceEdge edge,
                                                ComponentPositioner::PositioningMode mode, int offset)
{
    using E = ComponentPositioner::ReferenceEdge;
    const bool move = mode == ComponentPositioner::PositioningMode::move;
    switch (edge) {
    case E::left: {
        const int e = r.getX() + offset;
        // Moving keeps the size: an edge at 100 and a width of 30 give x 70.
        if (move)
            return t.withX(e - t.getWidth());
        // Resizing ends the target at the edge: with the edge at 100, x 40 gives width 60, while x
        // 120 is pulled back to 100 with width 0.
        const int x = std::min(e, t.getX());
        return t.withX(x).withWidth(e - x);
    }
    case E::right: {
        const int e = r.getRight() + offset;
        if (move)
            return t.withX(e);
        // The far side stays put: edge 100 and right side 250 give width 150, and a right side of
        // 80 gives 0.
        return {e, t.getY(), std::max(0, t.getRight() - e), t.getHeight()};
    }
    case E::top: {
        const int e = r.getY() + offset;
        if (move)
            return t.withY(e - t.getHeight());
        const int y = std::min(e, t.getY());
        return t.withY(y).withHeight(e - y);
    }
    case E::bottom: {
        const int e = r.getBottom() + offset;
        if (move)
            return t.withY(e);
        return {t.getX(), e, t.getWidth(), std::max(0, t.getBottom() - e)};
    }
    }
    return t;
}

void ComponentPositioner::updateBounds()
{
    juce::Component *ref = reference.getComponent();
    juce::Component *tgt = target.getComponent();
    if (!ref || !tgt)
        return;
    tgt->setBounds(component_positioner_place(ref->getBounds(), tgt->getBounds(), edge, mode, offset));
}
