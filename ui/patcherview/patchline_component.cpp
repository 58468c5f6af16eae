// A cord's component: it lies over the cord's bounds, unclipped, and hands
// the view's drawing context to the cord's "paint"; a selected cord gets a
// handle at each end.
#include "ui/patcherview/patchline_component.h"

#include "graphics/draw/jgraphics_juce.h"
#include "patcher/cords/jpatchline.h"
#include "ui/patcherview/patcher_component.h"
#include "ui/patcherview/patchline_drawing.h"
#include "ui/patcherview/patcherview.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

// Shows one cord in a patcher view, with a draggable handle at each end while it is selected. The
// cord's component takes no clicks itself: intersects answers hit tests, and the handles pass
// their mouse events to the PatcherComponent, which carries out the drag. Painting lends the view
// a temporary drawing context and lets the cord object draw itself. The component owns its
// handles, badge and animation, and a handle in use can move to another cord's component.
t_jpatchline *record(t_object *cord)
{
    return reinterpret_cast<t_jpatchline *>(cord);
}

}

/* Handles. */

PatchlineHandleComponent::PatchlineHandleComponent(PatcherComponent *o, PatchlineComponent *c, bool inlet)
    : ZoomableComponent(o ? o->getZoomController() : nullptr), owner(o), cord(c), atInlet(inlet)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    // The handle joins the layer hidden and is shown once its bounds are set, so it does not flash
    // up in the wrong place. Without an owner or layer it stays without a parent.
    if (juce::Component *layer = owner ? owner->getPatchingToolsLayer() : nullptr) {
        layer->addChildComponent(this);
        updateComponentBounds();
        setVisible(true);
    }
}

PatchlineHandleComponent::~PatchlineHandleComponent() = default;

void PatchlineHandleComponent::mouseEnter(const juce::MouseEvent &)
{
    hovered = true;
    if (owner)
        owner->setActiveCordHandle(this);
}

void PatchlineHandleComponent::mouseExit(const juce::MouseEvent &)
{
    hovered = false;
    // Another handle may have become the active one before this exit arrives, so it is cleared
    // only if it is still this one.
    if (owner && owner->getActiveCordHandle() == this)
        owner->setActiveCordHandle(nullptr);
}

void PatchlineHandleComponent::mouseMove(const juce::MouseEvent &e)
{
    setMouseCursor(e.mods.isAltDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
    if (owner)
        owner->mouseMove(e.getEventRelativeTo(owner));
}

void PatchlineHandleComponent::mouseDown(const juce::MouseEvent &e)
{
    pressed = true;
    repaint();
    // Positions arrive relative to this small handle; converted, they reach the owner as if it had
    // been clicked directly.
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
    // The owner's mouseUp ends the drag and may delete this handle, so members are touched again
    // only if the pointer is still set.
    juce::Component::SafePointer<PatchlineHandleComponent> alive(this);
    if (owner)
        owner->mouseUp(e.getEventRelativeTo(owner));
    if (alive) {
        pressed = false;
        repaint();
    }
}

juce::Rectangle<double> PatchlineHandleComponent::getTargetBoundsCanvasRelative() const
{
    double x = 0, y = 0;
    t_object *c = cord ? cord->getObject() : nullptr;
    if (!c)
        return {};
    const t_zov_err err = atInlet ? jpatchline_getendpoint(c, &x, &y) : jpatchline_getstartpoint(c, &x, &y);
    if (err != ERR_NONE)
        return {};
    // A square of 7 by 7 centred on the cord's end: an end at (100, 50) gives a corner at (96.5,
    // 46.5). A failed lookup gives an empty rectangle instead.
    return {x - 3.5, y - 3.5, 7, 7};
}

void PatchlineHandleComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    // Out of the way of the cord end it drags.
    if (pressed)
        return;
    juce::Path circle;
    circle.addEllipse(0.5f, 0.5f, 6, 6);
    circle.applyTransform(t);
    const juce::Colour fill = atInlet ? juce::Colour(0xffff0000u) : juce::Colour(0xff90ee90u);
    const juce::Colour outline = atInlet ? juce::Colour(0xff8b0000u) : juce::Colour(0xff006400u);
    g.setColour(fill.withAlpha(hovered ? 1.0f : 0.3f));
    g.fillPath(circle);
    g.setColour(outline);
    g.strokePath(circle, juce::PathStrokeType(1.0f));
}

/* The cord. */

PatchlineComponent::PatchlineComponent(PatcherComponent *o, t_object *c) : SelectableComponent(o), cord(c)
{
    unclipped = true;
    getProperties().set(PROP_PATCHLINECOMPONENT, true);
    getProperties().set(PatcherComponent::PROP_SELECTED, false);
    // Clicks pass through to what lies below, as the bounds of a diagonal cord cover much space
    // that is not the cord.
    setInterceptsMouseClicks(false, false);
    updateBadge();
}

PatchlineComponent::~PatchlineComponent()
{
    // The display was made with new and is held by a pointer that does not own it, so it has to be
    // deleted here if it still exists.
    if (WatchpointDisplayComponent *w = watchpointDisplay.getComponent())
        delete w;
    // Goes before the badge because it was given the badge's raw pointer when it was made.
    animation.reset();
    badge.reset();
    while (!handles.empty())
        handles.pop_back();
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

void PatchlineComponent::selectionStatusChanged(bool selected)
{
    if (selected) {
        if (owner) {
            // The first handle sits at the outlet end, the second at the inlet end.
            handles.push_back(std::make_unique<PatchlineHandleComponent>(owner, this, false));
            handles.push_back(std::make_unique<PatchlineHandleComponent>(owner, this, true));
        }
        return;
    }
    // The handle under the pointer may be mid-drag: it stays.
    PatchlineHandleComponent *hovered = owner ? owner->getActiveCordHandle() : nullptr;
    // Moving the active handle out leaves an empty pointer in the vector, so emptying the vector
    // destroys the others but not this one. An active handle of another cord matches nothing here.
    std::unique_ptr<PatchlineHandleComponent> kept;
    for (auto &h : handles)
        if (h.get() == hovered)
            kept = std::move(h);
    while (!handles.empty())
        handles.pop_back();
    if (kept)
        handles.push_back(std::move(kept));
}

void PatchlineComponent::movePatchlineHandleComponentToThisLine(PatchlineHandleComponent *handle)
{
    if (!handle || handle->getCord() == this)
        return;
    std::unique_ptr<PatchlineHandleComponent> taken;
    if (PatchlineComponent *old = handle->getCord()) {
        for (auto it = old->handles.begin(); it != old->handles.end(); ++it)
            if (it->get() == handle) {
                // Ownership moves into taken before the entry is erased, so the handle survives
                // the change of cord. The break is needed because erase invalidates the iterator.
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
    // A cord wholly inside the rectangle is hit without asking which segment, so segment keeps the
    // caller's value; it is written only when the hittest below succeeds.
    if (rect.contains(bounds))
        return true;
    if (!owner || !cord)
        return false;
    const juce::Point<double> tl = owner->contentToCanvas(rect.getTopLeft().toDouble());
    const juce::Point<double> br = owner->contentToCanvas(rect.getBottomRight().toDouble());
    t_atom av[4], rv;
    // hittest takes corner and size, not two corners: canvas corners (10, 20) and (40, 60) go out
    // as 10, 20, 30, 40.
    atom_setfloat(av, tl.x);
    atom_setfloat(av + 1, tl.y);
    atom_setfloat(av + 2, br.x - tl.x);
    atom_setfloat(av + 3, br.y - tl.y);
    // Preset to -1 so that a hittest which leaves no result counts as a miss; segment 0 is a valid
    // hit.
    atom_setlong(&rv, -1);
    if (object_method_typed(cord, gensym("hittest"), 4, av, &rv) != ERR_NONE || atom_getlong(&rv) < 0)
        return false;
    segment = static_cast<long>(atom_getlong(&rv));
    return true;
}

void PatchlineComponent::resized()
{
    for (auto &h : handles)
        if (h->isShowing())
            h->updateComponentBounds();
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    t_object *view = owner ? owner->patcherView : nullptr;
    if (!view || !cord)
        return;
    // The cord draws in canvas coordinates: move them to this component.
    const juce::Rectangle<double> r = getTargetBoundsCanvasRelative();
    // With bounds starting at (200, 80), a cord point at (210, 95) lands at (10, 15) before t is
    // applied.
    const juce::AffineTransform toCanvas =
        juce::AffineTransform::translation(static_cast<float>(-r.getX()), static_cast<float>(-r.getY())).followedBy(t);
    if (mouseOver)
        paintHoverShadow(g, toCanvas);
    // The view's previous context is kept and put back before the temporary one is destroyed, so
    // the view is not left pointing at a dead context.
    t_jgraphics *outer = patcherview_get_jgraphics(view);
    t_jgraphics *ctx = jgraphics_create_internal(g, toCanvas, r.getWidth(), r.getHeight());
    patcherview_set_jgraphics(view, ctx);
    const bool selected = isSelected() && !owner->movingBoxes;
    object_method(cord, gensym("paint"), view, reinterpret_cast<void *>(static_cast<t_atom_long>(selected ? 1 : 0)),
                  reinterpret_cast<void *>(static_cast<t_atom_long>(mouseOver ? 1 : 0)));
    patcherview_set_jgraphics(view, outer);
    jgraphics_destroy(ctx);
}

void PatchlineComponent::setMouseIsOver(bool over)
{
    mouseOver = over;
    updateBadge();
    repaint();
}

void PatchlineComponent::hiliteConnectedInletAndOutlet(bool on)
{
    if (!owner || !cord)
        return;
    // An index of -1 takes the highlight away. The last argument separates the two calls: true for
    // the outlet of the source box, false for the inlet of the destination.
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
    // Works on a copy, since applyTransform would otherwise alter the cord's own stroked path.
    juce::Path shadowed(*outline);
    shadowed.applyTransform(t);
    t_jrgba bg{1, 1, 1, 1};
    if (owner && owner->patcher)
        object_attr_getjrgba(owner->patcher, gensym("editing_bgcolor"), &bg);
    // The weights add up to 1, so a grey of 0.2 gives 0.2 and a white shadow, while the default
    // white gives 1 and a black one.
    const double luminance = 0.299 * bg.red + 0.587 * bg.green + 0.114 * bg.blue;
    // The root of the determinant is the scale of t: at scale 2 the radius is 4, while at 0.2 it
    // would round to 0 and is held at 1.
    const int radius = std::max(1, juce::roundToInt(2 * std::sqrt(std::abs(t.getDeterminant()))));
    juce::DropShadow(luminance > 0.5 ? juce::Colours::black : juce::Colours::white, radius, {}).drawForPath(g, shadowed);
}

void PatchlineComponent::updateBadge()
{
    const t_jpatchline *x = record(cord);
    // A cord that is neither wiretapped nor disabled has no badge, which also makes
    // watchpointGotMessage return early.
    if (!x || (!x->l_wiretap && !x->l_disabled)) {
        badge.reset();
        return;
    }
    if (!badge) {
        badge = std::make_unique<PatchlineBadgeComponent>(this);
        if (juce::Component *layer = owner ? owner->getPatchingToolsLayer() : nullptr)
            layer->addAndMakeVisible(*badge);
    }
    badge->repaint();
}

void PatchlineComponent::updatePulsation()
{
    const t_jpatchline *x = record(cord);
    const int state = x ? x->l_pulsate : 0;
    if (state == 0) {
        if (animation)
            animation->triggerContinueAnimation();
        return;
    }
    // Created at the first nonzero state and then reused. State 0 does not destroy it but tells it
    // to continue.
    if (!animation) {
        animation = std::make_unique<PatchlineMessageAnimation>(this, badge.get(), 500, 20, 250, 20.0f,
                                                                juce::Colours::transparentBlack);
        if (juce::Component *layer = owner ? owner->getPatchingToolsLayer() : nullptr)
            layer->addChildComponent(*animation);
    }
    // State 2 runs the complete line, 3 shows as pending, and other nonzero values count as a
    // breakpoint.
    if (state == 2)
        animation->triggerCompleteLineAnimation(false);
    else if (state == 3)
        animation->triggerPendingAnimation();
    else
        animation->triggerBreakpointAnimation();
}

void PatchlineComponent::watchpointGotMessage()
{
    if (!badge)
        return;
    badge->repaint();
    // Tested on each message because the display can be deleted elsewhere, which empties this
    // pointer; a new one is then made.
    if (!watchpointDisplay) {
        auto *w = new WatchpointDisplayComponent(this);
        watchpointDisplay = w;
        if (juce::Component *layer = owner ? owner->getPatchingToolsLayer() : nullptr)
            layer->addChildComponent(w);
    }
    watchpointDisplay->show();
}
