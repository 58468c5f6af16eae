// Two edit aids over boxes: the picture at a box's top-right corner while
// something is dragged over it, and the round button at a box's left edge
// that opens its circular menu.
#pragma once

#include "ui/toolbar/zoomable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BoxComponent;

class DragoverFeedbackBadgeComponent : public ZoomableComponent {
public:
    DragoverFeedbackBadgeComponent(BoxComponent *box, t_object *object, float size = 16);
    ~DragoverFeedbackBadgeComponent() override;

    /** The box's top-right square. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    /** The object's "drawdragoverfeedback" picture in a white ring; nothing without one. */
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

private:
    juce::Component::SafePointer<BoxComponent> box;
    t_object *object;
    const float size;
    juce::DropShadowEffect shadow;
    std::unique_ptr<juce::Drawable> picture;
    bool loaded = false;
};

class InspectorButtonComponent : public ZoomableComponent, public juce::ComponentListener {
public:
    /** Marks the box view as having the button ("inspectorbutton") while it lives. */
    explicit InspectorButtonComponent(BoxComponent *box);
    ~InspectorButtonComponent() override;

    /** 18 screen pixels at every zoom, left of the box's middle. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }
    void componentBeingDeleted(juce::Component &) override;

    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &) override;
    bool isPressed() const noexcept { return pressed; }
    BoxComponent *getBox() const noexcept { return box; }

    static constexpr const char *PROP_INSPECTORBUTTON = "inspectorbutton";

private:
    bool pressed = false;
    BoxComponent *box; // cleared when the box view goes
    juce::DropShadowEffect shadow;
};

/** The drag-over picture on the box view, in its patcher component's tool layer. */
void edit_aids_add_dragover_badge(BoxComponent *box, t_object *object);
void edit_aids_remove_dragover_badge(BoxComponent *box);
DragoverFeedbackBadgeComponent *edit_aids_find_dragover_badge(BoxComponent *box);
