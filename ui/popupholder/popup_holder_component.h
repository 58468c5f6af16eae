// A borderless window that shows a popup's patcher view next to its owner:
// a rounded border around the content, optionally an arrow at the owner's
// button, following the owner's window, modal if asked.
#pragma once

#include "ui/popupholder/inactive_hiding.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/** Keeps a component at its offset from chosen edges of a followed window
    (1 left, 2 right, 4 top, 8 bottom), brings it to front with it and
    mirrors its visibility. */
class WindowFollower : private juce::ComponentListener {
public:
    WindowFollower(juce::Component &follower, juce::Component &followed, int edges);
    ~WindowFollower() override;

    juce::Component *getFollowed() const noexcept { return followed.getComponent(); }
    void setEdges(int newEdges);

private:
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    void componentVisibilityChanged(juce::Component &c) override;
    void componentBroughtToFront(juce::Component &c) override;
    void componentBeingDeleted(juce::Component &c) override;
    void remember();

    juce::Component &follower;
    juce::Component::SafePointer<juce::Component> followed;
    int edges;
    juce::Point<int> offset; // from the followed edges to the follower's corner
};

class JPopupHolderComponent : public juce::Component, public juce::ChangeListener {
public:
    /** For the popup's patcher view: its patcher component becomes the content. */
    explicit JPopupHolderComponent(t_object *patcherview);
    ~JPopupHolderComponent() override;

    /** The margins around the content: the border, and the arrow on its side. */
    juce::BorderSize<int> getMargins() const;
    /** Sizes the holder around the content component's own bounds. */
    void setPatcherComponent(juce::Component *content);
    juce::Component *getPatcherComponent() const noexcept { return content.getComponent(); }
    /** Places the holder so that the content occupies the screen rectangle. */
    void setRect(double x, double y, double width, double height);
    /** The content's bounds inside the holder. */
    juce::Rectangle<int> getRect() const;
    void positionNearToolbarButton();
    /** The owner view's button for the toolbar command and its bar's code; false without one. */
    bool getToolbarButtonRectAndBar(juce::Rectangle<int> &rect, long &code) const;
    void adjustBoundsToKeepOnScreen();
    void show(bool modal);
    void hide();
    /** Grows the holder into its bounds from a strip along the "animationgrowpos" edge. */
    void animateVisible();
    /** Shrinks a snapshot of the holder to a strip along the "animationgrowpos" edge. */
    void animateHidden();
    /** A pixel strip of the bounds along the "animationgrowpos" edge. */
    juce::Rectangle<int> growStrip(juce::Rectangle<int> bounds) const;
    /** The desktop animator's news: "animationstarted" and "animationended" to the listener. */
    void changeListenerCallback(juce::ChangeBroadcaster *source) override;
    /** Makes or updates the screen over the content that may take its clicks. */
    void setupClickScreenComponent();
    juce::Component *getClickScreen() const noexcept { return clickScreen.get(); }
    void addWindowFollower();
    void removeWindowFollower();
    WindowFollower *getWindowFollower() const noexcept { return follower.get(); }
    void setBorderThickness(float thickness);
    void setBorderColour(juce::Colour c);
    void setFollowEdges(int edges);

    /** The held patcher's background colour; black at half opacity without one. */
    juce::Colour getBackgroundColor() const;
    /** The rounded border around the content with the arrow on its edge;
        empty for content of a pixel or less. */
    void setupBorderPath(juce::Path &path) const;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void inputAttemptWhenModal() override;
    /** A press on the background (the content or the click screen) starts a drag of the holder. */
    void mouseDown(const juce::MouseEvent &e) override;
    /** Moves the holder with the drag when its background may be dragged. */
    void mouseDrag(const juce::MouseEvent &e) override;

    /** Called when a click outside dismisses a modal holder. */
    std::function<void()> onDismiss;

    t_object *heldview;
    t_object *ownerview = nullptr;
    t_object *animationlistener = nullptr;
    t_symbol *toolbarcmd = nullptr;
    bool drawarrow = false;
    int arrowx = 0;
    int arrowy = 0;
    int arrowside = 0; // 0 top, 1 left, 2 bottom, 3 right
    int arrowsize = 16;
    bool followownerview = false;
    bool ignorekeypresses = false;
    bool positioninsidetoolbar = false;
    bool modal = false;       // auto-dismissing: modal while shown
    bool dismissing = false;  // while an outside click closes it
    bool listeningToAnimator = false;
    bool candragbackground = false;
    bool clickscreenshouldblockmouse = false;
    juce::Colour bordercolor{0xff555555};
    float borderthickness = 3;
    float bordercornersize = 10;
    int toolbaroffset = 0;
    int animationtime = 0;
    int animationgrowpos = 0;
    int followedges = 5;

private:
    juce::Component::SafePointer<juce::Component> content;
    juce::Component::SafePointer<juce::Component> contentComponent; // mouse events heard
    std::unique_ptr<WindowFollower> follower;
    std::unique_ptr<zov_popup::InactiveHiding> inactiveHiding;
    juce::Point<int> dragStart;
    std::unique_ptr<juce::Component> clickScreen;
    // While a snapshot shrinks: the bounds the holder had, kept for its next showing.
    std::optional<juce::Rectangle<int>> hiddenBounds;
    void endHiddenAnimation();
};
