// The canvas of a patcher component: how the content follows the boxes and
// the visible area, scrolling, zoom and the conversions between screen,
// component, content and canvas coordinates.
#include "ui/patcherview/component/patcher_component.h"

#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Content coordinates stay well inside the toolkit's integers, however far
// a box lies.
constexpr double k_content_limit = 1073741824.0; // 2^30

// Clamping comes before rounding, so a huge coordinate cannot overflow the integer: 3e9 gives
// 1073741824.
int content_int(double v)
{
    return juce::roundToInt(std::clamp(v, -k_content_limit, k_content_limit));
}

// The size between two clamped coordinates, which may exceed an int.
int extent(int from, int to)
{
    // From -2^30 to 2^30 is 2147483648, one more than an int holds, so the difference is taken in
    // long long and cut to 2147483647. A reversed pair gives 0.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(to) - from, 0, std::numeric_limits<int>::max()));
}

// Falls back to 50 when the application object or its attribute is missing; a stored value is held
// within 0 to 100.
double patching_margin_percent()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    if (!app || !object_attr_get(app, gensym("patchingmarginpercent")))
        return 50;
    return std::clamp(static_cast<double>(object_attr_getfloat(app, gensym("patchingmarginpercent"))), 0.0, 100.0);
}

// Reads a rectangle attribute as four floats. A null view, a failed read or fewer than four atoms
// gives an all-zero rectangle, which adds nothing to the bounds in doUpdateBounds.
t_rect view_rect(t_object *view, const char *name)
{
    t_rect r{};
    long ac = 0;
    t_atom *av = nullptr;
    if (view && object_attr_getvalueof(view, gensym(name), &ac, &av) == ERR_NONE && ac >= 4)
        r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    // The atom array is released here even when it was too short to use.
    if (av)
        sysmem_freeptr(av);
    return r;
}

bool animating()
{
    juce::Desktop *d = zov_running_desktop();
    return d && d->getAnimator().isAnimating();
}

}

// Without a zoom controller the content and canvas spaces coincide, here and in contentToCanvas.
juce::Point<double> PatcherComponent::canvasToContent(juce::Point<double> p) const
{
    return zoomController ? zoomController->canvasToReference(p) : p;
}

juce::Point<double> PatcherComponent::contentToCanvas(juce::Point<double> p) const
{
    return zoomController ? zoomController->referenceToCanvas(p) : p;
}

double PatcherComponent::getZoomFactor() const noexcept
{
    return zoomController ? zoomController->getZoom() : 1.0;
}

void PatcherComponent::setBoundsQelem()
{
    if (boundsQelem)
        qelem_set(boundsQelem);
}

// An unforced update: while a button is down or an animation runs, doUpdateBounds may just note it
// as pending.
void PatcherComponent::updateBoundsForPatcherComponent(PatcherComponent *c)
{
    if (c)
        c->doUpdateBounds(false, true);
}

void PatcherComponent::resized()
{
    // Without a viewport there is nothing to scroll, so the content simply fills the component.
    if (!viewport) {
        if (content)
            content->setBounds(getLocalBounds());
        return;
    }
    // The canvas point at the top left is noted before anything is resized. doUpdateBounds can
    // change the world offset, so a content position would no longer mean the same place.
    const juce::Point<double> p = contentToCanvas(viewport->getViewPosition().toDouble());
    viewport->setBounds(getLocalBounds());
    disableScreen->setBounds(getLocalBounds());
    freezeScreen->setBounds(getLocalBounds());
    doUpdateBounds(true, true);
    scrollViewportTo(p, false);
    if (patcherView)
        object_method(patcherView, gensym("resizenotify"));
}

// Keeps the view inside the content, if the viewport asks for that. With content 800 wide and 300
// visible, x stays within 0 to 500; content smaller than the view gives 0.
void PatcherComponent::clampViewPosition()
{
    if (!viewport || !viewport->clampsViewPosition || !content)
        return;
    const juce::Point<int> at = viewport->getViewPosition();
    const int x = std::clamp(at.x, 0, std::max(0, content->getWidth() - viewport->getMaximumVisibleWidth()));
    const int y = std::clamp(at.y, 0, std::max(0, content->getHeight() - viewport->getMaximumVisibleHeight()));
    if (x != at.x || y != at.y)
        viewport->setViewPosition(x, y);
}

// Sizes the content to hold the boxes, the minimum span and the visible area, and sets the world
// offset to match. With keepViewOrigin the area now in view also counts, so the content does not
// shrink away from under it.
void PatcherComponent::doUpdateBounds(bool force, bool keepViewOrigin)
{
    if (!viewport || !content || !zoomController)
        return;
    // Moving the content under a pressed mouse or a running animation would disturb it, so an
    // unforced call only leaves a flag. Moving boxes is the exception, since the content must grow
    // with them.
    if (!force && ((mouseIsDown && !movingBoxes) || animating())) {
        boundsUpdatePending = true;
        return;
    }
    const double zoom = zoomController->getZoom();
    const bool margins = viewLong("patchingmargin") != 0 && !getLocked();
    const double percent = margins ? patching_margin_percent() : 0;
    const t_rect minimum = view_rect(patcherView, "minimumviewspan");
    // A new content size can show or hide scroll bars, which changes the visible size the sums
    // started from. The pass is repeated until that size holds still, three times at most.
    for (int pass = 0; pass < 3; ++pass) {
        const int vw = viewport->getMaximumVisibleWidth(), vh = viewport->getMaximumVisibleHeight();
        // Visible size in canvas units: 800 pixels at zoom 2 show 400 units, and a margin of 50
        // percent is then 200.
        const double vcw = vw / zoom, vch = vh / zoom;
        const double mx = margins ? vcw * percent / 100 : 0, my = margins ? vch * percent / 100 : 0;
        const juce::Point<double> p = contentToCanvas(viewport->getViewPosition().toDouble());
        const double ax = keepViewOrigin ? std::max(p.x, 0.0) : 0, ay = keepViewOrigin ? std::max(p.y, 0.0) : 0;
        t_rect s{};
        if (patcher)
            jpatcher_boxspan(patcher, patcherView, 0, nullptr, &s);
        // The 0.0 in the list keeps the canvas origin inside the content, so left and top are
        // never positive and the offset below is never negative.
        const double left = std::min({s.x, minimum.x, 0.0, keepViewOrigin ? p.x : 0.0});
        const double top = std::min({s.y, minimum.y, 0.0, keepViewOrigin ? p.y : 0.0});
        // The second term adds the visible size in pixels, not in canvas units.
        const double right = std::max({ax + vcw, mx + vw, minimum.x + minimum.width, s.x + s.width + mx});
        const double bottom = std::max({ay + vch, my + vh, minimum.y + minimum.height, s.y + s.height + my});
        const juce::Point<int> tl(content_int(left * zoom), content_int(top * zoom));
        const juce::Point<int> br(content_int(right * zoom), content_int(bottom * zoom));

        // With left at -50 and zoom 2, tl.x is -100 and the offset becomes 100.
        const juce::Point<int> offset = -tl;
        // The stored mouse positions are content coordinates, so they move with the offset.
        // Otherwise a drag in progress would see the shift as mouse movement.
        const juce::Point<float> shift = (offset - zoomController->getWorldOffset()).toFloat();
        mouseDownPosition += shift;
        lastMousePosition += shift;
        zoomController->setWorldOffset(offset, true);
        content->setSize(extent(tl.x, br.x), extent(tl.y, br.y));
        // The canvas point read before the change is converted again with the new offset, which
        // keeps the same place at the top left.
        const juce::Point<double> at = canvasToContent(p);
        viewport->setViewPosition(content_int(at.x), content_int(at.y));
        clampViewPosition();
        if (viewport->getMaximumVisibleWidth() == vw && viewport->getMaximumVisibleHeight() == vh)
            break;
    }
    // This run also answers any update still queued.
    if (boundsQelem)
        qelem_unset(boundsQelem);
    boundsUpdatePending = false;
}

// Puts the canvas point at the top left of the view, as far as the clamping allows.
void PatcherComponent::scrollViewportTo(juce::Point<double> canvasPoint, bool animate)
{
    if (!viewport)
        return;
    const juce::Point<double> c = canvasToContent(canvasPoint);
    scrollContentTo({content_int(c.x), content_int(c.y)}, animate);
    clampViewPosition();
}

// Callers must have checked the viewport. A running animation is stopped first so that it cannot
// go on pulling the view elsewhere; an animation time of 0 means jumping.
void PatcherComponent::scrollContentTo(juce::Point<int> target, bool animate)
{
    viewport->stopScrollAnimation();
    if (animate && s_scrollanimatetime != 0)
        viewport->startScrollAnimation(target, s_scrollanimatetime);
    else
        viewport->setViewPosition(target);
}

// Scrolls no further than needed on each axis. If 100 to 500 is visible and the rectangle ends at
// 560, x becomes 560 - 400 = 160; a rectangle starting left of the view is aligned by its left
// edge instead.
void PatcherComponent::scrollViewportToShow(juce::Rectangle<double> r, bool animate)
{
    if (!viewport)
        return;
    // The bounds come first because they can move the view position, which is read just after.
    doUpdateBounds(false, true);
    const juce::Point<int> at = viewport->getViewPosition();
    const juce::Point<double> lt = contentToCanvas(at.toDouble());
    const juce::Point<double> rb = contentToCanvas(
        (at + juce::Point<int>(viewport->getMaximumVisibleWidth(), viewport->getMaximumVisibleHeight())).toDouble());
    double x = lt.x, y = lt.y;
    if (r.getX() < lt.x)
        x = r.getX();
    else if (r.getRight() > rb.x)
        x = r.getRight() - (rb.x - lt.x);
    if (r.getY() < lt.y)
        y = r.getY();
    else if (r.getBottom() > rb.y)
        y = r.getBottom() - (rb.y - lt.y);
    const juce::Point<double> c = canvasToContent({x, y});
    const juce::Point<int> target(content_int(c.x), content_int(c.y));
    if (target != at)
        scrollContentTo(target, animate);
    clampViewPosition();
}

void PatcherComponent::scrollSelectedObjectsIntoView(bool animate)
{
    const std::vector<t_object *> selection = getSelectedBoxObjects();
    if (viewLong("ismappingenabled") || selection.empty() || !patcher)
        return;
    std::vector<t_atom> av(selection.size());
    for (size_t i = 0; i < selection.size(); ++i)
        atom_setobj(&av[i], selection[i]);
    t_rect s{};
    jpatcher_boxspan(patcher, patcherView, static_cast<long>(av.size()), av.data(), &s);
    // Leaves 20 canvas units free on every side, hence 40 more in width and height.
    scrollViewportToShow({s.x - 20, s.y - 20, s.width + 40, s.height + 40}, animate);
}

// Zooms while keeping canvasPoint at the same place in this component. Returns true when the zoom
// is already as asked, false when it cannot be applied.
bool PatcherComponent::ZoomTo(double zoom, juce::Point<double> canvasPoint)
{
    if (!zoomController || !viewport)
        return false;
    // Zero or less has no inverse, and NaN no size.
    if (!std::isfinite(zoom) || zoom <= 0) {
        object_error(patcherView, "zoom factor %g is not above 0", zoom);
        return false;
    }
    // Values close to 1 snap to exactly 1, so 1.004 gives 1. Below, a change of less than 0.001
    // counts as none.
    if (zoom > 0.995 && zoom < 1.005)
        zoom = 1.0;
    if (std::abs(zoomController->getZoom() - zoom) < 0.001)
        return true;
    auto local = [this](juce::Point<double> canvas) {
        return getLocalPoint(content.get(), canvasToContent(canvas).toFloat());
    };
    const juce::Point<float> s0 = local(canvasPoint);
    zoomController->ZoomTo(zoom);
    const juce::Point<int> origin = zoomController->getWorldOffset();
    // With the view at the world offset, the origin that doUpdateBounds keeps is the canvas
    // origin, so the old scroll position does not stretch the newly zoomed content.
    viewport->setViewPosition(origin);
    doUpdateBounds(true, true);
    const juce::Point<float> s1 = local(canvasPoint);
    const juce::Point<int> at = viewport->getViewPosition();
    // A point that was at 300 and now lies at 420 moves the view by 120, which brings it back to
    // 300. The clamp after it can take some of that away near the edges.
    viewport->setViewPosition(at.x + juce::roundToInt(s1.x - s0.x), at.y + juce::roundToInt(s1.y - s0.y));
    clampViewPosition();
    for (auto &b : boxComponents)
        b->invalidateAllLayers();
    repaint();
    if (patcherView) {
        object_attr_touch(patcherView, gensym("zoomfactor"));
        object_method(patcherView, gensym("commandupdate"));
    }
    return true;
}

// Zooms around the centre of the selected boxes, or around the middle of the view when none are
// selected or mapping is on.
bool PatcherComponent::ZoomTo(double zoom)
{
    if (!viewport)
        return false;
    const std::vector<t_object *> selection = getSelectedBoxObjects();
    if (!viewLong("ismappingenabled") && !selection.empty() && patcher) {
        std::vector<t_atom> av(selection.size());
        for (size_t i = 0; i < selection.size(); ++i)
            atom_setobj(&av[i], selection[i]);
        t_rect s{};
        jpatcher_boxspan(patcher, patcherView, static_cast<long>(av.size()), av.data(), &s);
        const bool done = ZoomTo(zoom, {s.x + s.width / 2, s.y + s.height / 2});
        // The zoom holds the selection's centre where it was, which may be outside the view, so
        // the selection is scrolled in afterwards.
        if (done)
            scrollSelectedObjectsIntoView(false);
        return done;
    }
    const juce::Point<int> at = viewport->getViewPosition();
    const juce::Point<int> centre(at.x + viewport->getMaximumVisibleWidth() / 2,
                                  at.y + viewport->getMaximumVisibleHeight() / 2);
    return ZoomTo(zoom, contentToCanvas(centre.toDouble()));
}

/* Conversions. */

void PatcherComponent::screenToCanvas(int x, int y, double &cx, double &cy) const
{
    juce::Component *from = boxLayer ? boxLayer.get() : content.get();
    if (!from) {
        cx = x;
        cy = y;
        return;
    }
    // A null source component means screen coordinates.
    const juce::Point<float> local = from->getLocalPoint(nullptr, juce::Point<float>(float(x), float(y)));
    const juce::Point<double> c = contentToCanvas(content->getLocalPoint(from, local).toDouble());
    cx = c.x;
    cy = c.y;
}

void PatcherComponent::canvasToScreen(double cx, double cy, int &x, int &y) const
{
    juce::Component *to = boxLayer ? boxLayer.get() : content.get();
    const juce::Point<double> p = canvasToContent({cx, cy});
    // Truncated toward zero, as the toolkit's integer points are.
    const juce::Point<int> truncated(static_cast<int>(static_cast<float>(p.x)), static_cast<int>(static_cast<float>(p.y)));
    if (!to) {
        x = truncated.x;
        y = truncated.y;
        return;
    }
    const juce::Point<int> g = to->localPointToGlobal(to->getLocalPoint(content.get(), truncated));
    x = g.x;
    y = g.y;
}

juce::Point<double> PatcherComponent::componentPositionToCanvas(const juce::Component *c, juce::Point<float> p) const
{
    if (!content)
        return p.toDouble();
    return contentToCanvas(content->getLocalPoint(c, p).toDouble());
}

void PatcherComponent::quantizeCanvasPositionForCurrentZoomFactor(double &cx, double &cy) const
{
    const juce::Point<double> p = canvasToContent({cx, cy});
    // The small amount is added in double: in float it would vanish.
    const double x = juce::roundToInt(static_cast<double>(static_cast<float>(p.x)) + 1.5e-8);
    const double y = juce::roundToInt(static_cast<double>(static_cast<float>(p.y)) + 1.5e-8);
    const juce::Point<double> c = contentToCanvas({x, y});
    cx = c.x;
    cy = c.y;
}

// Clips the content's bounds by each ancestor in turn and converts what is left to canvas units;
// empty when nothing shows.
juce::Rectangle<double> PatcherComponent::getVisibleCanvasRect() const
{
    if (!content)
        return {};
    // The rectangle and the content's origin, in the space of each ancestor in turn.
    juce::Rectangle<int> r = content->getBounds();
    juce::Point<int> origin = content->getPosition();
    for (juce::Component *a = content->getParentComponent(); a; a = a->getParentComponent()) {
        r = r.getIntersection(a->getLocalBounds());
        if (r.isEmpty())
            return {};
        if (!a->getParentComponent())
            break;
        r += a->getPosition();
        origin += a->getPosition();
    }
    // Taking off the origin returns to content coordinates: content at -100 in a 300 wide parent
    // is clipped to 0 to 300, which is 100 to 400 of the content.
    const juce::Rectangle<int> local = r - origin;
    const juce::Point<double> tl = contentToCanvas(local.getTopLeft().toDouble());
    const juce::Point<double> br = contentToCanvas(local.getBottomRight().toDouble());
    return {tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}
