// The component of one patch cord in one patcher view, at the cord's
// bounds: the cord paints itself through it. A selected cord shows a handle
// at each end. The badge, the message animation and the watchpoint display
// that ride on cords are empty as yet.
#pragma once

#include "ui/patcherview/selectable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PatchlineComponent;

// A handle at one end of a selected cord, 7 by 7 about the end point.
class PatchlineHandleComponent : public ZoomableComponent {
public:
    PatchlineHandleComponent(PatcherComponent *owner, PatchlineComponent *cord, bool atInlet);

    ~PatchlineHandleComponent() override;

    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    bool isAtInlet() const noexcept { return atInlet; }
    PatchlineComponent *getCord() const noexcept { return cord; }
    void setCord(PatchlineComponent *c) noexcept { cord = c; }

    // The patcher component's own handlers take the events: a drag moves this end.
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    PatcherComponent *owner;
    PatchlineComponent *cord;
    bool atInlet;
    bool pressed = false, hovered = false;
};

class PatchlineBadgeComponent : public juce::Component {
public:
    explicit PatchlineBadgeComponent(PatchlineComponent *) {}
};

class PatchlineMessageAnimation : public juce::Component {
public:
    PatchlineMessageAnimation(PatchlineComponent *, PatchlineBadgeComponent *, int, int, int, float, juce::Colour) {}
    void triggerCompleteLineAnimation(bool) {}
    void triggerPendingAnimation() {}
    void triggerBreakpointAnimation() {}
    void triggerContinueAnimation() {}
};

class WatchpointDisplayComponent : public juce::Component {
public:
    explicit WatchpointDisplayComponent(PatchlineComponent *) {}
    void show() {}
};

class PatchlineComponent : public SelectableComponent, public juce::ChangeBroadcaster {
public:
    static constexpr const char *PROP_PATCHLINECOMPONENT = "PatchlineComponent";

    PatchlineComponent(PatcherComponent *owner, t_object *cord);
    ~PatchlineComponent() override;

    t_object *getObject() const override { return cord; }
    t_symbol *getType() const override;
    bool canSelect() const override { return true; }
    void selectionStatusChanged(bool selected) override;

    /** The cord's bounds ("getbounds"); empty without a path. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    bool hitTest(int, int) override { return false; }
    void resized() override;

    /** A badge while the cord has a watchpoint or is disabled. */
    void updateBadge();
    void updatePulsation();
    void watchpointGotMessage();
    const std::vector<std::unique_ptr<PatchlineHandleComponent>> &getHandles() const noexcept { return handles; }
    PatchlineBadgeComponent *getBadge() const noexcept { return badge.get(); }
    /** The pointer over the cord: drawn so. */
    void setMouseIsOver(bool over);
    bool isMouseOver() const noexcept { return mouseOver; }
    /** Highlights (or clears) the outlet and the inlet the cord connects. */
    void hiliteConnectedInletAndOutlet(bool on);
    /** Whether the cord touches the rectangle (content coordinates), and its segment there. */
    bool intersects(juce::Rectangle<int> rect, long &segment) const;
    /** Takes the handle over from the cord component it belonged to. */
    void movePatchlineHandleComponentToThisLine(PatchlineHandleComponent *handle);

private:
    void paintHoverShadow(juce::Graphics &g, const juce::AffineTransform &t) const;

    t_object *const cord; // not owned
    std::vector<std::unique_ptr<PatchlineHandleComponent>> handles;
    bool mouseOver = false;
    std::unique_ptr<PatchlineBadgeComponent> badge;
    juce::Component::SafePointer<WatchpointDisplayComponent> watchpointDisplay;
    std::unique_ptr<PatchlineMessageAnimation> animation;
};
