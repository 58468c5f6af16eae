// The patcher component's say over the mouse events of its boxes: a locked
// view, or an object that asks for it, takes the click; otherwise the click
// selects and edits. One gesture (one mouse source) is tracked at a time.
#include "ui/patcherview/component/patcher_component.h"

#include "app/object/zov_sched_settings.h"
#include "ui/editing/hittest.h"
#include "ui/patcherview/boxmenus/post_circular_menu.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jboxgroup.h"
#include "zov/jinput.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// Decides, for each pointer event over a box, whether the patcher edits or the box's own object
// gets the event. In the handlers, returning true leaves the event to the object, and false means
// that the patcher keeps it. A press records its source, position, hit and modifiers; drags move,
// size, copy or connect from that record, and the release finishes the work and clears it. A press
// given to the object sets the unlocked interaction flag, which sends the following drags and the
// release the same way. Listeners and commands can destroy the box midway, so the code holds a
// safe pointer and tests it before using the box again.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The eShiftKey family of masks fits this result and not raw JUCE flags. mouseDownModifiers holds
// raw flags, so drag and release convert it again before testing it.
long engine_modifiers(const juce::MouseEvent &e)
{
    return zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
}

// A sizing handle doesn't count, so pressing one neither changes the selection nor starts a move.
bool is_box_hit(int hit)
{
    return hit == HITTEST_BOX || hit == HITTEST_FRAME;
}

bool is_port_hit(int hit)
{
    return hit == HITTEST_INLET || hit == HITTEST_OUTLET;
}

}

// Null clears the current box. The box losing the role and the one gaining it are both repainted,
// and setting the same box again does nothing.
void PatcherComponent::setCurrentUseBox(BoxComponent *box)
{
    BoxComponent *old = currentUseBox.getComponent();
    if (old == box)
        return;
    currentUseBox = box;
    if (old)
        old->repaint();
    if (box)
        box->repaint();
}

void PatcherComponent::setUnlockedInteraction(bool on)
{
    if (patcherView)
        object_attr_setchar(patcherView, S("unlockedinteraction"), on ? 1 : 0);
}

// Both type and index must match, as a mouse and a touch can share an index. Without a gesture
// under way the answer is false for every source.
bool PatcherComponent::isTrackedSource(const juce::MouseEvent &e) const
{
    return mouseIsDown && static_cast<int>(e.source.getType()) == mouseSourceType &&
           e.source.getIndex() == mouseSourceIndex;
}

// Runs before mouseDown decides who takes the click, so that the release is recognised in either
// case.
void PatcherComponent::beginMouseDown(const juce::MouseEvent &e, juce::Component *component)
{
    mouseIsDown = true;
    mouseDownComponent = component;
    mouseSourceType = static_cast<int>(e.source.getType());
    mouseSourceIndex = e.source.getIndex();
}

void PatcherComponent::endGesture()
{
    // The view is told first, while the record of the gesture still stands.
    notifyView("enddrag");
    releaseGesture();
}

// Hover is recorded just for boxes being edited. A locked view or an unselected auto-locking box
// returns before listeners hear of it.
bool PatcherComponent::mouseEnter(const juce::MouseEvent &, BoxComponent *box)
{
    if (getLocked())
        return true;
    if (getAutoLockUnselected(box->box) && !box->isSelected())
        return true;
    if (mouseIsDown)
        return false;
    // Remembered so that mouseExit can send the matching mouseExitBox.
    hoveredBox = box;
    eachListener([&](PatcherComponentListener &l) { l.mouseEnterBox(this, box); });
    return false;
}

bool PatcherComponent::wantsInspectorButton(BoxComponent *box, int hit, long mods)
{
    if (getPresentation() || !is_box_hit(hit) || (mods & (eShiftKey | eAltKey | eCommandKey)))
        return false;
    t_object *o = jbox_get_object(box->box);
    // A box without an object still qualifies if it has a dragtarget method that returns nonzero.
    // zgetfn comes first, so the message goes only to boxes that have the method.
    if (!o && !(zgetfn(box->box, S("dragtarget")) && object_method(box->box, S("dragtarget"))))
        return false;
    if (editBox == box->box && object_classname(box->box) == S("newobj"))
        return false;
    // The button serves one box: with zero or one selected it may show, with two it may not.
    return getBoxSelection().getNumSelected() <= 1;
}

bool PatcherComponent::mouseMove(const juce::MouseEvent &e, BoxComponent *box)
{
    if (mouseIsDown)
        return getLocked();
    // While a cord is being drawn the move just drags its free end, and the hit tests and
    // inspector button below are skipped.
    if (hasPendingLines()) {
        lastMousePosition = content ? content->getLocalPoint(e.eventComponent, e.position) : e.position;
        addMousePositionToHistory(e);
        updatePendingLinesEndpoint(lastMousePosition.toDouble());
        return false;
    }
    const juce::Point<double> p = componentPositionToCanvas(e.eventComponent, e.position);
    const long mods = engine_modifiers(e);
    if (getLocked()) {
        _HitTestResult hit = HITTEST_NONE;
        long index = 0;
        jbox_hittest(box->box, patcherView, mods, &hit, &index, p.x, p.y);
        // In a locked view the button needs the popup modifier as well as the pointer over its
        // place.
        if (is_box_hit(hit) && (mods & ePopupMenu) && PostCircularMenu::isPointOverButton(box, e)) {
            if (inspectorButton)
                return true;
            showInspectorButtonFor(box);
            return false;
        }
        freeInspectorButtonIfSafe();
        return true;
    }
    t_object *cord = nullptr;
    long segment = 0;
    // With cords beneath the boxes no cord is looked for, so the box wins the hit.
    if (!cordsUnderBoxes)
        jpatcher_hittest_line(patcher, patcherView, &cord, &segment, p.x, p.y);
    _HitTestResult hit = HITTEST_NONE;
    long index = 0;
    jbox_hittest(box->box, patcherView, engine_modifiers(e), &hit, &index, p.x, p.y);
    juce::Component::SafePointer<BoxComponent> alive(box);
    if (wantsInspectorButton(box, hit, mods) && PostCircularMenu::isPointOverButton(box, e)) {
        showInspectorButtonFor(box);
    } else {
        freeInspectorButtonIfSafe();
        if (!getPresentation())
            box->visualizeParamConnect((mods & eAltKey) != 0);
        // visualizeParamConnect may have cost the box its life, and the lines below read it.
        if (!alive)
            return false;
    }
    // A cord beats the box body, but a port beats the cord. Over a body crossed by a cord the near
    // state names the cord and its segment; over an inlet it names the box and the inlet's index.
    if (cord && !is_port_hit(hit))
        updateMouseNearParameters(HITTEST_LINE, getPatchlineComponent(cord), segment);
    else
        updateMouseNearParameters(hit, hit == HITTEST_NONE ? nullptr : box, index);
    t_object *o = jbox_get_object(box->box);
    return getAutoLockUnselected(box->box) && o && zgetfn(o, S("mousemove")) && is_box_hit(hit);
}

// Runs in three stages: choose between object and editor, end or extend any cord being drawn, then
// apply the click to a cord, a port or the box. The hit fields used by drag and release are filled
// in only after the object has declined the click.
bool PatcherComponent::mouseDown(const juce::MouseEvent &e, BoxComponent *box, int hit, long hitIndex, bool mayEdit,
                                 bool wantsUnlockedInteraction)
{
    // A second press during a gesture must not overwrite the record of the first.
    if (mouseIsDown)
        return getLocked() || getAutoLockUnselected(box->box);
    juce::Component::SafePointer<BoxComponent> alive(box);
    beginMouseDown(e, box);
    const bool locked = getLocked();
    // Kept for the release, so that a press made while locked doesn't select or edit if the view
    // has been unlocked since.
    lockedAtMouseDown = locked;
    mouseDownPosition = content ? content->getLocalPoint(e.eventComponent, e.position) : e.position;
    contextClickToggle = false;
    const bool autoLock = getAutoLockUnselected(box->box);
    const bool operateSelected = viewLong("operateselected") != 0;
    const bool ignoresClicks = jbox_get_ignoreclick(box->box) != 0;
    const long mods = engine_modifiers(e);
    const bool shift = mods & eShiftKey, option = mods & eAltKey, command = mods & eCommandKey;
    const juce::Point<double> p = componentPositionToCanvas(e.eventComponent, e.position);

    t_object *cord = nullptr;
    long segment = 0;
    if (!locked && !cordsUnderBoxes)
        jpatcher_hittest_line(patcher, patcherView, &cord, &segment, p.x, p.y);

    // The order of these tests matters. A sizing handle or pending cord stays with the editor even
    // with command held, while command on an outlet reaches the object because it is tested before
    // ports, unless the box ignores clicks.
    bool takes;
    if (locked)
        takes = true;
    else if (hit == HITTEST_SIZING || hasPendingLines())
        takes = false;
    else if ((command || wantsUnlockedInteraction) && !ignoresClicks)
        takes = true;
    else if (is_port_hit(hit) || hit == HITTEST_FRAME)
        takes = false;
    else if (box == getCurrentUseBox())
        takes = true;
    else
        takes = autoLock && hit == HITTEST_BOX && (operateSelected || !box->isSelected()) && !shift && !option;
    // A cord found under the pointer overrides every unlocked case above, including a command
    // click.
    if (!locked && cord)
        takes = false;

    // Set before the return below, since drag and release ask for this flag to tell whose gesture
    // it is.
    if (takes)
        setUnlockedInteraction(true);
    // A click anywhere but a sizing handle ends the edit under way (retyping
    // may replace the clicked box itself).
    if (hit != HITTEST_SIZING && editBox)
        endEditBox();
    if (!alive)
        return false;
    if (takes)
        return true;

    clickHit = hit;
    clickHitIndex = hitIndex;
    freeInspectorButtonIfSafe();
    const juce::Point<double> at = mouseDownPosition.toDouble();
    if (hasPendingLines()) {
        // A click while a cord is drawn ends it, or adds a corner.
        if (command || box == getCurrentUseBox()) {
            // Command, or a click on the box in current use, drops the cord without trying to
            // connect it.
            abandonPendingLine(true);
        } else {
            updatePendingLinesEndpoint(at);
            // The near component can also be a cord, so the cast confirms that the port belongs to
            // a box.
            if (is_port_hit(nearHit) && dynamic_cast<BoxComponent *>(nearComponent.getComponent()))
                finishPendingLine(e);
            else if (segmentedConnecting)
                for (t_object *pending : getPendingCords())
                    insertPendingLineEndpoint(pending, at);
            else
                abandonPendingLine(false);
        }
        // Clearing both keeps this click from also selecting the box or clicking another cord. The
        // position and history updates at the end still run.
        cord = nullptr;
        clickHit = HITTEST_NONE;
    }
    // With the cords shown a port keeps its kind and the cord under it is
    // not clicked; hidden cords make a port the box.
    if (is_port_hit(clickHit)) {
        if (cordLayer && !cordLayer->isVisible())
            clickHit = HITTEST_BOX;
        else
            cord = nullptr;
    }
    if (clickHit == HITTEST_NONE) {
    } else if (clickHit != HITTEST_SIZING && !is_port_hit(clickHit) && cord) {
        handleClickOnPatchline(e, getPatchlineComponent(cord), segment);
        if (!alive)
            return false;
    } else {
        // Set before the listeners are called, because they read the near state to learn what was
        // pressed.
        updateMouseNearParameters(clickHit, box, clickHitIndex);
        mouseDownModifiers = e.mods.getRawFlags();
        duplicatedOnDrag = false;
        const bool popup = mods & ePopupMenu;
        // An outlet starts a cord with any button, whereas an inlet hit with the popup modifier is
        // left for the menu or the listeners below.
        if (clickHit == HITTEST_OUTLET || (clickHit == HITTEST_INLET && !popup)) {
            deselectAll(selectionBoxes);
            deselectAll(selectionCords);
            // Shift inverts the setting: with segmented cords on, a plain press gives a segmented
            // cord and a shift press an ordinary one; with the setting off it is the reverse.
            segmentedConnecting = zov_segpatchcords_get() != shift;
            startConnecting(box->box, clickHitIndex, clickHit == HITTEST_OUTLET);
            if (!alive)
                return false;
        } else if (clickHit == HITTEST_INLET && jpatcher_wantsquickref(patcher)) {
            box->showInletMenu(clickHitIndex, 0);
            if (!alive)
                return false;
        } else if (clickHit != HITTEST_NONE) {
            eachListener([&](PatcherComponentListener &l) { l.mouseDownOverBox(this, box); });
            if (!alive)
                return false;
        }
        if (is_box_hit(clickHit)) {
            // Read before the selection changes, because the edit rule below depends on the state
            // before this press.
            const bool wasSelected = box->isSelected();
            if (shift && !option) {
                // Shift adds a box at the press but removes one only at the release.
                // addedOnMouseDown stops that release from taking out the box just added.
                if (!wasSelected) {
                    // Works on a copy so that the selection is replaced once, with the group's
                    // members or this single box added.
                    juce::Array<SelectableComponent *> chosen(boxSelection.getItemArray());
                    if (!handleBoxGroup(box, &chosen))
                        chosen.addIfNotAlreadyThere(box);
                    boxSelection.setSelectedComponents(chosen);
                    addedOnMouseDown = true;
                }
            } else if (!wasSelected || e.getNumberOfClicks() >= 3) {
                if (!handleBoxGroup(box, nullptr)) {
                    deselectAll(selectionCords);
                    groupIndividualSelection = nullptr;
                    boxSelection.selectOnly(box);
                }
            }
            const bool anyModifier = mods & (eShiftKey | eControlKey | eAltKey | eCommandKey);
            // A grouped box can be edited only after a double click has singled it out.
            const bool editableInGroup = !jboxgroup_boxisgrouped(box->box) || getGroupIndividualSelection() == box;
            // Only noted here, as the press may still become a drag. With the select-text setting
            // off, the first click on an unselected box just selects it, and a later plain click
            // finds wasSelected true and allows editing.
            editOnMouseUp = box->canEdit() &&
                            (wasSelected || zov_selecttextonclick_get()) &&
                            mayEdit && !anyModifier && editableInGroup &&
                            (e.getNumberOfClicks() == 1 || !autoLock || !box->boxWantsDoubleClick());
        }
    }
    // Restarts the pointer trail at the press, so no positions from an earlier gesture remain.
    lastMousePosition = mouseDownPosition;
    mouseHistory.clear();
    addMousePositionToHistory(e);
    notifyView("startdrag");
    return false;
}

bool PatcherComponent::mouseDrag(const juce::MouseEvent &e, BoxComponent *box)
{
    if (box->isCurrentlyBlockedByAnotherModalComponent())
        return false;
    if (!isTrackedSource(e))
        return getLocked() || getAutoLockUnselected(box->box);
    if (unlockedInteraction())
        return true;
    handleDragAutoScroll(e);
    const juce::Point<float> at = content ? content->getLocalPoint(e.eventComponent, e.position) : e.position;
    // Movement within the same rounded pixel is dropped: going from 10.2 to 10.4 stays at 10, so
    // nothing moves and no listener is called.
    if (at.roundToInt() == lastMousePosition.roundToInt())
        return false;
    // The offset is the total since the press, not the step since the last event. At a scale of
    // one, a press at 100 dragged to 130 and then 150 gives 30 and then 50.
    const juce::Point<double> offset = contentToCanvas(at.toDouble()) - contentToCanvas(mouseDownPosition.toDouble());
    if (hasPendingLines())
        updatePendingLinesEndpoint(at.toDouble());
    else if (draggedSegmentCord)
        handleDragPatchline(e);
    if (is_box_hit(clickHit)) {
        // The keys held at the press decide, so pressing or releasing option in mid drag changes
        // nothing.
        const long downMods = zov_modifiers_from_juce_modifier_keys(mouseDownModifiers, 0);
        if ((downMods & eAltKey) && !duplicatedOnDrag) {
            // Option drags copies; the copies are selected and move.
            duplicatedOnDrag = true;
            // Opened before the copy so that copying and moving share one transaction, which
            // mouseUp closes.
            if (!transactionOpen && controller) {
                jpatchercontroller_begintransaction_command(controller, S("dup"));
                transactionOpen = true;
            }
            // The previous setting is saved and put back straight after the duplicate command.
            const long offsetWas = jpatchercontroller_disableoffset(controller, 1);
            forgetLastDuplicateSpan();
            menu_dup();
            jpatchercontroller_disableoffset(controller, offsetWas);
        } else if (boxSelection.getNumSelected() == 1 && !transactionOpen && (downMods & eShiftKey) &&
                   canBoxBeExtracted(patcher, box->box)) {
            if (controller) {
                jpatchercontroller_begintransaction(controller, "extract box");
                transactionOpen = true;
            }
            extractBox(patcher, box->box);
        }
        // Starts after any copying or extraction, so that the move begins with the selection those
        // steps leave.
        if (!movingBoxes)
            beginMoveSelectedBoxes(true);
        moveBoxes(offset.x, offset.y);
        handleDragBoxOverLineHitTest();
    } else if (clickHit == HITTEST_SIZING) {
        // Sizing starts at the first real movement, so clicking a handle without dragging changes
        // no box.
        if (!sizingBoxes) {
            std::vector<t_object *> boxes;
            // A box being edited is sized alone; otherwise the whole selection is. A press on a
            // handle leaves the edit open, which makes this possible.
            if (editBox)
                boxes.push_back(editBox);
            else
                boxes = getSelectedBoxObjects();
            beginSizeBoxes(boxes, true, static_cast<int>(clickHitIndex));
        }
        sizeBoxes(offset.x, offset.y);
    }
    eachListener([&](PatcherComponentListener &l) { l.mouseDragOnBox(this, box); });
    lastMousePosition = at;
    addMousePositionToHistory(e);
    return false;
}

// Finishes the gesture in a fixed order: the click's own action, the end of moving or sizing, the
// transaction, the listeners, the view, and last the context menu.
bool PatcherComponent::mouseUp(const juce::MouseEvent &e, BoxComponent *box)
{
    if (!isTrackedSource(e))
        return getLocked();
    // Read before the flag is cleared. A gesture owned by the object skips all the editing steps
    // below.
    const bool objectGesture = unlockedInteraction();
    if (objectGesture) {
        setUnlockedInteraction(false);
        endGesture();
        return true;
    }
    const long mods = static_cast<long>(zov_modifiers_from_juce_modifier_keys(mouseDownModifiers, 0));
    const bool popup = mods & ePopupMenu;
    bool skipReset = false;
    juce::Component::SafePointer<BoxComponent> alive(box);
    // Sampled now, because ending the move or sizing further down would hide that one took place.
    const bool moved = movingBoxes || sizingBoxes;
    // Finishing the cord below may leave none pending, yet the later steps must still know that
    // this release belonged to one.
    const bool pendingAtStart = hasPendingLines();
    // A drag from a port ends on the port it reached; a plain click leaves the cord following the pointer.
    if (pendingAtStart) {
        if (!segmentedConnecting && !continuedConnecting && e.mouseWasDraggedSinceMouseDown())
            finishPendingLine(e);
    } else if (getCordUnderDraggedBox()) {
        // A box dropped on a cord is handled here instead of as a click.
        handleDragBoxOverLineMouseUp();
    } else if (is_box_hit(clickHit) && alive && !moved && !lockedAtMouseDown && !getLocked() && !duplicatedOnDrag) {
        if (mods & eShiftKey) {
            if (!addedOnMouseDown)
                boxSelection.deselect(box);
        } else if (mods & eAltKey) {
            box->help(true);
        } else if (!popup && editOnMouseUp) {
            beginEditBox(box->box, nullptr);
        }
    }
    if (popup && !(mods & eAltKey) && is_box_hit(clickHit) && contextClickToggle) {
        contextClickToggle = false;
        skipReset = true;
    }
    if (!skipReset) {
        // Saved before clickHit is cleared, since the context click test below still needs it.
        lastClickHit = clickHit;
        clickHit = HITTEST_NONE;
        clickHitIndex = 0;
        editOnMouseUp = duplicatedOnDrag = addedOnMouseDown = false;
        // Moving and sizing end before the transaction closes, so that their last changes fall
        // inside it.
        endSizeBoxes();
        if (movingBoxes)
            endMoveBoxes(false);
        endTransaction(false);
        draggedSegmentCord = nullptr;
        if (alive && !pendingAtStart)
            eachListener([&](PatcherComponentListener &l) { l.mouseUpOverBox(this, box); });
    }
    const bool contextClick = popup && !(mods & eAltKey) && !pendingAtStart && is_box_hit(lastClickHit) && !skipReset;
    if (contextClick)
        contextClickToggle = true;
    endGesture();
    // The menu opens once the click is over: its choice may change or
    // remove the box, and no gesture is left half tracked meanwhile. A
    // right drag that moved or sized boxes opens none.
    if (contextClick && !moved && alive && !getLocked() && (zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR)) {
        // The call runs later on the message thread, when the component may be gone. The raw box
        // pointer is used only once getBoxComponent still finds it, and the screen point is copied
        // because the event won't last that long.
        juce::Component::SafePointer<PatcherComponent> self(this);
        t_object *clicked = box->box;
        const juce::Point<int> screen = e.getScreenPosition();
        juce::MessageManager::callAsync([self, clicked, screen] {
            if (self && self->getBoxComponent(clicked))
                self->showBoxContextMenu(clicked, screen);
        });
    }
    return false;
}

void PatcherComponent::showBoxContextMenu(t_object *box, juce::Point<int> screen)
{
    t_jmenu *menu = jmenu_lookup(S("boxcontextmenu"));
    t_jcommand *items = jcommand_lookup(S("clientcontext"));
    if (!menu || !items || !patcherView)
        return;
    // The view receives the box, menu and items before it is asked to open that menu at the given
    // point.
    object_method(patcherView, S("boxcontextitems"), box, menu, items);
    object_method(patcherView, S("popupmenu"), menu, reinterpret_cast<void *>(static_cast<t_ptr_int>(screen.x)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(screen.y)));
}

bool PatcherComponent::mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box)
{
    // Double clicks from touch or pen select no group member, and go to the object only when the
    // view is locked.
    if (e.source.getType() != juce::MouseInputSource::InputSourceType::mouse)
        return getLocked();
    if (getLocked())
        return true;
    const bool command = engine_modifiers(e) & eCommandKey;
    // A double click inside a group selects that member on its own.
    if (!command) {
        if (jboxgroup_boxisgrouped(box->box)) {
            deselectAll(selectionBoxes);
            // mouseDown compares the box with this selection when it decides whether a grouped box
            // may be edited.
            groupIndividualSelection = box;
            boxSelection.addToSelection(box);
            return false;
        }
        groupIndividualSelection = nullptr;
    }
    // Command always passes the double click on; otherwise the box must both lock itself when
    // unselected and want double clicks.
    if (command || (getAutoLockUnselected(box->box) && box->boxWantsDoubleClick()))
        return true;
    return box == getCurrentUseBox();
}

bool PatcherComponent::mouseWheelMoveOverBox(const juce::MouseEvent &, const juce::MouseWheelDetails &, BoxComponent *)
{
    return getLocked();
}

bool PatcherComponent::mouseExit(const juce::MouseEvent &e, BoxComponent *box)
{
    juce::Component::SafePointer<BoxComponent> alive(box);
    box->visualizeParamConnect(false);
    // If the tracked pointer leaves the pressed box with no button down, the release is carried
    // out here, so that the gesture doesn't stay open.
    if (isTrackedSource(e) && mouseDownComponent == box && !e.mods.isAnyMouseButtonDown()) {
        mouseUp(e, box);
        if (mouseIsDown)
            return getLocked();
    }
    if (!alive)
        return false;
    // A pending cord keeps its near port, which the next press reads to decide whether to connect.
    if (!hasPendingLines())
        updateMouseNearParameters(HITTEST_NONE, nullptr, 0);
    if (BoxComponent *hovered = hoveredBox.getComponent()) {
        // The exit goes to the box recorded on entry, and the record is cleared afterwards so that
        // it is sent once.
        eachListener([&](PatcherComponentListener &l) { l.mouseExitBox(this, hovered); });
        hoveredBox = nullptr;
    }
    // Returns before the cursor is reset, leaving the cursor alone whenever the object has the
    // event.
    if (unlockedInteraction() || getAutoLockUnselected(box->box) || getLocked())
        return true;
    box->setMouseCursor(juce::MouseCursor::NormalCursor);
    return false;
}
