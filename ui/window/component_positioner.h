// Keeps one component glued to an edge of another: moved along with it, or
// resized so that it ends there.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ComponentPositioner : public juce::ComponentListener {
public:
    enum class ReferenceEdge { left, right, top, bottom };
    enum class PositioningMode { resize, move };

    ComponentPositioner(juce::Component *reference, juce::Component *target, ReferenceEdge edge,
                        PositioningMode mode, const juce::String &name = {});
    ~ComponentPositioner() override;

    void componentMovedOrResized(juce::Component &, bool, bool) override { updateBounds(); }
    void updateBounds();

    void setOffset(int o) noexcept { offset = o; }
    int getOffset() const noexcept { return offset; }
    ReferenceEdge getEdge() const noexcept { return edge; }

private:
    juce::Component::SafePointer<juce::Component> reference, target;
    ReferenceEdge edge;
    PositioningMode mode;
    int offset = 0;
    juce::String name;
};

/** Where the target goes for a reference rectangle, in the reference's parent's coordinates. */
juce::Rectangle<int> component_positioner_place(juce::Rectangle<int> reference, juce::Rectangle<int> target,
                                                ComponentPositioner::ReferenceEdge edge,
                                                ComponentPositioner::PositioningMode mode, int offset);
