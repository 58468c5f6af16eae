// The outline of a box group in one patcher view: a frame around the span
// of the members, drawn in the editing background's contrast, stronger
// while the view's selection meets the group, when its handles scale the
// members' places (their sizes with command).
#pragma once

#include "ui/boxgroup/boxgroup_target.h"
#include "ui/patcherview/boxes/box_scaling_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PatcherComponent;

class BoxGroupComponent : public BoxScalingComponent, public BoxGroupTarget {
public:
    BoxGroupComponent(PatcherComponent *owner, t_jboxgroup *group, long count, t_atom *boxes);
    ~BoxGroupComponent() override;

    t_object *patcherView() const override;
    void updateBoxes(long count, t_atom *boxes) override;
    void show(bool on) override;
    void setSelected(bool on) override;
    bool isSelected() const override { return selected; }
    void fade() override;
    void repaint() override { juce::Component::repaint(); }

    /** The members' span in canvas coordinates. */
    juce::Rectangle<double> getSpan() const noexcept;
    juce::Colour getOutlineColour() const;

    using BoxScalingComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

private:
    juce::Component::SafePointer<PatcherComponent> owner;
    t_object *view;        // not owned
    t_jboxgroup *group;    // not owned: the group owns this
    bool selected = false;
};
