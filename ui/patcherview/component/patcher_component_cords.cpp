// Drawing cords from outlets to inlets (or back), choosing the port they
// would connect to from where the pointer is and where it is heading,
// re-wiring selected cords by an end handle, clicks on cords and dragging
// their segments, and finishing or dropping the cords being drawn.
#include "ui/patcherview/component/patcher_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/record/jpatcher_traverse.h"
#include "ui/patchcords/patchline_edit.h"
#include "ui/editing/hittest.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_jpatchline *rec(t_object *cord)
{
    return reinterpret_cast<t_jpatchline *>(cord);
}

t_jbox *jb(t_object *box)
{
    return reinterpret_cast<t_jbox *>(box);
}

long engine_modifiers(const juce::MouseEvent &e)
{
    return zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
}

bool is_port_hit(int hit)
{
    return hit == HITTEST_INLET || hit == HITTEST_OUTLET;
}

// The horizontal distance from port 0 to port 1, or 40.
double port_spacing(t_object *box, bool fromOutlet)
{
    auto distance = [box](long isoutlet) {
        t_rect a{}, b{};
        jbox_ioplacement(jb(box), nullptr, 0, &a, nullptr, isoutlet);
        jbox_ioplacement(jb(box), nullptr, 1, &b, nullptr, isoutlet);
        return b.x - a.x;
    };
    // A cord drawn from an outlet lands on inlets, so the inlet spacing is tried first for it.
    // With fewer than two inlets, or for a cord drawn from an inlet, the outlet spacing is used.
    if (fromOutlet && jbox_numinlets(jb(box)) >= 2)
        return distance(0);
    if (jbox_numoutlets(jb(box)) >= 2)
        return distance(1);
    return 40;
}

// Compares pointers and never reads through the cord, so it can be asked about one that may
// already be freed. A null patcher owns none.
bool is_own_cord(t_object *patcher, t_object *cord)
{
    for (t_object *l = patcher ? jpatcher_get_firstline(patcher) : nullptr; l; l = jpatchline_get_nextline(l))
        if (l == cord)
            return true;
    return false;
}

bool holds_box(long count, const t_atom *atoms, t_object *box)
{
    for (long i = 0; i < count; ++i)
        if (atom_getobj(atoms + i) == box)
            return true;
    return false;
}

}

// Records what the pointer is near and tells the listeners about the change. An unchanged triple
// returns at once, so a still pointer does not send repeated enter and exit calls.
void PatcherComponent::updateMouseNearParameters(int hit, juce::Component *near, long index)
{
    if (hit == nearHit && near == nearComponent.getComponent() && index == nearIndex)
        return;
    // The other kinds of hit, such as HITTEST_BOX, are recorded but announce nothing. The box is
    // null when the component is not a BoxComponent.
    auto tell = [this](int kind, juce::Component *c, long i, bool enter) {
        auto *box = dynamic_cast<BoxComponent *>(c);
        const int port = static_cast<int>(i);
        eachListener([&](PatcherComponentListener &l) {
            switch (kind) {
            case HITTEST_INLET:
                enter ? l.mouseEnterInletArea(this, box, port) : l.mouseExitInletArea(this, box, port);
                break;
            case HITTEST_OUTLET:
                enter ? l.mouseEnterOutletArea(this, box, port) : l.mouseExitOutletArea(this, box, port);
                break;
            case HITTEST_LINE:
                enter ? l.mouseEnterLine(this, c) : l.mouseExitLine(this, c);
                break;
            case HITTEST_LINE_LOCKED:
                enter ? l.mouseEnterLineLocked(this, c) : l.mouseExitLineLocked(this, c);
                break;
            default:
                break;
            }
        });
    };
    // The exit goes out with the old values before they are overwritten, and the enter once the
    // new ones are in place, so a listener that reads the fields sees the matching state.
    tell(nearHit, nearComponent.getComponent(), nearIndex, false);
    nearHit = hit;
    nearComponent = near;
    nearIndex = index;
    tell(hit, near, index, true);
}

// Newest position first, ten at most. Canvas coordinates keep the history valid when the view
// scrolls; updateHighlightedInletOrOutlet takes the motion from its first and last entries.
void PatcherComponent::addMousePositionToHistory(const juce::MouseEvent &e)
{
    mouseHistory.insert(mouseHistory.begin(), componentPositionToCanvas(e.eventComponent, e.position));
    if (mouseHistory.size() > 10)
        mouseHistory.erase(mouseHistory.begin() + 10);
}

std::vector<t_object *> PatcherComponent::getPendingCords() const
{
    std::vector<t_object *> out;
    for (const PendingCord &p : pendingCords)
        out.push_back(p.cord);
    return out;
}

void PatcherComponent::setActiveCordHandle(PatchlineHandleComponent *handle)
{
    activeCordHandle = handle;
}

// Drops the references to the cord but does not free it. A segment drag on the same cord ends too.
void PatcherComponent::forgetPendingCord(t_object *cord)
{
    pendingCords.erase(std::remove_if(pendingCords.begin(), pendingCords.end(),
                                      [cord](const PendingCord &p) { return p.cord == cord; }),
                       pendingCords.end());
    if (draggedSegmentCord && draggedSegmentCord->getObject() == cord)
        draggedSegmentCord = nullptr;
}

// Clears the near state without calling the listeners, unlike updateMouseNearParameters.
void PatcherComponent::forgetNear(juce::Component *going)
{
    if (!going || nearComponent.getComponent() != going)
        return;
    nearHit = HITTEST_NONE;
    nearComponent = nullptr;
    nearIndex = 0;
}

// One gesture has one transaction: while it is open, further calls do nothing. abandonPendingLine
// or a drop back in finishPendingLine closes it.
void PatcherComponent::openGestureTransaction(const char *key)
{
    if (transactionOpen || !controller)
        return;
    jpatchercontroller_begintransaction_localized(controller, S(key));
    transactionOpen = true;
}

// Creates a cord with one end fixed at the given port and the other following the pointer. The
// caller gets null if no cord could be made; otherwise the cord is also on the pending list until
// it is finished or abandoned.
t_object *PatcherComponent::startConnecting(t_object *box, long index, bool fromOutlet)
{
    t_atom av[5];
    // The atoms are the patcher, the source box with its outlet, and the destination box with its
    // inlet. The loose end is a null box with port -1.
    atom_setobj(av, patcher);
    atom_setobj(av + 1, fromOutlet ? box : nullptr);
    atom_setlong(av + 2, fromOutlet ? index : -1);
    atom_setobj(av + 3, fromOutlet ? nullptr : box);
    atom_setlong(av + 4, fromOutlet ? -1 : index);
    auto *cord = patcher ? static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatchline"), 5, av)) : nullptr;
    pendingFromOutlet = fromOutlet;
    if (!cord)
        return nullptr;
    pendingCords.push_back({cord, -1});
    eachListener([&](PatcherComponentListener &l) { l.mouseConnectBegin(this); });
    jpatchline_set_straightthresh(cord, segmentedConnecting ? 5.0 : 0.0);
    // No mouse event is passed in, so the pointer is asked for directly and converted from screen
    // coordinates.
    const juce::Point<float> screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const juce::Point<double> at =
        content ? content->getLocalPoint(nullptr, screen).toDouble() : getLocalPoint(nullptr, screen).toDouble();
    const juce::Point<double> c = contentToCanvas(at);
    // The loose end is a midpoint: the last one when drawing from an outlet, the first when
    // drawing from an inlet. updatePendingLinesEndpoint relies on it being there and moves it
    // rather than adding another.
    jpatchline_insertsegment(rec(cord), fromOutlet ? -1 : 0, c.x, c.y);
    updatePendingLinesEndpoint(at);
    return cord;
}

// Adds a further midpoint at the loose end. The previous one stays where it is as a corner, since
// later updates move just the new one.
void PatcherComponent::insertPendingLineEndpoint(t_object *cord, juce::Point<double> contentPoint)
{
    if (!cord)
        return;
    const juce::Point<double> c = contentToCanvas(contentPoint);
    jpatchline_insertsegment(rec(cord), pendingFromOutlet ? -1 : 0, c.x, c.y);
}

// Moves the loose end of every pending cord to the pointer, then looks for the port they would
// connect to.
void PatcherComponent::updatePendingLinesEndpoint(juce::Point<double> contentPoint)
{
    if (pendingCords.empty())
        return;
    const juce::Point<double> c = contentToCanvas(contentPoint);
    for (const PendingCord &p : pendingCords) {
        auto *nearBox = dynamic_cast<BoxComponent *>(nearComponent.getComponent());
        // The spacing follows the box the pointer is near, or else the box the ends came from.
        // With neither, the last spacing stays in use. The near box is the one found by the
        // previous update, since the search runs after this loop.
        if (t_object *spacingBox = nearBox ? nearBox->box : cordEndOriginBox)
            pendingSpacing = port_spacing(spacingBox, pendingFromOutlet);
        // Cords moved together fan out like their ports: with port 1 grabbed and a spacing of 20,
        // the cord from port 3 is drawn 40 to the right.
        const double offset = multiCordOffsets ? double(p.earlierPort - cordEndOriginPort) * pendingSpacing : 0.0;
        const long n = jpatchline_get_nummidpoints(p.cord);
        jpatchline_setmidpoint(rec(p.cord), pendingFromOutlet ? n - 1 : 0, c.x + offset, c.y);
        if (movingCordEnds) {
            t_atom one, rv;
            atom_setlong(&one, 1);
            object_method_typed(p.cord, S("straighten"), 1, &one, &rv);
        }
    }
    updateHighlightedInletOrOutlet(c.x, c.y);
}

// Finds the port the pending cords would connect to and records it as the near port, which
// finishPendingLine later uses. Candidate boxes are narrowed step by step in one array, then the
// nearest port is taken if all the cords fit there.
void PatcherComponent::updateHighlightedInletOrOutlet(double x, double y)
{
    if (pendingCords.empty())
        return;
    // The first pending cord stands for all of them in direction, anchor box and the wedge test.
    t_object *first = pendingCords.front().cord;
    const bool fromOutlets = jpatchline_get_box1(first) != nullptr;
    t_object *anchor = fromOutlets ? jpatchline_get_box1(first) : jpatchline_get_box2(first);
    _HitTestResult hit = HITTEST_NONE;
    t_object *hitBox = nullptr;
    long hitIndex = 0;
    jpatcher_hittest(patcher, patcherView, &hit, &hitBox, &hitIndex, x, y);
    // Over the cord's own box no port is sought. The near state becomes the box itself, which is
    // not a port, so releasing here connects nothing.
    if (hitBox && hitBox == anchor) {
        updateMouseNearParameters(HITTEST_BOX, getBoxComponent(anchor), 0);
        return;
    }
    t_object *target = nullptr;
    long port = -1;
    long count = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_getboxes(patcher, &count, &boxes) == 0 && boxes) {
        // Normally boxes within 100 units of the pointer on each side are considered. In segmented
        // connecting it is 1 unit, so the pointer has to be practically on the box.
        const t_rect square = segmentedConnecting ? t_rect{x - 1, y - 1, 2, 2} : t_rect{x - 100, y - 100, 200, 200};
        jpatcher_rectintersectsboxrect(patcher, &square, S("patching_rect"), &count, boxes);
        // Heading somewhere: only ports in the wedge ahead of the pointer.
        if (mouseHistory.size() >= 2 && count > 0) {
            const juce::Point<double> N = mouseHistory.front(), O = mouseHistory.back();
            const juce::Point<double> motion = N - O;
            const double length = std::hypot(motion.x, motion.y);
            // Less than 4 units of movement over the history is too little to give a direction,
            // and the wedge is skipped. This also keeps length from being 0 in the divisions
            // below.
            if (length * length >= 16) {
                const juce::Point<double> E = N + motion * (200 / length);
                // The angle is measured from straight up, so s is the horizontal share of the
                // motion and k the vertical one.
                const double a = std::atan2(E.x - N.x, -(E.y - N.y));
                const double s = std::sin(a), k = std::cos(a);
                // The tip of the wedge lies behind the pointer, so that ports right beside it
                // still count: 50 units back for horizontal motion, 30 for vertical and 40 for an
                // exact diagonal.
                const juce::Point<double> S0 = N - motion * ((50 * s * s + 30 * k * k) / length);
                const juce::Point<double> D = E - S0;
                const double dl = std::hypot(D.x, D.y);
                juce::Point<double> Ep = S0, P1 = S0, P2 = S0;
                if (dl > 0) {
                    // The sides run from the tip through points 20 ahead and 200 to either side,
                    // about 84 degrees off the motion. The wedge is therefore nearly everything
                    // ahead, with Ep 200 units along its middle as the reference point.
                    const juce::Point<double> u = D / dl, n{-u.y, u.x};
                    Ep = S0 + u * 200.0;
                    P1 = S0 + u * 20.0 + n * 200.0;
                    P2 = S0 + u * 20.0 - n * 200.0;
                }
                const t_pt ref{Ep.x, Ep.y}, la[2] = {{S0.x, S0.y}, {P1.x, P1.y}}, lb[2] = {{S0.x, S0.y}, {P2.x, P2.y}};
                if (fromOutlets)
                    jpatcher_hasconnectableinletbetweenlines(patcher, patcherView, anchor,
                                                             static_cast<long>(jpatchline_get_outletnum(first)),
                                                             &count, boxes, &ref, la, lb);
                else
                    jpatcher_hasconnectableoutletbetweenlines(patcher, patcherView, anchor,
                                                              static_cast<long>(jpatchline_get_inletnum(first)),
                                                              &count, boxes, &ref, la, lb);
            }
        }
        if (count > 0) {
            std::vector<t_atom> attached;
            // The boxes that hold the fixed ends of the pending cords are taken out of the
            // candidates, for all the cords and not just the first.
            for (const PendingCord &p : pendingCords) {
                t_atom a;
                atom_setobj(&a, fromOutlets ? jpatchline_get_box1(p.cord) : jpatchline_get_box2(p.cord));
                attached.push_back(a);
            }
            jpatcher_excludeboxes(patcher, static_cast<long>(attached.size()), attached.data(), &count, boxes);
            if (count > 0 && object_attr_getlong(patcher, S("bglocked"))) {
                t_atom on;
                atom_setlong(&on, 1);
                jpatcher_queryattr(patcher, S("background"), 0, 1, 1, &on, &count, boxes);
            }
            // Each cord narrows what the previous one left, so a remaining box can take every one
            // of them. An empty list ends the loop.
            for (const PendingCord &p : pendingCords) {
                if (count <= 0)
                    break;
                if (fromOutlets)
                    jpatcher_outletcanconnect(patcher, jpatchline_get_box1(p.cord),
                                              static_cast<long>(jpatchline_get_outletnum(p.cord)), &count, boxes);
                else
                    jpatcher_inletcanconnect(patcher, jpatchline_get_box2(p.cord),
                                             static_cast<long>(jpatchline_get_inletnum(p.cord)), &count, boxes);
            }
            if (count > 0) {
                t_rect r{};
                jbox_get_rect_for_view(anchor, patcherView, &r);
                // The edge that carries the fixed port: the bottom of the anchor for outlets, the
                // top for inlets.
                const double edge = fromOutlets ? r.y + r.height : r.y;
                const bool hitWasCandidate = hitBox && holds_box(count, boxes, hitBox);
                jpatcher_boxverticalposition(patcher, y < edge ? 1 : 0, fromOutlets ? 1 : 0, &count, boxes, edge);
                // A box directly under the pointer stays a candidate even if the vertical position
                // rules it out. It was in the array before that filter removed it, so there is
                // room to append it.
                if (hitWasCandidate && !holds_box(count, boxes, hitBox))
                    atom_setobj(boxes + count++, hitBox);
            }
        }
        if (count > 0) {
            if (fromOutlets)
                jpatcher_nearestinlet(patcher, patcherView, count, boxes, &target, &port, x, y);
            else
                jpatcher_nearestoutlet(patcher, patcherView, count, boxes, &target, &port, x, y);
        }
        // Every cord must be able to take its own port of the target.
        for (const PendingCord &p : pendingCords) {
            if (!target)
                break;
            // The cords keep their distances between ports. If port 1 was grabbed and the nearest
            // port is 2, the cord that was on port 0 goes to port 1; were the nearest port 0, it
            // would need port -1 and the target would be refused.
            const long shift = multiCordOffsets ? p.earlierPort - cordEndOriginPort : 0;
            const long out = fromOutlets ? static_cast<long>(jpatchline_get_outletnum(p.cord)) : port + shift;
            const long in = fromOutlets ? port + shift : static_cast<long>(jpatchline_get_inletnum(p.cord));
            t_object *src = fromOutlets ? jpatchline_get_box1(p.cord) : target;
            t_object *dst = fromOutlets ? target : jpatchline_get_box2(p.cord);
            // One cord that does not fit rejects the target for all, so a group is never offered a
            // port that just some of them can use.
            if (out < 0 || in < 0 || !jbox_outletcanconnecttoinlet(jb(dst), jb(src), out, in)) {
                target = nullptr;
                port = -1;
            }
        }
        sysmem_freeptr(boxes);
    }
    if (target)
        updateMouseNearParameters(fromOutlets ? HITTEST_INLET : HITTEST_OUTLET, getBoxComponent(target), port);
    else
        updateMouseNearParameters(hit, nullptr, -1);
}

// Picks up the ends of the selected cords at the grabbed handle. Without the option key they are
// moved; with it, new cords are drawn and the old ones stay. multiCordOffsets marks the gesture as
// begun, so later drag events return at once.
void PatcherComponent::handleDragConnection(const juce::MouseEvent &e)
{
    if (multiCordOffsets)
        return;
    // abandonPendingLine makes these visible again.
    if (hideWhenDraggingLayer)
        for (juce::Component *c : hideWhenDraggingLayer->getChildren())
            if (!c->isMouseButtonDown())
                c->setVisible(false);
    if (!dynamic_cast<PatchlineComponent *>(nearComponent.getComponent()))
        return;
    PatchlineHandleComponent *handle = activeCordHandle.getComponent();
    const bool atInlet = handle && handle->isAtInlet();
    const bool option = engine_modifiers(e) & eAltKey;
    multiCordOffsets = true;
    pendingSpacing = 0;
    segmentedConnecting = false;
    movingCordEnds = !option;
    openGestureTransaction(option ? "dupconnection" : "movelines");
    t_object *grabbed = handle && handle->getCord() ? handle->getCord()->getObject() : nullptr;
    // The box and port of the grabbed end are kept as the origin for the port shifts and for
    // recognising a drop back where it started.
    cordEndOriginBox = grabbed ? (atInlet ? jpatchline_get_box2(grabbed) : jpatchline_get_box1(grabbed)) : nullptr;
    cordEndOriginPort = grabbed ? static_cast<long>(atInlet ? jpatchline_get_inletnum(grabbed)
                                                            : jpatchline_get_outletnum(grabbed))
                                : -1;
    const juce::Point<double> mouse = componentPositionToCanvas(e.eventComponent, e.position);
    std::vector<t_atom> removed;
    // The list is a separate copy, so changing the selection inside the loop does not disturb it.
    // It is empty while mapping is on.
    const std::vector<t_object *> selected =
        viewLong("ismappingenabled") ? std::vector<t_object *>{} : getSelectedCordObjects();
    for (t_object *old : selected) {
        // Selected cords whose end is at another box are left alone.
        if ((atInlet ? jpatchline_get_box2(old) : jpatchline_get_box1(old)) != cordEndOriginBox)
            continue;
        std::vector<t_atom> midpoints;
        t_atom_long tapId = 0, tapFlags = 0;
        bool tapped = false;
        // The route and the wiretap are carried over for a move; a duplicate gets the formatting
        // but neither of these. The old cord is only noted here, since it is still read below.
        if (movingCordEnds) {
            long ac = 0;
            t_atom *av = nullptr;
            if (object_attr_getvalueof(old, S("midpoints"), &ac, &av) == ERR_NONE && ac > 0)
                midpoints.assign(av, av + ac);
            sysmem_freeptr(av);
            if (rec(old)->l_wiretap) {
                tapped = true;
                tapId = rec(old)->l_wiretapid;
                tapFlags = rec(old)->l_wiretapflags;
            }
            t_atom a;
            atom_setobj(&a, old);
            removed.push_back(a);
        } else if (cordSelection.getNumSelected() > 0) {
            deselectAll(selectionCords);
        }
        // This dictionary belongs to the loop and is freed at the end of the turn, whether or not
        // a new cord was made.
        t_dictionary *formatting = jpatchline_getformatting(rec(old));
        const long earlier = static_cast<long>(atInlet ? jpatchline_get_inletnum(old) : jpatchline_get_outletnum(old));
        // The new cord starts at the end that was not grabbed: taking a cord at its inlet draws
        // again from its outlet.
        t_object *made = atInlet ? startConnecting(jpatchline_get_box1(old),
                                                   static_cast<long>(jpatchline_get_outletnum(old)), true)
                                 : startConnecting(jpatchline_get_box2(old),
                                                   static_cast<long>(jpatchline_get_inletnum(old)), false);
        if (made) {
            // startConnecting has just put the new cord at the back of the list with port -1; the
            // offsets need the port its old end had.
            pendingCords.back().earlierPort = earlier;
            PatchlineComponent *component = getPatchlineComponent(made);
            // The handle being dragged passes to the cord that replaces the grabbed one, before
            // the old cord is removed below.
            if (component && earlier == cordEndOriginPort && handle)
                component->movePatchlineHandleComponentToThisLine(handle);
            if (component)
                cordSelection.addToSelection(component);
            object_method(made, S("initpaintmethod"));
            if (!midpoints.empty()) {
                // Midpoints run from outlet to inlet, so the mouse point goes last when the inlet
                // end is loose and first otherwise, where updatePendingLinesEndpoint expects it.
                // Two old midpoints, four atoms, become three points in six atoms.
                std::vector<t_atom> points;
                t_atom m[2];
                atom_setfloat(m, mouse.x);
                atom_setfloat(m + 1, mouse.y);
                if (!atInlet)
                    points.insert(points.end(), m, m + 2);
                points.insert(points.end(), midpoints.begin(), midpoints.end());
                if (atInlet)
                    points.insert(points.end(), m, m + 2);
                object_attr_setvalueof(made, S("midpoints"), static_cast<long>(points.size()), points.data());
            }
            if (formatting)
                jpatchline_applyformatting(rec(made), formatting);
            if (tapped)
                object_method(made, S("addwiretap"), reinterpret_cast<void *>(tapId),
                              reinterpret_cast<void *>(tapFlags));
        }
        if (formatting)
            object_free(formatting);
    }
    // The old cords go in a single call, after the loop has copied everything needed from them.
    if (movingCordEnds && !removed.empty() && controller)
        jpatchercontroller_removelines(controller, static_cast<long>(removed.size()), removed.data());
    // All cords were started at the plain pointer position; this spreads them by their port
    // offsets and seeks the first target.
    updatePendingLinesEndpoint(content ? content->getLocalPoint(e.eventComponent, e.position).toDouble()
                                       : e.position.toDouble());
}

// Returns the cord under the pointer, or null. When a handle is active its cord is returned and
// segment is left as it was, so the caller must have set it beforehand.
PatchlineComponent *PatcherComponent::getPatchLineForMouseEvent(const juce::MouseEvent &e, long &segment)
{
    if (PatchlineHandleComponent *handle = activeCordHandle.getComponent())
        return handle->getCord();
    if (!cordLayer || !cordLayer->isVisible())
        return nullptr;
    // The pointer is tested as a small square that grows with the zoom: 7 pixels at zoom 2, and
    // never less than 1.
    int side = juce::roundToInt(getZoomFactor() * 3.5);
    if (side < 2)
        side = 1;
    const juce::Point<float> p = cordLayer->getLocalPoint(e.eventComponent, e.position);
    const juce::Rectangle<int> square(static_cast<int>(std::floor(p.x)) - side / 2,
                                      static_cast<int>(std::floor(p.y)) - side / 2, side, side);
    // Selected cords come first, so where cords overlap the selected one is hit. They appear again
    // in the second loop, which does no harm because the first match returns.
    std::vector<PatchlineComponent *> order;
    for (t_object *c : getSelectedCordObjects())
        if (PatchlineComponent *pc = getPatchlineComponent(c))
            order.push_back(pc);
    for (PatchlineComponent *pc : getPatchlineComponents())
        order.push_back(pc);
    for (PatchlineComponent *pc : order)
        if (pc->isVisible() && pc->intersects(square, segment))
            return pc;
    return nullptr;
}

void PatcherComponent::handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, long segment)
{
    if (!cord)
        return;
    // A listener may delete the cord while it is being told of the click, so the pointer is
    // checked before it is used again.
    juce::Component::SafePointer<PatchlineComponent> alive(cord);
    clickHit = HITTEST_LINE;
    mouseDownModifiers = e.mods.getRawFlags();
    mouseDownComponent = cord;
    eachListener([&](PatcherComponentListener &l) { l.mouseDownOverLine(this, cord); });
    if (!alive)
        return;
    const long mods = engine_modifiers(e);
    const bool popup = mods & ePopupMenu;
    // With the command key the click removes the segment. The controller is given the number less
    // one, so segment 1 is passed as 0.
    if ((mods & eCommandKey) && segment > 0) {
        t_atom a;
        atom_setobj(&a, cord->getObject());
        if (controller)
            jpatchercontroller_removesegment(controller, &a, segment - 1);
        return;
    }
    // Shift adds to the selection and leaves an already selected cord selected;
    // cordAddedOnMouseDown records that it was this press that added it.
    if (mods & eShiftKey) {
        if (!cord->isSelected()) {
            cordSelection.addToSelection(cord);
            cordAddedOnMouseDown = true;
        }
        if (popup)
            contextClickToggle = !contextClickToggle;
        return;
    }
    // A plain click on an unselected cord replaces the whole selection, boxes included. On a
    // selected cord the selection stays, so the group can be dragged on.
    if (!cord->isSelected()) {
        deselectAll(selectionCords);
        deselectAll(selectionBoxes);
        cordSelection.addToSelection(cord);
    }
    if (popup) {
        contextClickToggle = !contextClickToggle;
        return;
    }
    // With three midpoints, segments 1 and 2 can be dragged, but 0 and 3 cannot.
    if (segment > 0 && segment < jpatchline_get_nummidpoints(cord->getObject())) {
        draggedSegmentCord = cord;
        draggedSegment = segment;
        openGestureTransaction("movesegment");
        firstSegmentDrag = true;
    }
}

// Moves the segment by the distance since the previous event. Nothing happens if no drag was begun
// or the cord has since gone.
void PatcherComponent::handleDragPatchline(const juce::MouseEvent &e)
{
    PatchlineComponent *cord = draggedSegmentCord.getComponent();
    if (!cord)
        return;
    const juce::Point<float> at = content ? content->getLocalPoint(e.eventComponent, e.position) : e.position;
    // Both points are converted before subtracting, so the world offset cancels out and the zoom
    // is taken into account: 10 pixels at zoom 2 move the segment by 5.
    const juce::Point<double> delta = contentToCanvas(at.toDouble()) - contentToCanvas(lastMousePosition.toDouble());
    t_atom a;
    atom_setobj(&a, cord->getObject());
    // The flag marks the first move of the drag for the controller and is cleared right after.
    if (controller)
        jpatchercontroller_movesegment(controller, &a, firstSegmentDrag ? 1 : 0, draggedSegment, delta.x, delta.y);
    firstSegmentDrag = false;
    lastMousePosition = at;
    addMousePositionToHistory(e);
}

// Connects the pending cords to the near port, if there is one, and then lets abandonPendingLine
// retract the rest and close the gesture. With shift held, a new cord is started from the same
// port afterwards.
void PatcherComponent::finishPendingLine(const juce::MouseEvent &e)
{
    selectionChangedDuringDrag = true;
    auto *nearBox = dynamic_cast<BoxComponent *>(nearComponent.getComponent());
    bool renameAllowed = true, made = false;
    t_object *fixedBox = nullptr;
    long fixedPort = -1;
    t_dictionary *formatting = nullptr;
    if (nearBox && is_port_hit(nearHit) && !pendingCords.empty()) {
        t_object *target = nearBox->box;
        // Ends put back where they were: no edit at all.
        const bool droppedBack = movingCordEnds && activeCordHandle && target == cordEndOriginBox &&
                                 nearIndex == cordEndOriginPort;
        // The transaction is cancelled here and marked closed, so that abandonPendingLine does not
        // end it a second time.
        if (droppedBack) {
            if (transactionOpen && controller)
                jpatchercontroller_canceltransaction(controller, 0);
            transactionOpen = false;
            renameAllowed = false;
        }
        const bool shift = engine_modifiers(e) & eShiftKey;
        // The fixed end and the formatting are read now, because completing the cords may free the
        // first one.
        if (shift) {
            t_object *first = pendingCords.front().cord;
            fixedBox = pendingFromOutlet ? jpatchline_get_box1(first) : jpatchline_get_box2(first);
            fixedPort = static_cast<long>(pendingFromOutlet ? jpatchline_get_outletnum(first)
                                                            : jpatchline_get_inletnum(first));
            if (fixedBox && fixedPort >= 0)
                formatting = jpatchline_getformatting(rec(first));
            else
                fixedBox = nullptr;
        }
        // A copy is walked, since forgetPendingCord erases from the member list on each turn.
        const std::vector<PendingCord> cords = pendingCords;
        for (const PendingCord &p : cords) {
            // The same shift as in updateHighlightedInletOrOutlet, so each cord gets the port that
            // was checked for it.
            const long port = nearIndex + (multiCordOffsets ? p.earlierPort - cordEndOriginPort : 0);
            // The cord leaves the pending list before it is completed or freed; otherwise
            // abandonPendingLine would free it as an unfinished one.
            forgetPendingCord(p.cord);
            long result;
            if (droppedBack) {
                result = jpatchline_completeconnection(rec(p.cord), target, port);
                // A half cord must not stay in the patcher.
                if (result != 0)
                    object_free(p.cord);
            } else {
                // Without a controller the connection counts as refused. The cord is then freed
                // only if the patcher still lists it, since the controller may have disposed of it
                // already.
                result = controller ? jpatchercontroller_completeconnection(controller, p.cord, target, port) : -1;
                // A connection the controller refuses leaves no half cord.
                if (result != 0 && is_own_cord(patcher, p.cord))
                    object_free(p.cord);
            }
            if (result == 0) {
                made = true;
                if (!shift)
                    if (PatchlineComponent *c = getPatchlineComponent(p.cord))
                        cordSelection.addToSelection(c);
            }
        }
    }
    // If nothing was connected, the open transaction is renamed to a removal.
    if (!made && renameAllowed && transactionOpen && controller)
        jpatchercontroller_renametransaction_localized(controller, S("removeline"));
    // Needed even when every cord was connected, because it also ends the transaction, tells the
    // listeners and resets the gesture's flags.
    abandonPendingLine(false);
    if (fixedBox) {
        // This has to follow abandonPendingLine, which would otherwise retract the new cord and
        // clear continuedConnecting. pendingFromOutlet is not reset there, so the direction still
        // holds.
        t_object *again = startConnecting(fixedBox, fixedPort, pendingFromOutlet);
        if (again && formatting)
            jpatchline_applyformatting(rec(again), formatting);
        continuedConnecting = true;
    }
    if (formatting)
        object_free(formatting);
}

// Ends the connecting gesture: gets rid of the cords still pending, closes the transaction and
// resets the flags. It may be called with no cords left, as after a successful connection, and the
// listeners are told then too.
void PatcherComponent::abandonPendingLine(bool atOnce)
{
    selectionChangedDuringDrag = true;
    const bool hadPending = !pendingCords.empty();
    // Retracted into their port, or gone at once; one the animator cannot
    // take goes at once too.
    const long retract = juce::ModifierKeys::currentModifiers.isShiftDown() ? 2000 : 125;
    while (!pendingCords.empty()) {
        // Each cord is taken off the list before it is freed, so the list never holds a pointer to
        // a freed cord.
        t_object *cord = pendingCords.front().cord;
        pendingCords.erase(pendingCords.begin());
        if (!atOnce)
            jpatchline_free_animated(rec(cord), retract);
        if (atOnce || !jpatchline_animation(rec(cord)))
            object_free(cord);
    }
    eachListener([&](PatcherComponentListener &l) { l.mouseConnectEnd(this); });
    if (transactionOpen && controller) {
        // The controller is given the view just while the transaction is being closed.
        jpatchercontroller_setpatcherview(controller, patcherView);
        // Moved ends that are dropped at once cancel the transaction; in the other cases it is
        // ended normally.
        if (hadPending && movingCordEnds && atOnce)
            jpatchercontroller_canceltransaction(controller, 1);
        else
            jpatchercontroller_endtransaction(controller);
        jpatchercontroller_setpatcherview(controller, nullptr);
    }
    transactionOpen = false;
    if (hideWhenDraggingLayer)
        for (juce::Component *c : hideWhenDraggingLayer->getChildren())
            c->setVisible(true);
    // Clearing multiCordOffsets lets handleDragConnection begin again on the next drag.
    multiCordOffsets = movingCordEnds = continuedConnecting = false;
    cordEndOriginBox = nullptr;
}
