// Moving boxes by the mouse or the arrows: one undo step per gesture, every
// step taken from the boxes' start positions inside one bulk update.
#include "ui/patcherview/component/patcher_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_traverse.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Carries out moving and resizing of boxes in three phases that share movedBoxes. A begin call
// opens a transaction on the controller and records the rectangle of each box that has a
// component. Step calls compute new rectangles from those records, and the end call passes the
// records to the controller and closes the transaction through finishMoveOrSizeObjects. Moves and
// sizings use the same list and the same transaction flag, so one has to end before the other
// begins. Components can vanish during a gesture, so the steps and the end test the pointers
// before using them.
t_symbol *S(const char *s)
{
    return gensym(s);
}

}

t_symbol *PatcherComponent::rectAttributeForView() const
{
    // Each phase of a gesture asks for this name again, so the view must not switch between
    // patching and presentation meanwhile: start rectangles read from one attribute would be
    // written to the other.
    return getPresentation() ? S("presentation_rect") : S("patching_rect");
}

void PatcherComponent::beginMoveSelectedBoxes(bool flag)
{
    if (viewLong("ismappingenabled"))
        return;
    beginMoveBoxes(getSelectedBoxObjects(), "Move", flag);
}

void PatcherComponent::beginMoveBoxes(const std::vector<t_object *> &boxes, const char *name, bool flag)
{
    // A begin that arrives during a move closes that move, keeping its result, and starts none; a
    // caller that wants a new move has to call again.
    if (movingBoxes) {
        endMoveBoxes(false);
        return;
    }
    if (!transactionOpen && controller) {
        const juce::String title = juce::String(name) + " " + (boxes.size() == 1 ? "box" : "boxes");
        jpatchercontroller_begintransaction(controller, title.toRawUTF8());
        transactionOpen = true;
    }
    t_symbol *attr = rectAttributeForView();
    movedBoxes.clear();
    // The list is filled back to front, and finishMoveOrSizeObjects walks it back to front again,
    // so the controller hears of the boxes in the caller's order. Boxes without a component or a
    // readable rectangle stay out of the whole gesture.
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        BoxComponent *b = getBoxComponent(*it);
        t_rect r{};
        if (!b || jbox_get_rect_for_sym(*it, attr, &r) != ERR_NONE)
            continue;
        b->getProperties().set(PROP_START_X, r.x);
        b->getProperties().set(PROP_START_Y, r.y);
        movedBoxes.push_back({b, r});
        b->repaint();
    }
    // The cords between moved boxes take their corners along.
    movedCords.clear();
    // Cords are gathered only in the patching view, as linenotify_hidden shows none in
    // presentation. An empty movedCords also switches off the cord part of moveBoxes.
    if (!getPresentation() && patcher && !movedBoxes.empty()) {
        std::vector<t_atom> moved(movedBoxes.size());
        for (size_t i = 0; i < movedBoxes.size(); ++i)
            atom_setobj(&moved[i], movedBoxes[i].component->box);
        long n = 0;
        t_atom *cords = nullptr;
        if (jpatcher_getfullyconnectedlines(patcher, static_cast<long>(moved.size()), moved.data(), &n, &cords) == 0)
            for (long i = 0; i < n; ++i)
                movedCords.push_back(cords[i]);
        sysmem_freeptr(cords);
    }
    firstMoveStep = true;
    movingBoxes = true;
    if (hideWhenDraggingLayer)
        for (juce::Component *c : hideWhenDraggingLayer->getChildren())
            if (!c->isMouseButtonDown())
                c->setVisible(false);
    eachListener([&](PatcherComponentListener &l) { l.moveBoxBegin(this, flag); });
    notifyView("startmoveboxes");
}

std::vector<BoxComponent *> PatcherComponent::getMovedBoxComponents() const
{
    std::vector<BoxComponent *> out;
    for (const MovedBox &m : movedBoxes)
        if (BoxComponent *b = m.component.getComponent())
            out.push_back(b);
    return out;
}

void PatcherComponent::moveBoxes(double dx, double dy)
{
    if (!movingBoxes || movedBoxes.empty())
        return;
    const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
    // Shift holds the move to one axis while the smaller offset is under 10: (4, 30) becomes (0,
    // 30) and (30, 4) becomes (30, 0), but (15, 30) passes unchanged. Equal offsets such as (5, 5)
    // keep dx. Command held with shift turns this off.
    if (mods.isShiftDown() && !mods.isCommandDown()) {
        if (std::abs(dy) > std::abs(dx) && std::abs(dx) < 10)
            dx = 0;
        else if (std::abs(dy) < 10)
            dy = 0;
    }
    t_symbol *attr = rectAttributeForView();
    const bool integers = patcher && object_attr_getlong(patcher, S("integercoordinates"));
    t_rect before{};
    BoxComponent *first = movedBoxes.front().component.getComponent();
    const bool cordsMove = !movedCords.empty() && first && jbox_get_patching_rect(first->box, &before) == ERR_NONE;
    jpatcher_beginbulkupdate(patcher);
    // A box that has gone is skipped with continue, so the loop can't leave before
    // jpatcher_finishbulkupdate closes the bulk update.
    for (const MovedBox &m : movedBoxes) {
        BoxComponent *b = m.component.getComponent();
        if (!b)
            continue;
        // The offsets are totals since the gesture began, not increments: a box that started at x
        // 100 and gets dx 5 and then dx 12 goes to 105 and then 112, not 117.
        t_rect r = m.start;
        r.x += dx;
        r.y += dy;
        quantizeCanvasPositionForCurrentZoomFactor(r.x, r.y);
        if (integers)
            jgraphics_rectangle_round(&r);
        jbox_set_rect_for_sym(b->box, attr, &r);
    }
    jpatcher_finishbulkupdate(patcher);
    eachListener([&](PatcherComponentListener &l) { l.movedBox(this); });
    t_rect after{};
    // Cords take the distance the first box really covered in this step, after quantizing and
    // rounding, since dx and dy are totals. Going from x 105 to 112 moves the corners by 7, though
    // dx is 12.
    if (cordsMove && first && jbox_get_patching_rect(first->box, &after) == ERR_NONE && controller) {
        jpatchercontroller_movelines(controller, firstMoveStep ? 1 : 0, static_cast<long>(movedCords.size()),
                                     movedCords.data(), after.x - before.x, after.y - before.y);
    }
    firstMoveStep = false;
    updateDragoverFeedback(false);
}

void PatcherComponent::endMoveBoxes(bool cancel)
{
    // Only the listener call depends on a running move; the rest runs in any case. Listeners are
    // called while movedBoxes is still filled, so getMovedBoxComponents gives them the boxes.
    if (movingBoxes) {
        eachListener([&](PatcherComponentListener &l) { l.moveBoxEnd(this); });
        movingBoxes = false;
    }
    notifyView("endmoveboxes");
    updateDragoverFeedback(true);
    finishMoveOrSizeObjects(cancel);
    if (hideWhenDraggingLayer)
        for (juce::Component *c : hideWhenDraggingLayer->getChildren())
            c->setVisible(true);
    for (PatchlineComponent *c : getPatchlineComponents())
        if (c->isSelected())
            c->repaint();
}

// The width follows the height or the height the width, by the handle; a
// start side of 0 leaves the plain drag as it is (no division by it).
void PatcherComponent::constrainAspectRatio(int mode, double &L, double &T, double &R, double &B, const t_rect &start)
{
    const double x0 = start.x, y0 = start.y, w0 = start.width, h0 = start.height;
    if (w0 == 0 || h0 == 0)
        return;
    // The modes run clockwise from the top left corner: 0 top left, 1 top, 2 top right, 3 right, 4
    // bottom right, 5 bottom, 6 bottom left, 7 left. Other values change nothing.
    switch (mode) {
    case 3:
    case 7: {
        // A side handle grows the other dimension evenly about its middle. A box of 100 by 40 at y
        // 20 dragged to width 150 needs height 60, so k is 10, T becomes 10 and B 70.
        const double k = ((R - L) * h0 / w0 - h0) * 0.5;
        T = y0 - k;
        B = y0 + h0 + k;
        break;
    }
    case 1:
    case 5: {
        const double k = (w0 * (B - T) / h0 - w0) * 0.5;
        L = x0 - k;
        R = x0 + w0 + k;
        break;
    }
    case 0:
        // At a corner the side that grew more in proportion leads, and the opposite corner stays
        // put. For 100 by 40 dragged 10 left and 20 up, 10 * 40 - 20 * 100 is negative, so the
        // height leads: 60 high gives 150 wide, and L is R - 150. The other corners make the same
        // test with their own signs.
        if ((x0 - L) * h0 + (T - y0) * w0 < 0)
            L = R - w0 * (B - T) / h0;
        else
            T = B - (R - L) * h0 / w0;
        break;
    case 2:
        if ((x0 - R) * (-h0) + (T - y0 - h0) * w0 < 0)
            R = L + w0 * (B - T) / h0;
        else
            T = B - (R - L) * h0 / w0;
        break;
    case 4:
        if ((x0 - R) * h0 + (B - y0) * w0 > 0)
            R = L + w0 * (B - T) / h0;
        else
            B = T + (R - L) * h0 / w0;
        break;
    case 6:
        if ((x0 - L) * (-h0) + (B - y0 - h0) * w0 > 0)
            L = R - w0 * (B - T) / h0;
        else
            B = T + (R - L) * h0 / w0;
        break;
    default:
        break;
    }
}

void PatcherComponent::beginSizeBoxes(const std::vector<t_object *> &boxes, bool flag, int mode)
{
    if (sizingBoxes)
        endSizeBoxes();
    if (!transactionOpen && controller) {
        jpatchercontroller_begintransaction(controller, boxes.size() == 1 ? "sizebox" : "sizeboxes");
        transactionOpen = true;
    }
    t_symbol *attr = rectAttributeForView();
    movedBoxes.clear();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        BoxComponent *b = getBoxComponent(*it);
        t_rect r{};
        if (!b || jbox_get_rect_for_sym(*it, attr, &r) != ERR_NONE)
            continue;
        b->getProperties().set(PROP_START_X, r.x);
        b->getProperties().set(PROP_START_Y, r.y);
        b->getProperties().set(PROP_START_WIDTH, r.width);
        b->getProperties().set(PROP_START_HEIGHT, r.height);
        movedBoxes.push_back({b, r});
        b->repaint();
    }
    sizingBoxes = true;
    sizingMode = mode;
    if (hideWhenDraggingLayer)
        for (juce::Component *c : hideWhenDraggingLayer->getChildren())
            if (!c->isMouseButtonDown())
                c->setVisible(false);
    eachListener([&](PatcherComponentListener &l) { l.sizeBoxBegin(this, flag); });
}

void PatcherComponent::sizeBoxes(double dx, double dy)
{
    if (!sizingBoxes)
        return;
    const int mode = sizingMode;
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();
    t_symbol *attr = rectAttributeForView();
    const bool integers = patcher && object_attr_getlong(patcher, S("integercoordinates"));
    jpatcher_beginbulkupdate(patcher);
    for (const MovedBox &m : movedBoxes) {
        BoxComponent *b = m.component.getComponent();
        if (!b || jbox_get_nogrow(b->box))
            continue;
        // A box with neither flag changes only in width, one with growboth changes freely in both
        // directions, and one with growy alone has canX false, which forces the start proportions
        // even without shift.
        const bool canY = jbox_get_growy(b->box) || jbox_get_growboth(b->box);
        const bool canX = !jbox_get_growy(b->box) || jbox_get_growboth(b->box);
        const bool keepAspect = shift || !canX;
        // A box of one line height grows its font with shift instead.
        const bool scaleFont = !canY && shift && object_attr_get(b->box, S("fontsize"));
        double dLeft = (mode == 0 || mode == 6 || mode == 7) ? dx : 0;
        double dRight = (mode == 2 || mode == 3 || mode == 4) ? dx : 0;
        double dTop = (mode == 0 || mode == 1 || mode == 2) ? dy : 0;
        double dBottom = (mode == 4 || mode == 5 || mode == 6) ? dy : 0;
        const t_rect &s0 = m.start;
        t_rect r = s0;
        // The first pass offers the dragged size to the box. When jbox_checksize changes it, the
        // second pass rebuilds the rectangle from the corrected offsets, with aspect and
        // quantizing applied again.
        for (int pass = 0; pass < 2; ++pass) {
            double L = s0.x + dLeft, T = s0.y + dTop, R = s0.x + s0.width + dRight, B = s0.y + s0.height + dBottom;
            if (keepAspect)
                constrainAspectRatio(mode, L, T, R, B, s0);
            double x = L, y = T, w = R - L, h = B - T;
            quantizeCanvasPositionForCurrentZoomFactor(x, y);
            quantizeCanvasPositionForCurrentZoomFactor(w, h);
            r = {x, y, w, h};
            if (integers)
                jgraphics_rectangle_round(&r);
            if (scaleFont)
                break;
            if (!canY) {
                r.y = s0.y;
                r.height = s0.height;
            }
            const t_rect asked = r;
            jbox_checksize(reinterpret_cast<t_jbox *>(b->box), attr, &r);
            const double dw = r.width - asked.width, dh = r.height - asked.height;
            if (dw == 0 && dh == 0)
                break;
            // The box kept its own size: move the dragged edge so the opposite one stays.
            if (dw != 0) {
                // Say a box at x 100 and width 80 has its left edge dragged by 60 but insists on
                // width 50. The drag asks for 20, dw is 30, dLeft drops to 30, and the next pass
                // gives x 130 and width 50, with the right edge still at 180.
                if (mode == 0 || mode == 6 || mode == 7)
                    dLeft -= dw;
                else
                    dRight += dw;
            }
            if (dh != 0) {
                if (mode == 0 || mode == 1 || mode == 2)
                    dTop -= dh;
                else
                    dBottom += dh;
            }
        }
        juce::NamedValueSet &props = b->getProperties();
        // The font size is stored at the first step that scales it, and a stored size above 0
        // marks that this has happened. If shift is let go midway, later steps put that size back
        // before setting the rectangle.
        const double startFont = props.contains(PROP_START_FONTSIZE) ? double(props[PROP_START_FONTSIZE]) : 0.0;
        if (scaleFont) {
            if (startFont <= 0)
                props.set(PROP_START_FONTSIZE, jbox_get_fontsize(b->box));
            jbox_setrect_scalefontsize(reinterpret_cast<t_jbox *>(b->box), attr, &r);
        } else {
            if (startFont > 0)
                jbox_set_fontsize(b->box, startFont);
            jbox_set_rect_for_sym(b->box, attr, &r);
        }
    }
    jpatcher_finishbulkupdate(patcher);
    eachListener([&](PatcherComponentListener &l) { l.sizedBox(this); });
    updateDragoverFeedback(false);
}

void PatcherComponent::endSizeBoxes(bool cancel)
{
    if (!sizingBoxes)
        return;
    eachListener([&](PatcherComponentListener &l) { l.sizeBoxEnd(this); });
    sizingBoxes = false;
    // 9 lies outside the handle modes 0 to 7, so no edge would follow it.
    sizingMode = 9;
    if (hideWhenDraggingLayer)
        for (juce::Component *c : hideWhenDraggingLayer->getChildren())
            c->setVisible(true);
    updateDragoverFeedback(true);
    finishMoveOrSizeObjects(cancel);
}

void PatcherComponent::finishMoveOrSizeObjects(bool cancel)
{
    // The controller records each box's change; a cancel replays the
    // record, which puts them back where the gesture began.
    t_symbol *attr = rectAttributeForView();
    std::vector<t_atom> gone;
    for (const MovedBox &m : movedBoxes)
        if (BoxComponent *b = m.component.getComponent()) {
            gone.emplace_back();
            atom_setobj(&gone.back(), b->box);
        }
    t_rect span{};
    if (!gone.empty() && patcher)
        jpatcher_boxspan(patcher, patcherView, static_cast<long>(gone.size()), gone.data(), &span);
    for (auto it = movedBoxes.rbegin(); it != movedBoxes.rend(); ++it)
        if (BoxComponent *b = it->component.getComponent()) {
            const juce::var fontsize = b->getProperties()[PROP_START_FONTSIZE];
            // The start rectangle goes to the controller before the transaction closes, along with
            // the start font size, or 0 if none was stored.
            if (controller && transactionOpen)
                jpatchercontroller_finishmoveorsizebox(controller, b->box, attr, &it->start,
                                                       fontsize.isVoid() ? 0.0 : double(fontsize));
            // A font size left behind would be taken by the next sizing as that gesture's own
            // start size.
            for (const char *p : {PROP_START_X, PROP_START_Y, PROP_START_WIDTH, PROP_START_HEIGHT, PROP_START_FONTSIZE})
                b->getProperties().remove(p);
            b->repaint();
        }
    movedBoxes.clear();
    endTransaction(cancel);
    if (gone.empty())
        return;
    // Boxes dropped out of sight are brought into it; else the canvas grows to take them.
    const juce::Rectangle<double> where(span.x, span.y, span.width, span.height);
    if (where.intersects(getVisibleCanvasRect()))
        doUpdateBounds(false, true);
    else
        scrollViewportToShow(where, true);
}

void PatcherComponent::endTransaction(bool cancel)
{
    if (!transactionOpen)
        return;
    // Cleared before the controller is called, so a call that leads back here finds nothing open
    // and can't close the transaction twice.
    transactionOpen = false;
    if (!controller)
        return;
    if (cancel)
        jpatchercontroller_canceltransaction(controller, 1);
    else
        jpatchercontroller_endtransaction(controller);
}
