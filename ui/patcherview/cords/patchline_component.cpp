// A cord's component: it lies over the cord's bounds, unclipped, and hands
// the view's drawing context to the cord's "paint"; a selected cord gets a
// handle over the piece of cord next to each end.
#include "ui/patcherview/cords/patchline_component.h"

#include "graphics/draw/jgraphics_juce.h"
#include "patcher/cords/jpatchline.h"
#include "ui/patchcords/patchline_badges.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "ui/patcherview/patcherview.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>

namespace {

// A null cord stays null through the cast, which updateBadge and updatePulsation rely on for their
// own null tests.
t_jpatchline *record(t_object *cord)
{
    return reinterpret_cast<t_jpatchline *>(cord);
}

// The cord's start point, midpoints and end point as x y pairs.
std::vector<double> all_points(t_object *cord)
{
    std::vector<double> out;
    long ac = 0;
    t_atom *av = nullptr;
    // The attribute call allocates the atoms, so they are freed below once copied. The loop bound
    // drops an odd value at the end. A null cord or a failed query gives an empty list, which
    // callers see as 0 points.
    if (cord && object_attr_getvalueof(cord, gensym("allpoints"), &ac, &av) == ERR_NONE)
        for (long i = 0; i + 1 < ac; i += 2) {
            out.push_back(atom_getfloat(av + i));
            out.push_back(atom_getfloat(av + i + 1));
        }
    sysmem_freeptr(av);
    return out;
}

juce::Point<float> point_along(t_jpath *path, double distance)
{
    double x = 0, y = 0;
    jgraphics_path_getpointalongpath(path, distance, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Deletes the handles outside the array: a handle's going may re-enter it.
void delete_handles(std::vector<std::unique_ptr<PatchlineHandleComponent>> &handles)
{
    std::vector<std::unique_ptr<PatchlineHandleComponent>> going;
    going.swap(handles);
    while (!going.empty())
        going.pop_back();
}

}

/* Handles. */

PatchlineHandleComponent::PatchlineHandleComponent(PatcherComponent *o, PatchlineComponent *c, int index)
    : ZoomableComponent(o ? o->getZoomController() : nullptr), owner(o), cord(c), atEnd(index != 0)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    // Green marks the source end and red the destination end; paint draws the fill faintly until
    // the handle is hovered.
    outlineColour = atEnd ? juce::Colour(0xff8b0000u) : juce::Colour(0xff006400u);
    fillColour = atEnd ? juce::Colour(0xffff0000u) : juce::Colour(0xff90ee90u);
    if (juce::Component *layer = owner ? owner->getPatchingToolsLayer() : nullptr) {
        // Added hidden and shown only when no cord end is being dragged. A handle left hidden is
        // laid out again by visibilityChanged once it shows.
        layer->addChildComponent(this);
        if (!owner->isDraggingCordEnd())
            setVisible(true);
    }
    // Run here as well because visibilityChanged lays out only a handle that is showing, which a
    // hidden one or one without a visible parent is not.
    layout();
    updateComponentBounds();
}

PatchlineHandleComponent::~PatchlineHandleComponent()
{
    // Clears the owner's pointer only if it still names this handle, so that it is not left
    // dangling and another active handle is not lost.
    if (owner && owner->getActiveCordHandle() == this)
        owner->setActiveCordHandle(nullptr);
    // The patcher component would otherwise wait for the release of a press
    // it never hears again. Told after the deletion's caller is done: it may
    // be the patcher component itself, mid-way through ending a gesture.
    if (owner && !owner->isBeingDeleted() && (pressed || hovered)) {
        // What the callback needs is copied into locals, because this handle is gone when it runs.
        // The patcher component may be gone by then too, hence the safe pointer.
        juce::Component::SafePointer<PatcherComponent> alive(owner);
        const juce::Point<float> at = owner->getLocalPoint(this, getLocalBounds().getCentre().toFloat());
        const bool up = pressed, exit = hovered;
        const juce::int64 pressedAt = pressTime;
        juce::MessageManager::callAsync([alive, at, up, exit, pressedAt] {
            PatcherComponent *o = alive.getComponent();
            if (!o || o->isBeingDeleted())
                return;
            const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
            juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
            const juce::Time now = juce::Time::getCurrentTime();
            // If the gesture has ended in the meantime, no second release is sent.
            if (up && o->isTrackingGesture())
                o->mouseUp(juce::MouseEvent(source, at, mods.withoutMouseButtons(),
                                            juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, o, o,
                                            juce::Time(pressedAt), at, juce::Time(pressedAt), 1, false));
            // Tested again because handling the release may have deleted the patcher component.
            if (exit && alive)
                o->mouseExit(juce::MouseEvent(source, at, mods, juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, o,
                                              o, now, at, now, 0, false));
        });
    }
    outline.clear();
}

int PatchlineHandleComponent::getIndex() const
{
    // Counted afresh on each call, so the number stays right when midpoints come or go: on a cord
    // of 4 points the destination handle gives 3 and the source handle 0. Without points both give
    // 0.
    const size_t n = cord ? all_points(cord->getObject()).size() / 2 : 0;
    return atEnd && n > 0 ? static_cast<int>(n - 1) : 0;
}

// Only marks the old placing as void. Until layout runs again the handle draws nothing, takes no
// hits and has empty bounds.
void PatchlineHandleComponent::setCord(PatchlineComponent *c) noexcept
{
    cord = c;
    laidOut = false;
    outline.clear();
}

void PatchlineHandleComponent::layout()
{
    // Cleared first, so each early return leaves the handle not laid out instead of at its former
    // place.
    laidOut = false;
    outline.clear();
    t_object *c = cord ? cord->getObject() : nullptr;
    const std::vector<double> points = all_points(c);
    const size_t n = points.size() / 2;
    const size_t index = static_cast<size_t>(getIndex());
    t_jpath *path = c ? jpatchline_getpath(record(c)) : nullptr;
    if (!c || n < 2 || index >= n || !path)
        return;
    const double L = jgraphics_path_getlength(path);
    // Each piece is 6 long and keeps 3.6 clear of the cord's end. On a cord of length 100 the
    // source piece runs from 3.6 to 9.6 and the destination piece from 90.4 to 96.4.
    if (L >= 17.4) {
        pieceStart = point_along(path, atEnd ? L - 9.6 : 3.6);
        pieceEnd = point_along(path, atEnd ? L - 3.6 : 9.6);
    } else {
        // On a shorter cord the two pieces sit back to back about its middle. Length 15 gives f =
        // 1.5, so they run from 1.5 to 7.5 and from 7.5 to 13.5. Below 12 f turns negative, and it
        // stops at -3.
        const double f = std::max(-3.0, (L - 12) / 2);
        if (f >= 0) {
            pieceStart = point_along(path, atEnd ? L - f - 6 : f);
            pieceEnd = point_along(path, atEnd ? L - f : f + 6);
        } else {
            // Too short to hold a piece: a stub reaching out past the end.
            const float x = static_cast<float>(points[2 * index]), y = static_cast<float>(points[2 * index + 1]);
            // The stub is vertical whatever the cord's direction. With length 10, f is -1: the
            // source stub runs from y - 1 to y + 5 and the destination stub from y - 5 to y + 1,
            // which puts the centres at y + 2 and y - 2.
            const float from = static_cast<float>(atEnd ? -f - 6 : f), to = static_cast<float>(atEnd ? -f : f + 6);
            pieceStart = {x, y + from};
            pieceEnd = {x, y + to};
        }
    }
    const float length = pieceStart.getDistanceFrom(pieceEnd);
    // The centre lies 3 units from the piece's start, on the straight line between its ends. The
    // test avoids dividing by zero when the ends coincide.
    centre = length > 0 ? pieceStart + (pieceEnd - pieceStart) * (3.0f / length) : pieceStart;
    laidOut = true;
}

// Builds the circle in canvas coordinates on first use; layout and setCord empty it so that the
// next use follows the new centre.
void PatchlineHandleComponent::updatePath()
{
    if (laidOut && outline.isEmpty())
        outline.addEllipse(centre.x - 3, centre.y - 3, 6, 6);
}

juce::Rectangle<double> PatchlineHandleComponent::getTargetBoundsCanvasRelative() const
{
    if (!laidOut)
        return {};
    return {centre.x - 6.0, centre.y - 6.0, 12, 12};
}

bool PatchlineHandleComponent::hitTest(int x, int y)
{
    if (!laidOut || !owner)
        return false;
    // The outline is in canvas coordinates, so the point is converted to them and the test holds
    // at any zoom.
    const juce::Point<double> p = owner->componentPositionToCanvas(this, juce::Point<int>(x, y).toFloat());
    updatePath();
    return outline.contains(p.toFloat());
}

void PatchlineHandleComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    // Out of the way of the cord end it drags.
    if (pressed || !laidOut)
        return;
    // A circle 6 across in the middle of the 12 by 12 bounds; the margin of 3 leaves room for its
    // stroke. It is the same circle that hitTest checks, here relative to the component.
    juce::Path circle;
    circle.addEllipse(3, 3, 6, 6);
    circle.applyTransform(t);
    g.setColour(fillColour.withAlpha(hovered ? 1.0f : 0.3f));
    g.fillPath(circle);
    g.setColour(outlineColour);
    g.strokePath(circle, juce::PathStrokeType(1.0f));
}

void PatchlineHandleComponent::visibilityChanged()
{
    // Being visible is not enough: the parents must show too. The cord may have moved while the
    // handle was hidden, since PatchlineComponent::resized passes hidden handles by.
    if (isShowing()) {
        layout();
        updateComponentBounds();
    }
}

void PatchlineHandleComponent::updateCursor(const juce::ModifierKeys &mods)
{
    setMouseCursor(mods.isAltDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
}

void PatchlineHandleComponent::mouseEnter(const juce::MouseEvent &e)
{
    hovered = true;
    updateCursor(e.mods);
    // Being the active handle also keeps it alive when its cord is deselected; see
    // selectionStatusChanged.
    if (owner)
        owner->setActiveCordHandle(this);
}

void PatchlineHandleComponent::mouseExit(const juce::MouseEvent &)
{
    // Another handle may have become active already, and its claim must stand.
    if (owner && owner->getActiveCordHandle() == this)
        owner->setActiveCordHandle(nullptr);
    hovered = false;
}

void PatchlineHandleComponent::mouseMove(const juce::MouseEvent &e)
{
    // Checked on each move, so that pressing or releasing Alt over the handle shows at the next
    // movement.
    updateCursor(e.mods);
    if (owner)
        owner->mouseMove(e.getEventRelativeTo(owner));
}

void PatchlineHandleComponent::mouseDown(const juce::MouseEvent &e)
{
    pressed = true;
    // Kept for the destructor, which stamps the release it stands in for with the time of this
    // press.
    pressTime = e.eventTime.toMilliseconds();
    repaint();
    if (owner)
        owner->mouseDown(e.getEventRelativeTo(owner));
}

void PatchlineHandleComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (owner)
        owner->mouseDrag(e.getEventRelativeTo(owner));
}

void PatchlineHandleComponent::mouseUp(const juce::MouseEvent &e)
{
    // The owner's handling of the release may delete this handle, so its members are touched
    // afterwards only if it is still there.
    juce::Component::SafePointer<PatchlineHandleComponent> alive(this);
    if (owner)
        owner->mouseUp(e.getEventRelativeTo(owner));
    if (alive) {
        pressed = false;
        repaint();
    }
}

/* The cord. */

PatchlineComponent::PatchlineComponent(PatcherComponent *o, t_object *c) : SelectableComponent(o), cord(c)
{
    unclipped = true;
    getProperties().set(PROP_PATCHLINECOMPONENT, true);
    getProperties().set(PatcherComponent::PROP_SELECTED, false);
    // The cord takes no clicks from JUCE itself; its hover state is set from outside through
    // setMouseIsOver.
    setInterceptsMouseClicks(false, false);
    updateBadge();
}

PatchlineComponent::~PatchlineComponent()
{
    // The display is created with a plain new and held only by a safe pointer, so it must be
    // deleted by hand. If it has already gone, the pointer reads null.
    if (juce::Component *w = watchpointDisplay.getComponent())
        delete w;
    animation.reset();
    watchpointDisplay = nullptr;
    infoBadge.reset();
    badge.reset();
    delete_handles(handles);
}

t_symbol *PatchlineComponent::getType() const
{
    return gensym("patchline");
}

juce::Rectangle<double> PatchlineComponent::getTargetBoundsCanvasRelative() const
{
    t_rect r{0, 0, 0, 0};
    jpatchline_getbounds(record(cord), &r);
    return {r.x, r.y, r.width, r.height};
}

void PatchlineComponent::getLongestSegmentCanvasRelative(double &x1, double &y1, double &x2, double &y2) const
{
    x1 = y1 = x2 = y2 = 0;
    const std::vector<double> p = all_points(cord);
    // Starts below zero so that the first piece is taken even when its length is 0. Lengths are
    // compared squared, which needs no root: for (0,0), (0,10), (30,10) the values are 100 and
    // 900, and the second piece wins.
    double longest = -1;
    for (size_t i = 0; i + 3 < p.size(); i += 2) {
        const double dx = p[i + 2] - p[i], dy = p[i + 3] - p[i + 1];
        const double squared = dx * dx + dy * dy;
        // Of equal pieces the first stays.
        if (squared > longest) {
            longest = squared;
            x1 = p[i];
            y1 = p[i + 1];
            x2 = p[i + 2];
            y2 = p[i + 3];
        }
    }
}

void PatchlineComponent::selectionStatusChanged(bool selected)
{
    if (selected) {
        if (owner) {
            const int n = static_cast<int>(all_points(cord).size() / 2);
            handles.push_back(std::make_unique<PatchlineHandleComponent>(owner, this, 0));
            // The handle only tests this index for being nonzero. The lower limit of 1 keeps it a
            // destination handle even when the cord reports fewer than two points.
            handles.push_back(std::make_unique<PatchlineHandleComponent>(owner, this, std::max(1, n - 1)));
        }
        return;
    }
    // The handle under the pointer may be mid-drag: it stays.
    PatchlineHandleComponent *hovered = owner ? owner->getActiveCordHandle() : nullptr;
    std::unique_ptr<PatchlineHandleComponent> kept;
    for (auto &h : handles)
        if (h.get() == hovered)
            kept = std::move(h);
    // Moving the kept handle out left a null entry, which is removed before the rest are deleted.
    // The kept one then goes back into the list, so the cord still owns it.
    handles.erase(std::remove(handles.begin(), handles.end(), nullptr), handles.end());
    delete_handles(handles);
    if (kept)
        handles.push_back(std::move(kept));
}

void PatchlineComponent::movePatchlineHandleComponentToThisLine(PatchlineHandleComponent *handle)
{
    if (!handle || handle->getCord() == this)
        return;
    std::unique_ptr<PatchlineHandleComponent> taken;
    if (PatchlineComponent *old = handle->getCord()) {
        // Ownership passes from one cord's list to the other's, so the handle is never deleted on
        // the way. A handle that its cord does not hold in its list is left alone.
        for (auto it = old->handles.begin(); it != old->handles.end(); ++it)
            if (it->get() == handle) {
                taken = std::move(*it);
                old->handles.erase(it);
                break;
            }
    }
    if (!taken)
        return;
    handle->setCord(this);
    handles.push_back(std::move(taken));
}

bool PatchlineComponent::intersects(juce::Rectangle<int> rect, long &segment) const
{
    const juce::Rectangle<int> bounds = getBounds();
    if (rect.isEmpty() || bounds.isEmpty() || !rect.intersects(bounds))
        return false;
    // A rectangle around the whole cord is a hit without asking the cord, and then segment keeps
    // the caller's value. Callers should set it beforehand, as hitTest does.
    if (rect.contains(bounds))
        return true;
    if (!owner || !cord)
        return false;
    // Both corners are converted, because the cord tests in canvas coordinates; the size is then
    // their difference.
    const juce::Point<double> tl = owner->contentToCanvas(rect.getTopLeft().toDouble());
    const juce::Point<double> br = owner->contentToCanvas(rect.getBottomRight().toDouble());
    t_atom av[4], rv;
    atom_setfloat(av, tl.x);
    atom_setfloat(av + 1, tl.y);
    atom_setfloat(av + 2, br.x - tl.x);
    atom_setfloat(av + 3, br.y - tl.y);
    // Set to -1 beforehand, so that a cord which leaves no answer counts as missed. An answer of 0
    // or more is the segment hit.
    atom_setlong(&rv, -1);
    if (object_method_typed(cord, gensym("hittest"), 4, av, &rv) != ERR_NONE || atom_getlong(&rv) < 0)
        return false;
    segment = static_cast<long>(atom_getlong(&rv));
    return true;
}

bool PatchlineComponent::hitTest(int x, int y)
{
    if (!owner)
        return false;
    // At zoom 1 the side is 4 and the square starts 2 before the point; at zoom 2 it is 7 and
    // starts 3 before. The minimum of 1 matters at small zooms, where rounding would give an empty
    // square that never hits.
    const int side = std::max(1, juce::roundToInt(3.5 * owner->getZoomFactor()));
    const juce::Point<int> p = getPosition() + juce::Point<int>(x, y);
    long segment = 0;
    return intersects({p.x - side / 2, p.y - side / 2, side, side}, segment);
}

void PatchlineComponent::resized()
{
    // A change in the cord's size moves its ends, so the handles follow. Hidden ones wait for
    // visibilityChanged.
    for (auto &h : handles)
        if (h->isShowing()) {
            h->layout();
            h->updateComponentBounds();
        }
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    t_object *view = owner ? owner->patcherView : nullptr;
    if (!view || !cord)
        return;
    // The cord draws in canvas coordinates: move them to this component.
    const juce::Rectangle<double> r = getTargetBoundsCanvasRelative();
    // With the cord's bounds at (100, 50), the canvas point (120, 80) becomes (20, 30) in the
    // component before the zoom in t applies.
    const juce::AffineTransform toCanvas =
        juce::AffineTransform::translation(static_cast<float>(-r.getX()), static_cast<float>(-r.getY())).followedBy(t);
    if (mouseOver)
        paintHoverShadow(g, toCanvas);
    // The view has one current drawing context. The outer one is kept aside and put back after the
    // cord has painted, so that later drawing does not go to this cord's context.
    t_jgraphics *outer = patcherview_get_jgraphics(view);
    t_jgraphics *ctx = jgraphics_create_internal(g, toCanvas, r.getWidth(), r.getHeight());
    patcherview_set_jgraphics(view, ctx);
    // While boxes are being moved, a selected cord is drawn as unselected.
    const bool selected = isSelected() && !owner->movingBoxes;
    // object_method passes its arguments on as pointers, so the two flags are widened to pointer
    // size first.
    object_method(cord, gensym("paint"), view, reinterpret_cast<void *>(static_cast<t_atom_long>(selected ? 1 : 0)),
                  reinterpret_cast<void *>(static_cast<t_atom_long>(mouseOver ? 1 : 0)));
    // Must come before the destroy, or the view would still point at a freed context.
    patcherview_set_jgraphics(view, outer);
    jgraphics_destroy(ctx);
}

bool PatchlineComponent::isMultichannel() const
{
    return cord && jpatchline_ismultichannelsignal(record(cord));
}

void PatchlineComponent::setMouseIsOver(bool over)
{
    mouseOver = over;
    updateBadge();
    if (isMultichannel()) {
        // Repeated calls while the pointer stays over the cord keep the badge already there
        // instead of making a new one each time.
        if (over && !infoBadge)
            showTemporaryBadge();
        else if (!over)
            deleteTemporaryBadge();
    }
    repaint();
}

void PatchlineComponent::showTemporaryBadge()
{
    infoBadge = std::make_unique<PatchlineInfoBadgeComponent>(this);
    if (juce::Component *layer = owner ? owner->getPatchingToolsLayer() : nullptr)
        layer->addAndMakeVisible(*infoBadge);
    infoBadge->toFront(false);
    infoBadge->updateComponentBounds();
    infoBadge->repaint();
}

void PatchlineComponent::deleteTemporaryBadge()
{
    infoBadge.reset();
}

WatchpointDisplayComponent *PatchlineComponent::getWatchpointDisplay() const
{
    // Null when no display was made or it has since been deleted.
    return dynamic_cast<WatchpointDisplayComponent *>(watchpointDisplay.getComponent());
}

void PatchlineComponent::hiliteConnectedInletAndOutlet(bool on)
{
    if (!owner || !cord)
        return;
    // An end whose box has no component in this view is skipped. The index -1 clears the
    // highlight; the last argument tells outlet (true) from inlet (false).
    if (BoxComponent *src = owner->getBoxComponent(jpatchline_get_box1(cord)))
        src->setHilitedInletOutlet(on ? static_cast<int>(jpatchline_get_outletnum(cord)) : -1, true);
    if (BoxComponent *dst = owner->getBoxComponent(jpatchline_get_box2(cord)))
        dst->setHilitedInletOutlet(on ? static_cast<int>(jpatchline_get_inletnum(cord)) : -1, false);
}

// Black under a cord on a light editing background, white on a dark one.
void PatchlineComponent::paintHoverShadow(juce::Graphics &g, const juce::AffineTransform &t) const
{
    t_jpath *stroked = jpatchline_getstrokedpath(record(cord));
    juce::Path *outline = stroked ? jgraphics_juce_path_from_path(stroked) : nullptr;
    if (!outline)
        return;
    // A copy is transformed, so the cord's own stroked path stays in canvas coordinates.
    juce::Path shadowed(*outline);
    shadowed.applyTransform(t);
    t_jrgba bg{1, 1, 1, 1};
    if (owner && owner->patcher)
        object_attr_getjrgba(owner->patcher, gensym("editing_bgcolor"), &bg);
    // The weights add up to 1, so a grey of 0.2 gives 0.2 and a white shadow, while the default
    // white gives 1 and a black one.
    const double luminance = 0.299 * bg.red + 0.587 * bg.green + 0.114 * bg.blue;
    // The root of the determinant is the scale of the transform: at twice the size the determinant
    // is 4 and the radius 4. Very small scales still get a radius of 1.
    const int radius = std::max(1, juce::roundToInt(2 * std::sqrt(std::abs(t.getDeterminant()))));
    juce::DropShadow(luminance > 0.5 ? juce::Colours::black : juce::Colours::white, radius, {}).drawForPath(g, shadowed);
}

void PatchlineComponent::updateBadge()
{
    const t_jpatchline *x = record(cord);
    // Either flag is enough to keep the badge; it goes only when both are off.
    if (!x || (!x->l_wiretap && !x->l_disabled)) {
        badge.reset();
        return;
    }
    // Made once and then reused; later calls only place and repaint it, so this can be called
    // after each change to the cord.
    if (!badge) {
        badge = std::make_unique<PatchlineBadgeComponent>(this);
        if (juce::Component *layer = owner ? owner->getPatchingToolsLayer() : nullptr)
            layer->addAndMakeVisible(*badge);
        badge->toFront(false);
    }
    badge->updateComponentBounds();
    badge->repaint();
}

void PatchlineComponent::updatePulsation()
{
    const t_jpatchline *x = record(cord);
    const int state = x ? x->l_pulsate : 0;
    // State 0 does not remove a running animation but asks it to continue; deleteAnimation is what
    // drops it.
    if (state == 0) {
        if (animation)
            animation->triggerContinueAnimation();
        return;
    }
    if (!animation) {
        animation = std::make_unique<PatchlineMessageAnimation>(this, 500, 20, 250, 20.0f);
        if (juce::Component *layer = owner ? owner->getPatchingToolsLayer() : nullptr)
            layer->addAndMakeVisible(*animation);
    }
    // Any nonzero state other than 2 and 3 takes the last branch.
    if (state == 2)
        animation->triggerCompleteLineAnimation(false);
    else if (state == 3)
        animation->triggerPendingAnimation();
    else
        animation->triggerBreakpointAnimation();
}

void PatchlineComponent::deleteAnimation()
{
    animation.reset();
}

void PatchlineComponent::watchpointGotMessage()
{
    // A message can arrive when updateBadge has already removed the badge; it is then ignored.
    if (!badge)
        return;
    badge->repaint();
    WatchpointDisplayComponent *w = getWatchpointDisplay();
    if (!w) {
        // The safe pointer does not own the display, so the destructor deletes it. Later messages
        // reuse the same one for as long as it exists.
        w = new WatchpointDisplayComponent(this);
        watchpointDisplay = w;
    }
    w->show();
}
