// Moving boxes by the mouse or the arrows: one undo step per gesture, every
// step taken from the boxes' start positions inside one bulk update.
#include "ui/patcherview/patcher_component.h"

#include "patcher/record/jpatcher_views.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

}

// Picks which of a box's two rectangles a move reads and writes. Beginning, stepping and
// cancelling all ask here, so they agree for as long as the view keeps its mode.
t_symbol *PatcherComponent::rectAttributeForView() const
{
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
    // A begin during a move ends that move, keeping its result, and starts no new one.
    if (movingBoxes) {
        endMoveBoxes(false);
        return;
    }
    // A transaction that is already open is reused, so the move joins its undo step. The title is
    // "Move box" for one box and "Move boxes" for any other count.
    if (!transactionOpen && controller) {
        const juce::String title = juce::String(name) + " " + (boxes.size() == 1 ? "box" : "boxes");
        jpatchercontroller_begintransaction(controller, title.toRawUTF8());
        transactionOpen = true;
    }
    t_symbol *attr = rectAttributeForView();
    movedBoxes.clear();
    // Boxes without a component or a readable rectangle are left out and so stay put for the whole
    // gesture.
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
    movingBoxes = true;
    // A child with the mouse button down on it stays visible; endMoveBoxes shows all of them
    // again.
    if (hideWhenDraggingLayer)
        for (juce::Component *c : hideWhenDraggingLayer->getChildren())
            if (!c->isMouseButtonDown())
                c->setVisible(false);
    eachListener([&](PatcherComponentListener &l) { l.moveBoxBegin(this); });
    (void)flag;
    notifyView("startmoveboxes");
}

// The offsets are totals since the gesture began, not increments: a box that started at x 100 and
// gets 5 and then 8 lands at 105 and then 108, before any rounding.
void PatcherComponent::moveBoxes(double dx, double dy)
{
    if (!movingBoxes || movedBoxes.empty())
        return;
    const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
    if (mods.isShiftDown() && !mods.isCommandDown()) {
        // Shift holds the move to one axis while the other offset is under 10: (4, 20) becomes (0,
        // 20) and (25, 6) becomes (25, 0), but (12, 20) stays diagonal.
        if (std::abs(dy) > std::abs(dx) && std::abs(dx) < 10)
            dx = 0;
        else if (std::abs(dy) < 10)
            dy = 0;
    }
    t_symbol *attr = rectAttributeForView();
    const bool integers = patcher && object_attr_getlong(patcher, S("integercoordinates"));
    // The loop must not return early, or the bulk update would stay open.
    jpatcher_beginbulkupdate(patcher);
    for (const MovedBox &m : movedBoxes) {
        BoxComponent *b = m.component.getComponent();
        // The component may have been deleted since the move began.
        if (!b)
            continue;
        t_rect r = m.start;
        r.x += dx;
        r.y += dy;
        // Whole-number rounding comes after the zoom quantizing, so it has the last word.
        quantizeCanvasPositionForCurrentZoomFactor(r.x, r.y);
        if (integers)
            jgraphics_rectangle_round(&r);
        jbox_set_rect_for_sym(b->box, attr, &r);
    }
    jpatcher_finishbulkupdate(patcher);
    eachListener([&](PatcherComponentListener &l) { l.movedBox(this); });
}

// Listeners hear of the end while movingBoxes is still set. Calling this with no move running is
// harmless to the boxes: the list is empty and a closed transaction is skipped.
void PatcherComponent::endMoveBoxes(bool cancel)
{
    if (movingBoxes) {
        eachListener([&](PatcherComponentListener &l) { l.moveBoxEnd(this); });
        movingBoxes = false;
    }
    notifyView("endmoveboxes");
    finishMoveOrSizeObjects(cancel);
    if (hideWhenDraggingLayer)
        for (juce::Component *c : hideWhenDraggingLayer->getChildren())
            c->setVisible(true);
    for (PatchlineComponent *c : getPatchlineComponents())
        if (c->isSelected())
            c->repaint();
}

void PatcherComponent::finishMoveOrSizeObjects(bool cancel)
{
    if (cancel) {
        // Back to where the gesture began.
        t_symbol *attr = rectAttributeForView();
        for (const MovedBox &m : movedBoxes)
            if (BoxComponent *b = m.component.getComponent()) {
                // The current rectangle is read first because only the position goes back; width
                // and height stay as they are.
                t_rect r{};
                if (jbox_get_rect_for_sym(b->box, attr, &r) != ERR_NONE)
                    continue;
                r.x = m.start.x;
                r.y = m.start.y;
                jbox_set_rect_for_sym(b->box, attr, &r);
            }
    }
    for (const MovedBox &m : movedBoxes)
        if (BoxComponent *b = m.component.getComponent()) {
            b->getProperties().remove(PROP_START_X);
            b->getProperties().remove(PROP_START_Y);
        }
    movedBoxes.clear();
    endTransaction(cancel);
}

// The flag is cleared before the controller is called, and also when there is no controller, so a
// transaction is ended or cancelled once at most.
void PatcherComponent::endTransaction(bool cancel)
{
    if (!transactionOpen)
        return;
    transactionOpen = false;
    if (!controller)
        return;
    if (cancel)
        jpatchercontroller_canceltransaction(controller, 0);
    else
        jpatchercontroller_endtransaction(controller);
}
