/*
 * Shows a patcher view's component in a borderless desktop window, with an optional arrow that
 * points at a toolbar button. The margins for border and arrow link the outer bounds to the
 * content's, so sizing, layout and painting all depend on them. Showing attaches a follower to the
 * owner's window, keeps the popup on screen, joins the desktop and then animates or simply
 * appears; hiding undoes this. The desktop's shared animator reports progress through change
 * messages, and hiddenBounds tells a running hide from a running show.
 */
#include "ui/popupholder/popup_holder_component.h"
#include "ui/window/ewmh.h"

#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"

#include <cmath>

// The offset is measured before listening begins, so the first move already has one to work from.
WindowFollower::WindowFollower(juce::Component &f, juce::Component &w, int e) : follower(f), followed(&w), edges(e)
{
    remember();
    w.addComponentListener(this);
}

WindowFollower::~WindowFollower()
{
    if (auto *w = followed.getComponent())
        w->removeComponentListener(this);
}

void WindowFollower::setEdges(int newEdges)
{
    edges = newEdges;
    remember();
}

// Stores the distance from the followed window's chosen corner to the popup. In edges, 1 is left,
// 2 right, 4 top and 8 bottom; right or bottom is used only if its opposite is not set. With edges
// 2, a window ending at 500 and a popup at 520 give an offset of 20.
void WindowFollower::remember()
{
    juce::Component *w = followed.getComponent();
    if (!w)
        return;
    const auto b = w->getScreenBounds();
    const int x = (edges & 2) && !(edges & 1) ? b.getRight() : b.getX();
    const int y = (edges & 8) && !(edges & 4) ? b.getBottom() : b.getY();
    offset = follower.getScreenPosition() - juce::Point<int>(x, y);
}

void WindowFollower::componentMovedOrResized(juce::Component &c, bool, bool)
{
    const auto b = c.getScreenBounds();
    // The corner must be chosen exactly as in remember, or the stored offset would be applied to
    // another edge.
    const int x = (edges & 2) && !(edges & 1) ? b.getRight() : b.getX();
    const int y = (edges & 8) && !(edges & 4) ? b.getBottom() : b.getY();
    const juce::Point<int> at = juce::Point<int>(x, y) + offset;
    // An axis with neither of its bits set keeps the popup's own position. In the example above, a
    // right edge that moves to 600 puts the popup at 620.
    follower.setTopLeftPosition((edges & 3) ? at.x : follower.getX(), (edges & 12) ? at.y : follower.getY());
}

void WindowFollower::componentVisibilityChanged(juce::Component &c)
{
    follower.setVisible(c.isShowing());
}

void WindowFollower::componentBroughtToFront(juce::Component &)
{
    // The false raises the popup without taking keyboard focus from the window just brought
    // forward.
    if (follower.isOnDesktop())
        follower.toFront(false);
}

void WindowFollower::componentBeingDeleted(juce::Component &c)
{
    c.removeComponentListener(this);
}

namespace {

// The view answers by writing through the pointer, so the result stays null when there is no view
// or it writes nothing.
juce::Component *view_component(t_object *view, const char *message)
{
    juce::Component *c = nullptr;
    if (view)
        object_method(view, gensym(message), &c);
    return c;
}

}

JPopupHolderComponent::JPopupHolderComponent(t_object *pv) : heldview(pv)
{
    setOpaque(false);
    setWantsKeyboardFocus(false);
    setPatcherComponent(view_component(pv, "patchercomponent"));
    contentComponent = view_component(pv, "patchercontentcomponent");
    // The true includes nested children, so a press anywhere in the content reaches mouseDown and
    // mouseDrag here.
    if (auto *c = contentComponent.getComponent())
        c->addMouseListener(this, true);
}

JPopupHolderComponent::~JPopupHolderComponent()
{
    // The snapshot goes with the holder: the animator must not outlive its window.
    if (hiddenBounds)
        juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    if (listeningToAnimator)
        juce::Desktop::getInstance().getAnimator().removeChangeListener(this);
    // The follower moves and shows this component, so it goes before the rest is taken apart.
    follower.reset();
    if (auto *c = contentComponent.getComponent())
        c->removeMouseListener(this);
    if (clickScreen)
        clickScreen->removeMouseListener(this);
    clickScreen.reset();
    // The content belongs to the view and is only detached here.
    if (auto *c = content.getComponent())
        removeChildComponent(c);
}

juce::BorderSize<int> JPopupHolderComponent::getMargins() const
{
    // Halves to even, as the toolkit rounds.
    const int b = juce::roundToInt(borderthickness);
    // The border takes the same room on each side, and the arrow adds to the one side it points
    // from. With a thickness of 2 and an arrow size of 10 on side 0, the top margin is 12 and the
    // others 2.
    juce::BorderSize<int> m(b);
    if (drawarrow) {
        switch (arrowside) {
        case 0: m.setTop(m.getTop() + arrowsize); break;
        case 1: m.setLeft(m.getLeft() + arrowsize); break;
        case 2: m.setBottom(m.getBottom() + arrowsize); break;
        default: m.setRight(m.getRight() + arrowsize); break;
        }
    }
    return m;
}

void JPopupHolderComponent::setPatcherComponent(juce::Component *c)
{
    content = c;
    if (!c)
        return;
    const juce::BorderSize<int> m = getMargins();
    // The content's bounds are read before the holder is resized, because resized then places the
    // content in holder coordinates. Content at (100, 50) sized 300 by 200 with margins of 2 gives
    // a holder at (98, 48) sized 304 by 204.
    const juce::Rectangle<int> own = c->getBounds();
    addAndMakeVisible(c);
    setBounds(own.getX() - m.getLeft(), own.getY() - m.getTop(), own.getWidth() + m.getLeftAndRight(),
              own.getHeight() + m.getTopAndBottom());
}

void JPopupHolderComponent::setRect(double x, double y, double width, double height)
{
    const juce::BorderSize<int> m = getMargins();
    // Edges are rounded outward so that no fraction of the content is cut off: x 10.4 with width
    // 20.2 runs from 10 to 31, a width of 21.
    const int left = static_cast<int>(std::floor(x));
    const int top = static_cast<int>(std::floor(y));
    setBounds(left - m.getLeft(), top - m.getTop(),
              static_cast<int>(std::ceil(x + width)) - left + m.getLeftAndRight(),
              static_cast<int>(std::ceil(y + height)) - top + m.getTopAndBottom());
}

juce::Rectangle<int> JPopupHolderComponent::getRect() const
{
    // The result is in the holder's own coordinates. Without content it is the area the margins
    // leave free.
    if (auto *c = content.getComponent())
        return c->getBounds();
    return getMargins().subtractedFrom(getLocalBounds());
}

void JPopupHolderComponent::resized()
{
    const juce::Rectangle<int> inside = getMargins().subtractedFrom(getLocalBounds());
    if (auto *c = content.getComponent())
        c->setBounds(inside);
    if (clickScreen)
        clickScreen->setBounds(inside);
}

void JPopupHolderComponent::setupClickScreenComponent()
{
    // The covering component is not made until blocking is first asked for. Afterwards it is kept,
    // and only its handling of clicks is switched.
    if (!clickScreen && !clickscreenshouldblockmouse)
        return;
    if (!clickScreen) {
        clickScreen = std::make_unique<juce::Component>();
        addAndMakeVisible(*clickScreen);
        clickScreen->addMouseListener(this, false);
    }
    clickScreen->setInterceptsMouseClicks(clickscreenshouldblockmouse, false);
    // A newly made cover has no size yet; this lays it over the content area.
    resized();
}

juce::Colour JPopupHolderComponent::getBackgroundColor() const
{
    t_object *patcher = heldview ? patcherview_get_patcher(heldview) : nullptr;
    t_jrgba c{};
    // With no patcher or no readable colour, the background falls back to half-transparent black.
    if (!patcher || jpatcher_get_bgcolor(patcher, &c) != ERR_NONE)
        return juce::Colours::black.withAlpha(0.5f);
    auto unit = [](double v) { return static_cast<float>(juce::jlimit(0.0, 1.0, v)); };
    return juce::Colour::fromFloatRGBA(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

void JPopupHolderComponent::setupBorderPath(juce::Path &path) const
{
    const juce::Rectangle<float> b = getRect().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    // An area this small leaves the path empty, so nothing is drawn.
    if (w <= 1 || h <= 1)
        return;
    const float r = bordercornersize, half = arrowsize / 2.0f;
    // The arrow's tip is kept in screen coordinates, so it is converted on each call and stays on
    // the button wherever the holder lies.
    const juce::Point<float> tip = getLocalPoint(nullptr, juce::Point<int>(arrowx, arrowy)).toFloat();
    const float pi = juce::MathConstants<float>::pi;
    // Inserts the arrow if it belongs to the edge being drawn. The outline runs clockwise from the
    // top left, so the two base points must come in that direction; that is why bottom and left
    // pass the larger coordinate first.
    auto arrow = [&](int edge, juce::Point<float> a, juce::Point<float> c) {
        if (arrowside != edge)
            return;
        path.lineTo(a);
        path.lineTo(tip);
        path.lineTo(c);
    };
    path.startNewSubPath(x + r, y);
    arrow(0, {tip.x - half, y}, {tip.x + half, y});
    path.lineTo(x + w - r, y);
    if (r > 0)
        path.addArc(x + w - 2 * r, y, 2 * r, 2 * r, 0, pi / 2);
    arrow(3, {x + w, tip.y - half}, {x + w, tip.y + half});
    path.lineTo(x + w, y + h - r);
    if (r > 0)
        path.addArc(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, pi / 2, pi);
    arrow(2, {tip.x + half, y + h}, {tip.x - half, y + h});
    path.lineTo(x + r, y + h);
    if (r > 0)
        path.addArc(x, y + h - 2 * r, 2 * r, 2 * r, pi, 3 * pi / 2);
    arrow(1, {x, tip.y + half}, {x, tip.y - half});
    path.lineTo(x, y + r);
    if (r > 0)
        path.addArc(x, y, 2 * r, 2 * r, 3 * pi / 2, 2 * pi);
    path.closeSubPath();
}

void JPopupHolderComponent::paint(juce::Graphics &g)
{
    const juce::Colour fill = getBackgroundColor();
    const bool outline = borderthickness > 0 && !bordercolor.isTransparent();
    // With an arrow, fill and outline follow the path around the content. Without one, they use
    // the holder's full bounds.
    if (drawarrow) {
        juce::Path border;
        setupBorderPath(border);
        if (fill.getAlpha() > 0) {
            g.setColour(fill);
            g.fillPath(border);
        }
        if (outline) {
            g.setColour(bordercolor);
            g.strokePath(border, juce::PathStrokeType(borderthickness));
        }
        return;
    }
    if (fill.getAlpha() > 0) {
        g.setColour(fill);
        g.fillRoundedRectangle(getLocalBounds().toFloat(), bordercornersize);
    }
    if (outline) {
        const float t = borderthickness;
        g.setColour(bordercolor);
        // A stroke is centred on its line, so the rectangle is inset by half the thickness to keep
        // the outline inside the bounds: a thickness of 4 moves it in by 2.
        g.drawRoundedRectangle(t / 2, t / 2, getWidth() - t, getHeight() - t, bordercornersize, t);
    }
}

bool JPopupHolderComponent::getToolbarButtonRectAndBar(juce::Rectangle<int> &rect, long &code) const
{
    if (!ownerview || !toolbarcmd)
        return false;
    t_rect r{};
    long placement = 0;
    object_method(ownerview, gensym("gettoolbaritemscreenboundsandbar"), toolbarcmd, &r, &placement);
    // The view answers an unknown command with an empty rectangle, which means there is no button
    // to point at. Neither output is written in that case.
    if (r.width <= 0 || r.height <= 0)
        return false;
    const int left = static_cast<int>(std::floor(r.x));
    const int top = static_cast<int>(std::floor(r.y));
    rect = {left, top, static_cast<int>(std::ceil(r.x + r.width)) - left,
            static_cast<int>(std::ceil(r.y + r.height)) - top};
    code = placement;
    return true;
}

void JPopupHolderComponent::positionNearToolbarButton()
{
    juce::Rectangle<int> button;
    long code = 0;
    if (!toolbarcmd || !getToolbarButtonRectAndBar(button, code))
        return;
    int width = getWidth();
    int height = getHeight();
    if (drawarrow) {
        // Both dimensions get room for an arrow while the side is still undecided. The axis along
        // the button is cut back at the end, so only the direction of the arrow keeps the extra
        // space.
        width = juce::jmax(0, width + 2 * arrowsize);
        height = juce::jmax(0, height + 2 * arrowsize);
    }
    juce::Rectangle<int> ownerArea;
    if (juce::Component *o = view_component(ownerview, "getcomponent"))
        ownerArea = o->getScreenBounds();
    int x = 0, y = 0;
    // Codes 2 and 3 put the popup beside the button, the others above or below it.
    // positioninsidetoolbar swaps the side, and arrowside is the popup edge that faces the button.
    if (code == 2 || code == 3) {
        if ((code == 3 && positioninsidetoolbar) || (code == 2 && !positioninsidetoolbar)) {
            x = button.getX() - width - toolbaroffset;
            arrowside = 3;
            arrowx = button.getX();
        } else {
            x = button.getRight() + toolbaroffset;
            arrowside = 1;
            arrowx = button.getRight();
        }
        if (height < 2 * button.getHeight())
            y = button.getCentreY() - height / 2;
        else {
            // A larger popup is centred on the owner but must reach from 15 above the button to 15
            // below it. With a button from 200 to 230, a height of 300 and an owner centre of 400,
            // the choice is the smaller of 250 and 185, so y is 185.
            y = juce::jmin(ownerArea.getCentreY() - height / 2, button.getY() - 15);
            if (y + height < button.getBottom() + 15)
                y = button.getBottom() + 15 - height;
        }
        arrowy = button.getCentreY();
    } else {
        if ((code == 0 && !positioninsidetoolbar) || (code == 1 && positioninsidetoolbar)) {
            y = button.getBottom() + toolbaroffset;
            arrowside = 0;
            arrowy = button.getBottom();
        } else {
            y = button.getY() - height - toolbaroffset;
            arrowside = 2;
            arrowy = button.getY();
        }
        if (width < 2 * button.getWidth())
            x = button.getCentreX() - width / 2;
        else {
            x = juce::jmin(ownerArea.getCentreX() - width / 2, button.getX() - 15);
            if (x + width < button.getRight() + 15)
                x = button.getRight() + 15 - width;
        }
        arrowx = button.getCentreX();
    }
    if (drawarrow) {
        if (arrowside == 1 || arrowside == 3) {
            // Takes back the extra room along the button: a height of 100 with an arrow size of 10
            // was counted as 120 and becomes 100 again, with y moved down 10 to keep the centre.
            y += arrowsize;
            height = juce::jmax(0, height - 2 * arrowsize);
        } else {
            x += arrowsize;
            width = juce::jmax(0, width - 2 * arrowsize);
        }
    }
    // Bounds are set after arrowside, since resized lays the content out with margins that depend
    // on it.
    setBounds(x, y, width, height);
}

void JPopupHolderComponent::adjustBoundsToKeepOnScreen()
{
    const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getBounds().getCentre());
    const juce::Rectangle<int> user = display ? display->userArea : juce::Rectangle<int>();
    int x = getX(), y = getY();
    const int w = getWidth(), h = getHeight();
    // Well on screen and not tiny: where it is.
    if (user.getRight() > x + 20 && user.getBottom() > y + 20 && user.getX() < x + juce::jmax(w, 40) - 20 &&
        user.getY() < y + juce::jmax(h, 40) - 20 && !user.isEmpty() && w > 40 && h > 40)
        return;
    // The right edge is pulled in first and the left edge checked after it, so a popup wider than
    // the display keeps its left side visible. On a display from 0 to 1920, a popup 400 wide at
    // 1910 moves to 1520.
    if (x + w > user.getRight())
        x = user.getRight() - w;
    x = juce::jmax(x, user.getX());
    if (y + h > user.getBottom())
        y = user.getBottom() - h;
    y = juce::jmax(y, user.getY());
    juce::Rectangle<int> button;
    long bar = 0;
    // A moved popup may now cover its own button. It then goes 5 pixels to the right of it if it
    // fits there, otherwise to the left.
    if (w > 0 && h > 0 && getToolbarButtonRectAndBar(button, bar) && button.intersects(juce::Rectangle<int>(x, y, w, h)))
        x = button.getRight() + w + 5 < user.getRight() ? button.getRight() + 5 : button.getX() - w - 5;
    setBounds(x, y, w, h);
}

juce::Rectangle<int> JPopupHolderComponent::growStrip(juce::Rectangle<int> r) const
{
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const juce::Rectangle<int> strips[] = {{x, y, 1, h}, {x, y, w, 1}, {x + w - 1, y, 1, h}, {x, y + h - 1, w, 1}};
    // Positions 0 to 3 are the left, top, right and bottom edges, each one pixel thick. Clamping
    // keeps any attribute value within the array.
    return strips[juce::jlimit(0, 3, animationgrowpos)];
}

void JPopupHolderComponent::animateVisible()
{
    // The final bounds are saved first, because the holder is shrunk to the strip before it
    // becomes visible and then grows back to them.
    const juce::Rectangle<int> end = getBounds();
    setBounds(growStrip(end));
    setVisible(true);
    juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
    animator.addChangeListener(this);
    listeningToAnimator = true;
    animator.animateComponent(this, end, 1.0f, animationtime, false, 3.0, 0.0);
}

void JPopupHolderComponent::animateHidden()
{
    const juce::Rectangle<int> from = getBounds();
    juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
    // The snapshot is a window of its own: it shrinks after the holder leaves the desktop.
    animator.animateComponent(this, growStrip(from), 1.0f, animationtime, true, 3.0, 0.0);
    // Marks a hide in progress and keeps the full bounds, which endHiddenAnimation puts back for
    // the next show.
    hiddenBounds = from;
    animator.addChangeListener(this);
    listeningToAnimator = true;
}

void JPopupHolderComponent::endHiddenAnimation()
{
    if (!hiddenBounds)
        return;
    juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
    // The false stops the animation without jumping to its end, and the bounds are restored
    // afterwards. With no hide running the method returns early, so show can call it every time.
    animator.cancelAnimation(this, false);
    setVisible(false);
    setBounds(*hiddenBounds);
    hiddenBounds.reset();
    if (listeningToAnimator) {
        animator.removeChangeListener(this);
        listeningToAnimator = false;
    }
}

void JPopupHolderComponent::changeListenerCallback(juce::ChangeBroadcaster *source)
{
    juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
    // The animator is shared by the whole desktop, so a change message may concern another
    // component. That is why the code below asks about this one with isAnimating.
    if (source != &animator)
        return;
    if (hiddenBounds) {
        if (!animator.isAnimating(this))
            endHiddenAnimation();
        return;
    }
    if (animator.isAnimating(this)) {
        if (animationlistener)
            object_method(animationlistener, gensym("animationstarted"), heldview);
        return;
    }
    if (animationlistener)
        object_method(animationlistener, gensym("animationended"), heldview);
    // Listening ends with the show, so later animations elsewhere do not report another end to the
    // listener.
    if (listeningToAnimator) {
        animator.removeChangeListener(this);
        listeningToAnimator = false;
    }
}

void JPopupHolderComponent::addWindowFollower()
{
    if (!ownerview || !followownerview)
        return;
    juce::Component *o = view_component(ownerview, "getcomponent");
    // The top-level window is followed, not the view's component, since it is the window that
    // moves on the desktop.
    juce::Component *window = o ? o->getTopLevelComponent() : nullptr;
    if (!window)
        return;
    // A follower already on this window is kept along with its offset; a new one would measure
    // again from the present positions.
    if (follower && follower->getFollowed() == window)
        return;
    follower = std::make_unique<WindowFollower>(*this, *window, followedges);
}

void JPopupHolderComponent::removeWindowFollower()
{
    follower.reset();
}

void JPopupHolderComponent::setFollowEdges(int edges)
{
    followedges = edges;
    if (follower)
        follower->setEdges(edges);
}

void JPopupHolderComponent::setBorderThickness(float thickness)
{
    if (thickness == borderthickness)
        return;
    // The holder grows outward so the content keeps its place: going from 2 to 5 gives d = -3,
    // which moves the origin out by 3 and adds 6 to each dimension.
    const int d = static_cast<int>(borderthickness - thickness);
    borderthickness = thickness;
    setBounds(getX() + d, getY() + d, getWidth() - 2 * d, getHeight() - 2 * d);
    // Called directly because a change below one pixel can leave the bounds alone while the
    // rounded margin changes: from 0 to 0.75, d is 0 but the margin becomes 1.
    resized();
    repaint();
}

void JPopupHolderComponent::setBorderColour(juce::Colour c)
{
    bordercolor = c;
    repaint();
}

void JPopupHolderComponent::show(bool makeModal)
{
    // A hide still running is finished first, so the popup starts from its full bounds.
    endHiddenAnimation();
    addWindowFollower();
    adjustBoundsToKeepOnScreen();
    // A popup's window: no task-bar entry, no decoration.
    int flags = juce::ComponentPeer::windowIsTemporary;
    if (ignorekeypresses)
        flags |= juce::ComponentPeer::windowIgnoresKeyPresses;
    inactiveHiding = zov_popup::addToDesktopHidingWhenInactive(*this, flags);
    // Above the owner's window: the window manager's transient link.
    if (follower && follower->getFollowed())
        if (auto *ownerPeer = follower->getFollowed()->getPeer())
            if (auto *peer = getPeer())
                zov_ewmh::set_transient_for(reinterpret_cast<uintptr_t>(peer->getNativeHandle()),
                                            reinterpret_cast<uintptr_t>(ownerPeer->getNativeHandle()));
    if (animationtime > 0)
        animateVisible();
    else
        setVisible(true);
    if (getWantsKeyboardFocus())
        grabKeyboardFocus();
    // Remembered for inputAttemptWhenModal. The modal state is entered last, once the window is on
    // the desktop and visible.
    modal = makeModal;
    if (modal)
        enterModalState(false);
}

void JPopupHolderComponent::hide()
{
    // The popup may be closed while its show animation runs. The listener is dropped first, so
    // that animation's end is not reported during the hide.
    if (listeningToAnimator && !hiddenBounds) {
        juce::Desktop::getInstance().getAnimator().removeChangeListener(this);
        listeningToAnimator = false;
    }
    if (heldview)
        object_attr_setlong(heldview, gensym("visible"), 0);
    follower.reset();
    inactiveHiding.reset();
    if (isCurrentlyModal(false))
        exitModalState(0);
    if (animationtime > 0 && isVisible() && isOnDesktop() && !hiddenBounds)
        animateHidden();
    else
        setVisible(false);
    // The transient link is cleared while the native window still exists, because
    // removeFromDesktop below destroys it.
    if (auto *peer = getPeer())
        zov_ewmh::set_transient_for(reinterpret_cast<uintptr_t>(peer->getNativeHandle()), 0);
    if (isOnDesktop())
        removeFromDesktop();
}

void JPopupHolderComponent::inputAttemptWhenModal()
{
    // A click outside dismisses an auto-dismissing holder only.
    if (!modal)
        return;
    dismissing = true;
    exitModalState(0);
    // The object's handler sends invis, which ends in hide. The modal state has been left by then,
    // and hide checks for it before leaving it again.
    if (onDismiss)
        onDismiss();
    else
        hide();
    dismissing = false;
}

void JPopupHolderComponent::mouseDown(const juce::MouseEvent &)
{
    // The position at the press is kept, and each drag is applied to it rather than to the last
    // position, so the steps do not add up.
    dragStart = getPosition();
}

void JPopupHolderComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (candragbackground)
        setTopLeftPosition(dragStart + e.getOffsetFromDragStart());
}
