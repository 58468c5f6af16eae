// The thin handle between a bar and the patcher area: dragging it widens or
// narrows its target (the browser bar's container or the drawer).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DividerComponentListener {
public:
    virtual ~DividerComponentListener() = default;
    virtual void dividerBarDragStart(juce::Component *target) = 0;
    virtual void dividerBarDragged(juce::Component *target, int width, int height) = 0;
    virtual void dividerBarDragStop(juce::Component *target, const juce::Rectangle<int> &boundsAtStart) = 0;
};

class DividerComponent : public juce::Component {
public:
    /** Drag kinds: dragging right widens the target, or dragging left does. */
    static constexpr int widensRight = 3, widensLeft = 7;

    DividerComponent(juce::Component *target, DividerComponentListener *listener, int kind, int minimumWidth);

    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &) override;
    void paint(juce::Graphics &g) override;

    /** The drag from the press, as mouseDrag takes it. */
    void dragBy(int dx);
    juce::Component *getTarget() const noexcept { return target; }

private:
    juce::Rectangle<int> start;
    juce::Component *target;
    DividerComponentListener *listener;
    int kind;
    int minimum;
};

/** The target's width after a drag of dx: at least the minimum, at most the
    room the parent leaves beside the divider, never below 0. */
int divider_width(int kind, int startWidth, int dx, int minimum, int parentWidth, int dividerWidth);
