// The outline of a box group in one patcher view: a frame around the span
// of the members, drawn in the editing background's contrast, stronger
// while the view's selection meets the group.
#pragma once

#include "ui/boxgroup/boxgroup_target.h"
#include "ui/toolbar/zoomable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PatcherComponent;

class BoxGroupComponent : public ZoomableComponent, public BoxGroupTarget {
public:
    BoxGroupComponent(PatcherComponent *owner, t_jboxgroup *group, long count, t_atom *boxes);
    ~BoxGroupComponent() override;

    /** Margin between the bounds and the span, and the side of a handle, in canvas units. */
    static constexpr double inset = 6.0;
    static constexpr double handleSize = 6.0;

    t_object *patcherView() const override;
    void updateBoxes(long count, t_atom *boxes) override;
    void show(bool on) override;
    void setSelected(bool on) override;
    bool isSelected() const override { return selected; }
    void fade() override;
    void repaint() override { juce::Component::repaint(); }

    /** The members' span in canvas coordinates. */
    juce::Rectangle<double> getSpan() const noexcept { return span; }
    bool getWantsRectangles() const noexcept { return wantsRectangles; }
    juce::Colour getOutlineColour() const;

    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

private:
    void updateSpan();

    juce::Component::SafePointer<PatcherComponent> owner;
    t_object *view;        // not owned
    t_jboxgroup *group;    // not owned: the group owns this
    std::vector<t_atom> boxes;
    juce::Rectangle<double> span;
    bool selected = false;
    bool wantsRectangles = false;
};
