// The component of one box in one patcher view, placed at the box's
// rectangle for the view through the view's zoom. It either shows the
// component its box gave it or paints the box through the box's "paint"
// method; in a locked view the pointer reaches the box.
#pragma once

#include "ui/dragdrop/drag_recipient.h"
#include "ui/toolbar/zoomable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BoxComponent : public ZoomableComponent, public DragRecipient {
public:
    /** For a box; `view` (may be null) is the view that paints and clicks go
        through, `zoom` (may be null) the zoom that places it. */
    explicit BoxComponent(t_object *box, t_object *view = nullptr, ZoomController *zoom = nullptr);
    ~BoxComponent() override;

    /** Takes the component as its contained child, deleting the one before. */
    void setContainedComponent(juce::Component *component);
    /** Takes the component and shows it over the whole box, kept at the box's
        size; `zoomed`: drawn through the view's zoom. */
    void showContainedComponent(juce::Component *component, bool zoomed = false);

    /** The box's rectangle for the view. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    /** Cached drawing is dropped: everything is painted again. */
    void invalidateAllLayers() { repaint(); }

    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;

    /** Drags go to the box, with the view (box_component_drop.cpp). */
    t_object *getDragReceiver() override;
    void *getDragReference() override;

    t_object *box;  // not owned
    t_object *view; // not owned; null outside a view
    std::unique_ptr<juce::Component> contained;

private:
    /** Sends the box the mouse message with the view, the point in the box (canvas units) and the modifiers. */
    void tell(t_symbol *message, const juce::MouseEvent &e);
    void fitContained();

    bool fitsContained = false;
    bool zoomedContained = false;
    // The presentation flag of a patcher view, read directly; null for other views.
    const char *viewPresentation;
};
