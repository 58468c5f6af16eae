// The scaling frame around selected boxes: dragging a handle scales their
// positions (and, in scale mode or with command in spacing mode, their
// sizes) and the corners of the cords between them; dragging inside moves
// them. One move gesture of the patcher component per drag.
#pragma once

#include "ui/toolbar/zoomable_component.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

class PatcherComponent;

class BoxScalingComponent : public ZoomableComponent {
public:
    enum Mode { scale = 0, scaleSpace = 1, moveBelowRight = 2 };

    /** Frames the boxes, or the owner's selected boxes when none are given; the
        move below and to the right starts 20 by 20 at the owner's mouse-down
        and takes the boxes there. */
    BoxScalingComponent(PatcherComponent *owner, int mode, std::vector<t_object *> boxes, bool addToLayer);
    ~BoxScalingComponent() override;

    int getScaleMode() const noexcept { return scaleMode; }
    /** The eight handles: drawn and taken by the mouse while on. */
    void setWantsRectangles(bool on);
    bool getWantsRectangles() const noexcept { return wantsRectangles; }
    /** The inside of the frame moves the boxes while on. */
    void setAllowMoveSizingMode(bool on) noexcept { allowMove = on; }
    /** The frame's colour instead of the editing background's contrast. */
    void setCustomColour(juce::Colour c) noexcept { customColour = c; }
    /** Takes the boxes again, with their span and the cords between them (not below and to the right). */
    void updateBoxes(std::vector<t_object *> boxes);
    /** The span of the boxes now; while dragging, what the drag does, told in
        the bubble or the clue bar. */
    void updateLayout();
    /** Selects, and takes, every box whose rectangle lies mostly below and to the right of the frame's corner. */
    void selectObjectsBelowAndToTheRight();
    /** The drag's text as the last updateLayout made it (empty when not dragging). */
    const juce::String &getFeedbackText() const noexcept { return feedbackText; }
    /** 0 … 7 a handle (top-left, clockwise), 8 inside, 9 nothing; component
        pixels. Without rectangles no handle, without moving no inside. */
    int sizingModeForPosition(float x, float y) const;
    t_rect getSpan() const noexcept { return span; }

    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    bool hitTest(int x, int y) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

private:
    void scaleTo(double L, double T, double R, double B, bool command);
    /** Sizes scale in scale mode without command and in spacing mode with it. */
    bool scalesSizes(bool command) const noexcept { return scaleMode == scale ? !command : command; }
    void makeScaleAssistanceComponent();
    void showScaleAssistanceComponentAt(const t_rect &r, const juce::String &text);
    void dropBubble();
    void tellFeedback(bool command);

    PatcherComponent *owner;
    int scaleMode;
    std::vector<t_object *> boxes, cords;
    std::vector<t_rect> startRects;              // the boxes' rectangles when the drag began
    std::vector<std::vector<double>> midpoints; // the cords' corners at the first scaling step
    bool midpointsTaken = false;
    t_rect span{}, spanAtMouseDown{};
    static constexpr double inset = 6;
    static constexpr float handleSize = 6;
    bool dragging = false;
    int activeMode = 9;
    bool wantsRectangles = true;
    bool allowMove = true;
    std::optional<juce::Colour> customColour;
    juce::Component::SafePointer<juce::Component> bubble;
    juce::String feedbackText;
    bool commandAtDrag = false;
};
