// One sizing handle of a selected box, placed at the box's edge or corner
// by its position. Dragging it sizes the box; hovering it names it in the clue.
#pragma once

#include "ui/toolbar/zoomable_component.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;

class BoxSizingComponent : public ZoomableComponent, public juce::ComponentListener {
public:
    /** `mode` is what the handle sizes, `position` where it sits (both 0 top-left ... 7 left). */
    BoxSizingComponent(BoxComponent *box, int mode, int position);
    ~BoxSizingComponent() override;

    BoxComponent *getBoxComponent() const noexcept { return box; }
    int getMode() const noexcept { return mode; }
    int getPosition() const noexcept { return position; }
    /** The handle's square for a box component and a position, in canvas coordinates. */
    static t_rect getBoundsCanvasRelativeForBox(BoxComponent *box, int position);

    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    BoxComponent *box; // not owned
    int mode;
    int position;
};
