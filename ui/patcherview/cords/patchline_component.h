// The component of one patch cord in one patcher view, at the cord's
// bounds: the cord paints itself through it, with a shadow while hovered. A
// selected cord shows a handle at each end; the badge, the temporary channel
// badge, the watchpoint display and the message animation ride on it.
#pragma once

#include "ui/patcherview/component/selectable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PatchlineComponent;
class PatchlineBadgeComponent;
class PatchlineInfoBadgeComponent;
class PatchlineMessageAnimation;
class WatchpointDisplayComponent;

// A handle over the piece of cord next to one end of a selected cord.
class PatchlineHandleComponent : public ZoomableComponent {
public:
    /** Index 0 stands for the source end, the cord's last point number for the destination end. */
    PatchlineHandleComponent(PatcherComponent *owner, PatchlineComponent *cord, int index);
    /** A pressed or hovered handle tells the patcher component the mouse went up and left. */
    ~PatchlineHandleComponent() override;

    /** Places the handle on its piece of cord; not laid out when the cord gives none. */
    void layout();
    bool isLaidOut() const noexcept { return laidOut; }
    juce::Point<float> getCentre() const noexcept { return centre; }
    /** The 12 by 12 square about the centre, or empty. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    bool hitTest(int x, int y) override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    void visibilityChanged() override;
    bool isAtInlet() const noexcept { return atEnd; }
    int getIndex() const;
    PatchlineComponent *getCord() const noexcept { return cord; }
    void setCord(PatchlineComponent *c) noexcept;

    // The patcher component's own handlers take the events: a drag moves this end.
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void updatePath();
    void updateCursor(const juce::ModifierKeys &mods);

    PatcherComponent *owner;
    PatchlineComponent *cord;
    bool atEnd;
    bool laidOut = false;
    juce::Point<float> centre, pieceStart, pieceEnd;
    juce::Path outline; // empty until drawn or hit after a layout
    juce::Colour outlineColour, fillColour;
    bool hovered = false, pressed = false;
    juce::int64 pressTime = 0;
};

// The circular button that removes the cord under the mouse of a locked view.
class PatchlineDeleterComponent : public ZoomableComponent, private juce::ComponentListener {
public:
    PatchlineDeleterComponent(PatcherComponent *owner, PatchlineComponent *cord, int x, int y);
    ~PatchlineDeleterComponent() override;

    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    void mouseDown(const juce::MouseEvent &e) override;
    /** Removes the cord as one undoable edit; the button goes first. */
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    bool isPressed() const noexcept { return pressed; }
    PatchlineComponent *getCord() const noexcept { return cord.getComponent(); }

    static constexpr int size = 13;

private:
    void componentBeingDeleted(juce::Component &) override;

    juce::Component::SafePointer<PatcherComponent> owner;
    juce::Component::SafePointer<PatchlineComponent> cord;
    int x, y;
    juce::DropShadowEffect shadow;
    bool pressed = false;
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
    /** The ends of the cord's longest straight piece; zeros with fewer than two points. */
    void getLongestSegmentCanvasRelative(double &x1, double &y1, double &x2, double &y2) const;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    /** A square of 3.5 zoomed units about the point touches the cord. */
    bool hitTest(int x, int y) override;
    void resized() override;

    /** A badge while the cord has a watchpoint or is disabled. */
    void updateBadge();
    void updatePulsation();
    void watchpointGotMessage();
    /** The channel count on the cord, in front in the badge layer. */
    void showTemporaryBadge();
    void deleteTemporaryBadge();
    PatchlineInfoBadgeComponent *getTemporaryBadge() const noexcept { return infoBadge.get(); }
    const std::vector<std::unique_ptr<PatchlineHandleComponent>> &getHandles() const noexcept { return handles; }
    PatchlineBadgeComponent *getBadge() const noexcept { return badge.get(); }
    PatchlineMessageAnimation *getAnimation() const noexcept { return animation.get(); }
    WatchpointDisplayComponent *getWatchpointDisplay() const;
    /** The animation ran to its end. */
    void deleteAnimation();
    /** The pointer over the cord: drawn so. */
    void setMouseIsOver(bool over);
    bool isMouseOver() const noexcept { return mouseOver; }
    /** Whether the cord carries more than one channel of signal. */
    bool isMultichannel() const;
    /** Highlights (or clears) the outlet and the inlet the cord connects. */
    void hiliteConnectedInletAndOutlet(bool on);
    /** Whether the cord touches the rectangle (content coordinates), and its segment there. */
    bool intersects(juce::Rectangle<int> rect, long &segment) const;
    /** Takes the handle over from the cord component it belonged to. */
    void movePatchlineHandleComponentToThisLine(PatchlineHandleComponent *handle);

    /** The text of the last message through the cord: "no data" when none passed. */
    static juce::String getProbeValues(PatchlineComponent *cord);

private:
    void paintHoverShadow(juce::Graphics &g, const juce::AffineTransform &t) const;

    t_object *const cord; // not owned
    std::vector<std::unique_ptr<PatchlineHandleComponent>> handles;
    bool mouseOver = false;
    std::unique_ptr<PatchlineBadgeComponent> badge;
    std::unique_ptr<PatchlineInfoBadgeComponent> infoBadge;
    juce::Component::SafePointer<juce::Component> watchpointDisplay;
    std::unique_ptr<PatchlineMessageAnimation> animation;
};

/** The delete button over the cord under the mouse of a locked view whose
    patcher has "lockededit" on (the mouse point in the patcher component). */
void patchline_offer_deleter(PatcherComponent *owner, PatchlineComponent *cord, juce::Point<int> mouse);
/** The patcher component's delete button, or null. */
PatchlineDeleterComponent *patchline_find_deleter(PatcherComponent *owner);
