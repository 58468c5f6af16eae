// The rubber band: which boxes and cords a rectangle of the content
// touches, and the window-size outline the pointer may grab.
#include "ui/patcherview/component/patcher_component.h"

#include "core/object/messages/dispatch.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool selected_at_drag_start(const juce::Component &c)
{
    return c.getProperties()[PatcherComponent::PROP_SELECTED_AT_DRAG_START];
}

}

void PatcherComponent::repaintDragRect()
{
    if (content && !rubberBandRect.isEmpty())
        content->repaint(rubberBandRect.expanded(1));
}

// Rebuilds the selection from nothing on each call, so boxes a shrinking band no longer touches
// drop out again. A null rect takes every eligible box or cord. A kind whose flag is false keeps
// the selection it has.
void PatcherComponent::selectWithin(bool doBoxes, bool doCords, const juce::Rectangle<int> *rect, bool toggle)
{
    if (getLocked())
        return;
    const bool presentation = getPresentation();
    if (doBoxes) {
        const bool foreground = boxLayer && boxLayer->isVisible();
        const bool background =
            backgroundLayer && backgroundLayer->isVisible() && !(patcher && jpatcher_get_bglocked(patcher));
        // Component bounds are in zoomed pixels and include the margin, so the margin is scaled
        // before it is taken off.
        const double inset = BoxComponent::getMargin() * getZoomFactor();
        juce::Array<SelectableComponent *> chosen;
        for (auto &b : boxComponents) {
            // The record's flags: a band step reads them for every box.
            const auto *record = reinterpret_cast<const t_jbox *>(b->box);
            // Background boxes need their layer visible and unlocked, the others need the box
            // layer visible; presentation also leaves out boxes not marked for it.
            if (!(record->b_background ? background : foreground) || (presentation && !record->b_presentation))
                continue;
            bool on = true;
            if (rect) {
                const juce::Rectangle<double> area = b->getBounds().toDouble().reduced(inset);
                const bool touching = !area.isEmpty() && area.intersects(rect->toDouble());
                // With toggle, a box selected at the start drops out when touched (true != true)
                // and stays when not (false != true).
                on = touching != (toggle && selected_at_drag_start(*b));
            }
            // A group may have put this box in the list already, hence the check for duplicates.
            if (on && !handleBoxGroup(b.get(), &chosen))
                chosen.addIfNotAlreadyThere(b.get());
        }
        boxSelection.setSelectedComponents(chosen);
    }
    if (doCords && !presentation && cordLayer && cordLayer->isVisible()) {
        juce::Array<SelectableComponent *> chosen;
        for (auto &c : cordComponents) {
            bool on = true;
            if (rect) {
                long segment = 0;
                on = c->intersects(*rect, segment) != (toggle && selected_at_drag_start(*c));
            }
            if (on)
                chosen.add(c.get());
        }
        cordSelection.setSelectedComponents(chosen);
    }
}

// Only ever sets the edge flags to true on a hit, so callers start them at false; deviceSize is
// always written. The view's owner may forbid either direction by clearing the longs, which start
// at 1.
void PatcherComponent::canSizeOpenRect(const juce::MouseEvent &e, bool &onWidthEdge, bool &onHeightEdge,
                                       bool &deviceSize)
{
    long widthAllowed = 1, heightAllowed = 1;
    deviceSize = false;
    if (t_object *owner = patcherView ? object_attr_getobj(patcherView, S("owner")) : nullptr)
        if (method m = zgetfn(owner, S("cansizeopenrect")))
            fn_cast<void (*)(t_object *, long *, long *)>(m)(owner, &widthAllowed, &heightAllowed);
    if (!widthAllowed)
        onWidthEdge = false;
    double w = 0, h = 0;
    // A fixed height means the device width is what gets sized. Without a patcher both sizes stay
    // 0 and no edge is hit.
    if (!heightAllowed) {
        onHeightEdge = false;
        deviceSize = true;
        if (patcher) {
            w = object_attr_getfloat(patcher, S("devicewidth"));
            h = object_attr_getfloat(patcher, S("deviceheight"));
        }
    } else if (patcher) {
        t_rect open{};
        object_attr_get_rect(patcher, S("openrect"), &open);
        w = open.width;
        h = open.height;
    }
    const juce::Point<double> p = componentPositionToCanvas(e.eventComponent, e.position);
    // The tolerance is 2 canvas units: for a 640 by 480 outline, x from 638 to 642 with y below
    // 482 hits the width edge. Near the corner both edges can hit.
    if (widthAllowed && w > 0 && std::abs(p.x - w) <= 2 && (h < 1 || p.y < h + 2))
        onWidthEdge = true;
    if (heightAllowed && h != 0 && std::abs(p.y - h) <= 2 && (w < 1 || p.x < w + 2))
        onHeightEdge = true;
}
