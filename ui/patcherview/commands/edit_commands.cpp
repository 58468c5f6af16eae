// Cut, copy, paste, clear and duplicate of a patcher component: a box being
// typed in or a box keeping focus for its object takes them; otherwise the
// editing controller carries them out on the selection, recording undo.
#include "ui/patcherview/component/patcher_component.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The result is interned, so one name gives one pointer and symbols can be compared with ==.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Keeps the order and the count: three objects give three atoms, and no objects give an empty
// vector, which send_to_controller passes on as a count of 0 with a null pointer.
std::vector<t_atom> atoms_of(const std::vector<t_object *> &objects)
{
    std::vector<t_atom> out(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        atom_setobj(&out[i], objects[i]);
    return out;
}

}

namespace zov_commands {

// Sends the controller one of its list messages by name; null when it has none.
void *send_to_controller(t_object *controller, const char *name, std::vector<t_atom> atoms)
{
    // The same symbol serves for the lookup and as the message's second argument, so a controller
    // method that handles several names can tell which one was sent. The atoms belong to this call
    // and are gone once it returns.
    t_symbol *s = S(name);
    method m = controller ? zgetfn(controller, s) : nullptr;
    if (!m)
        return nullptr;
    return fn_cast<void *(*)(t_object *, t_symbol *, long, t_atom *)>(m)(controller, s,
                                                                         static_cast<long>(atoms.size()),
                                                                         atoms.empty() ? nullptr : atoms.data());
}

void *send_objects(t_object *controller, const char *name, const std::vector<t_object *> &objects)
{
    return send_to_controller(controller, name, atoms_of(objects));
}

}

using zov_commands::send_objects;
using zov_commands::send_to_controller;

// Returns true when the command is used up, and the callers then stop without touching the
// selection. Two takers are tried in order: a box whose text is being edited, then a box of this
// component that has the keyboard focus.
bool PatcherComponent::editCommandTaken(const char *boxMessage)
{
    // The walk goes on to the top of the parents instead of stopping at the first match, so outer
    // ends as the outermost patcher component. That one is asked for the edit box, so a nested
    // patcher also notices typing.
    PatcherComponent *outer = this;
    for (juce::Component *c = getParentComponent(); c; c = c->getParentComponent())
        if (auto *p = dynamic_cast<PatcherComponent *>(c))
            outer = p;
    // Typing: the command is the text's (the box's own editor), never the boxes'.
    if (t_object *edited = outer->getEditBox()) {
        // An edited box without a component gets nothing, yet the command still counts as taken:
        // while text is edited, boxes must not be cut or cleared.
        if (BoxComponent *b = outer->getBoxComponent(edited)) {
            const std::string m = boxMessage;
            if (m == "bcut")
                b->menu_cut();
            else if (m == "bcopy")
                b->menu_copy();
            else if (m == "bpaste")
                b->menu_paste();
            else if (m == "bclear")
                b->menu_clear();
        }
        return true;
    }
    BoxComponent *focused = nullptr;
    for (juce::Component *c = juce::Component::getCurrentlyFocusedComponent(); c && !focused;
         c = c->getParentComponent())
        focused = dynamic_cast<BoxComponent *>(c);
    // The loop stops at the innermost box around the focus. If that box belongs to a nested
    // patcher, the lookup here doesn't return it and the command is left alone.
    if (!focused || getBoxComponent(focused->box) != focused)
        return false;
    t_object *o = jbox_get_object(focused->box);
    if (!o)
        return false;
    // In a locked patcher the focus is enough. In an unlocked one the object must have this method
    // and answer non-zero; otherwise the command goes to the selected boxes.
    if (!getLocked()) {
        method keeps = zgetfn(o, S("unlockedinteraction_continuousfocus"));
        if (!keeps || !fn_cast<long (*)(t_object *)>(keeps)(o))
            return false;
    }
    // An object without the message still uses up the command, so pressing cut in it does nothing
    // to the selection.
    if (method m = zgetfn(o, S(boxMessage)))
        fn_cast<void (*)(t_object *, t_object *)>(m)(o, patcherView);
    return true;
}

void PatcherComponent::menu_cut()
{
    // The order matters: editCommandTaken carries the command out itself, so it must run once
    // only, and not at all while mapping is enabled.
    if (viewLong("ismappingenabled") || editCommandTaken("bcut"))
        return;
    const std::vector<t_object *> boxes = getSelectedBoxObjects();
    if (!boxes.empty())
        send_objects(controller, "cut", boxes);
}

void PatcherComponent::menu_copy(long compressed)
{
    if (viewLong("ismappingenabled") || editCommandTaken("bcopy"))
        return;
    const std::vector<t_object *> boxes = getSelectedBoxObjects();
    if (!boxes.empty())
        send_objects(controller, compressed ? "copycompressed" : "copy", boxes);
}

void PatcherComponent::menu_paste(bool atMouse)
{
    if (viewLong("ismappingenabled") || editCommandTaken("bpaste") || !controller)
        return;
    deselectAll(selectionCords);
    // The controller knows the view only while the paste runs. Nothing returns between here and
    // the call with null at the end; an early return added in between would leave the view set.
    jpatchercontroller_setpatcherview(controller, patcherView);
    if (atMouse) {
        // The mouse position is in content coordinates and the controller gets canvas ones. With
        // integercoordinates set, a point at 10.6, 20.2 is pasted at 11, 20.
        juce::Point<double> p = contentToCanvas(mouseDownPosition.toDouble());
        if (patcher && object_attr_getlong(patcher, S("integercoordinates")))
            p = {std::round(p.x), std::round(p.y)};
        std::vector<t_atom> at(2);
        atom_setfloat(&at[0], p.x);
        atom_setfloat(&at[1], p.y);
        send_to_controller(controller, "pasteat", at);
    } else {
        std::vector<t_atom> flags(1);
        atom_setlong(&flags[0], 0x53);
        send_to_controller(controller, "paste", flags);
    }
    jpatchercontroller_setpatcherview(controller, nullptr);
}

void PatcherComponent::menu_clear()
{
    if (viewLong("ismappingenabled") || editCommandTaken("bclear"))
        return;
    deleteSelection();
}

void PatcherComponent::menu_dup()
{
    // Unlike the other commands, this one doesn't ask editCommandTaken: an open text edit is ended
    // below and its box duplicated.
    if (viewLong("ismappingenabled") || getLocked() || !controller || !patcher)
        return;
    PatcherComponent *outer = this;
    for (juce::Component *c = getParentComponent(); c; c = c->getParentComponent())
        if (auto *p = dynamic_cast<PatcherComponent *>(c))
            outer = p;
    // The typed text first becomes the box's; retyping may make a new box.
    if (outer->getEditBox())
        if (BoxComponent *b = outer->endEditBox(); b && getBoxComponent(b->box) == b)
            boxSelection.addToSelection(b);
    // Read only after the edit has ended, so that a box just added to the selection is included.
    const std::vector<t_object *> boxes = getSelectedBoxObjects();
    if (boxes.empty())
        return;
    std::vector<t_atom> atoms = atoms_of(boxes);
    t_rect span{};
    jpatcher_boxspan(patcher, patcherView, static_cast<long>(atoms.size()), atoms.data(), &span);
    jpatchercontroller_setpatcherview(controller, patcherView);
    // A span without width and height means there is no earlier duplicate to follow. Otherwise the
    // distance moved since then is repeated: originals at x 100 and copies now at 130 give dx 30,
    // so the next copies are aimed at 160.
    if (lastDuplicateSpan.width != 0 || lastDuplicateSpan.height != 0) {
        const double dx = span.x - lastDuplicateSpan.x, dy = span.y - lastDuplicateSpan.y;
        const bool constrain = preferences_class() && preferences_getlong("constrainduplicates");
        const juce::Point<double> to(span.x + dx, span.y + dy);
        // With constrainduplicates on, only the top left corner of the new span is tested. If it
        // would fall outside the visible canvas, no offset is set here and the controller keeps
        // its own.
        if (!constrain || getVisibleCanvasRect().contains(to)) {
            jpatcher_setoffset(patcher, dx, dy);
            jpatchercontroller_disableoffset(controller, 1);
        }
    }
    deselectAll(selectionCords);
    send_objects(controller, "duplicate", boxes);
    jpatchercontroller_setpatcherview(controller, nullptr);
    jpatchercontroller_disableoffset(controller, 0);
    // After the copies' selection change, which forgets the span.
    lastDuplicateSpan = span;
}

void PatcherComponent::deleteSelection()
{
    if (viewLong("ismappingenabled"))
        return;
    const std::vector<t_object *> boxes = getSelectedBoxObjects();
    // Boxes and cords go in two messages, so a selection holding both needs a transaction around
    // them.
    const bool both = !boxes.empty() && cordSelection.getNumSelected() > 0;
    bool open = false;
    if (both && controller) {
        jpatchercontroller_begintransaction(controller, "delete");
        open = true;
    }
    if (!boxes.empty()) {
        // Shift lifts out a single box and joins its neighbours. The open test rules this out when
        // cords are selected too, and keeps the two transactions from nesting.
        if (boxes.size() == 1 && !open && controller && juce::ModifierKeys::currentModifiers.isShiftDown() &&
            canBoxBeExtracted(patcher, boxes.front())) {
            jpatchercontroller_begintransaction(controller, "extract");
            open = true;
            // Must come before removeobjects, because extractBox reads the cords still attached to
            // the box.
            extractBox(patcher, boxes.front());
        }
        send_objects(controller, "removeobjects", boxes);
    }
    // Read again: the removed boxes took their own cords with them.
    const std::vector<t_object *> cords = getSelectedCordObjects();
    if (!cords.empty())
        send_objects(controller, "removelines", cords);
    // One flag serves both transactions, since at most one of them was begun.
    if (open)
        jpatchercontroller_endtransaction(controller);
}
