// Keys reaching a patcher view: unlocked views move and select boxes with
// them; what is left goes to the view's key delegate; every press reaches
// the engine once, from the outermost view, and its release once.
#include "ui/patcherview/component/patcher_component.h"

#include "app/interface/key_commands.h"
#include "app/object/zov_sched_settings.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/record/jpatcher.h"
#include "ui/editing/hittest.h"
#include "ui/clue/jclue.h"
#include "ui/text/textfield_component.h"

#include "core/object/messages/dispatch.h"
#include "platform/keycodes/mac_keycodes.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/key.h"
#include "zov/object.h"
#include "zov/parameter_api.h"
#include "zov/parameter_map.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include "app/plugin/plugin_build.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The application's switch: programs without it are never the plug-in.
#pragma weak zov_plugin_build

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The presses sent to the engine as key-downs and not yet released.
std::vector<juce::KeyPress> &keys_down()
{
    // One list shared by all patcher components, so a release noticed by one view finds a press
    // recorded by another.
    static std::vector<juce::KeyPress> keys;
    return keys;
}

// Modifiers are left out of the comparison, so a held arrow key still matches its recorded press
// after Shift goes down or up.
bool same_key(const juce::KeyPress &a, const juce::KeyPress &b)
{
    return a.getKeyCode() == b.getKeyCode() && a.getTextCharacter() == b.getTextCharacter();
}

// The stored key codes' numbering: the virtual code of the X key (less 8), 0 unmapped.
long native_key_code(const juce::KeyPress &key)
{
    // X key codes are the evdev codes plus 8, so hardware code 38 is looked up as 30. The table
    // goes from Mac code to evdev, so it is searched backwards and the lowest match wins.
    const int evdev = key.getHardwareKeyCode() - 8;
    if (key.getHardwareKeyCode() <= 0)
        return 0;
    for (int mac = 0; mac < 128; ++mac)
        if (mac_keycode_to_evdev(mac) == evdev)
            return mac;
    return 0;
}

long key_modifiers(const juce::KeyPress &key)
{
    return zov_modifiers_from_juce_modifier_keys(key.getModifiers().getRawFlags(), key.isAutoRepeat() ? 1 : 0);
}

long engine_key_code(const juce::KeyPress &key)
{
    return zov_keycode_from_juce_keycode(key.getKeyCode());
}

void engine_key_up(const juce::KeyPress &key)
{
    // A release is built from the stored press, so it carries the modifiers of that press rather
    // than those held now, and the repeat bit is masked out.
    zov_unicodekeyup(key.getTextCharacter(), native_key_code(key), key_modifiers(key) & ~eAutoRepeat,
                     engine_key_code(key));
}

bool is_arrow(const juce::KeyPress &key)
{
    // JUCE defines these key codes per platform as run-time values, so they cannot be case labels
    // of a switch.
    const int c = key.getKeyCode();
    return c == juce::KeyPress::upKey || c == juce::KeyPress::downKey || c == juce::KeyPress::leftKey ||
           c == juce::KeyPress::rightKey;
}

// The patcher's cords that pass the filter, in the patcher's cord order.
template <typename Keep>
std::vector<t_object *> sorted_cords(t_object *patcher, Keep keep)
{
    // jpatcher_sortlines works on an array of atoms, so the cords are wrapped for the sort and
    // unwrapped afterwards. If the filter keeps none, the result is an empty vector, which callers
    // must check before taking its front.
    std::vector<t_atom> atoms;
    for (t_object *c = jpatcher_get_firstline(patcher); c; c = jpatchline_get_nextline(c))
        if (keep(c)) {
            t_atom a;
            atom_setobj(&a, c);
            atoms.push_back(a);
        }
    jpatcher_sortlines(patcher, static_cast<long>(atoms.size()), atoms.data());
    std::vector<t_object *> cords;
    for (const t_atom &a : atoms)
        cords.push_back(static_cast<t_object *>(atom_getobj(&a)));
    return cords;
}

}

// Returns true when the object has a method for the selector and that method reports the key as
// handled. Both the key delegate's presses and its releases come through here, with "key" or
// "keyup" as the selector.
bool PatcherComponent::sendKeyMessageToObject(t_object *object, const juce::KeyPress &key, t_symbol *selector)
{
    method m = object ? zgetfn(object, selector) : nullptr;
    if (!m)
        return false;
    // The begin and end notices depend on the same condition, so they stay paired around the call.
    // A return placed between them would leave the view with a begin and no end.
    if (patcherView)
        object_notify(patcherView, S("keymessage_begin"), object);
    // The cast has to agree with the signature of the object's method: object, view, engine key
    // code, modifiers, text character.
    const long handled = fn_cast<long (*)(t_object *, t_object *, long, long, long)>(m)(
        object, patcherView, engine_key_code(key), key_modifiers(key), key.getTextCharacter());
    if (patcherView)
        object_notify(patcherView, S("keymessage_end"), object);
    // Inside a host the tab key moves between the host's views, whatever
    // the object made of it.
    if (key.getKeyCode() == juce::KeyPress::tabKey && zov_plugin_build && zov_plugin_build())
        return false;
    // Only an unhandled "key" goes on to the patcher's story; a "keyup" does not. What the story
    // does with it leaves the result false, so the caller goes on treating the key as unhandled.
    if (selector == S("key") && !handled && patcher)
        if (t_object *story = object_attr_getobj(patcher, S("uistory")))
            if (method k = zgetfn(story, S("key")))
                fn_cast<void (*)(t_object *, t_object *, t_object *, long, long, long)>(k)(
                    story, object, patcherView, engine_key_code(key), key_modifiers(key), key.getTextCharacter());
    return handled != 0;
}

// Tests the same lock, interaction and selection conditions as focusGained, written the other way
// round, and adds one: while mapping is on the answer is false even in a locked view.
bool PatcherComponent::keyPressed(const juce::KeyPress &, BoxComponent *box)
{
    if (!getLocked() && !unlockedInteraction() && !(getAutoLockUnselected(box->box) && !box->isSelected()))
        return false;
    return viewLong("ismappingenabled") == 0;
}

bool PatcherComponent::focusGained(juce::Component::FocusChangeType, BoxComponent *box)
{
    if (unlockedInteraction() || getLocked())
        return true;
    // In an unlocked view, a box that locks itself while unselected answers true until it is
    // selected.
    return getAutoLockUnselected(box->box) && !box->isSelected();
}

// Runs a complete move of its own, from begin to end, so each key press is one finished move. The
// false given to endMoveBoxes means the move is kept, not cancelled.
void PatcherComponent::moveSelectedBoxesByKey(const juce::KeyPress &key)
{
    double gx = 1, gy = 1;
    const bool grid = viewLong("gridsnap") != 0;
    // The inequality acts as an exclusive or: Shift swaps the step. With snapping on, a plain
    // arrow moves by the grid and Shift by 1; with snapping off it is the reverse. On a grid of 15
    // by 15, Right with snapping on gives dx 15 and dy 0.
    if (grid != key.getModifiers().isShiftDown() && patcher)
        jpatcher_get_gridsize(patcher, &gx, &gy);
    else
        gx = gy = 1;
    const int c = key.getKeyCode();
    const double dx = c == juce::KeyPress::leftKey ? -gx : c == juce::KeyPress::rightKey ? gx : 0;
    const double dy = c == juce::KeyPress::upKey ? -gy : c == juce::KeyPress::downKey ? gy : 0;
    beginMoveSelectedBoxes(false);
    moveBoxes(dx, dy);
    endMoveBoxes(false);
}

// One box: up and down go to its first inlet or outlet cord. One cord: up
// and down go to its boxes, left and right along the cords its boxes share.
bool PatcherComponent::walkCordsByKey(const juce::KeyPress &key)
{
    const int code = key.getKeyCode();
    const bool up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
    auto selectCord = [this](t_object *cord) {
        // A null cord, or one without a component here, leaves the selection as it was. The boxes
        // are deselected separately because boxes and cords are held in two selections.
        if (PatchlineComponent *line = cord ? getPatchlineComponent(cord) : nullptr) {
            deselectAll(selectionBoxes);
            cordSelection.selectOnly(line);
        }
    };
    // With one box selected, every arrow counts as used, even left and right or when no cord is
    // found. The caller therefore does not go on to move the box.
    if (boxSelection.getNumSelected() == 1) {
        t_object *box = boxSelection.getSelectedItem(0)->getObject();
        if (up || down) {
            // Up looks at cords that end at this box, down at cords that start from it, and the
            // first in sorted order is taken.
            const std::vector<t_object *> cords = sorted_cords(
                patcher, [&](t_object *c) { return (up ? jpatchline_get_box2(c) : jpatchline_get_box1(c)) == box; });
            if (!cords.empty())
                selectCord(cords.front());
        }
        return true;
    }
    // Returning false lets the caller try the key as an ordinary arrow, for instance when several
    // boxes are selected.
    if (cordSelection.getNumSelected() != 1)
        return false;
    t_object *cord = cordSelection.getSelectedItem(0)->getObject();
    t_object *source = jpatchline_get_box1(cord), *destination = jpatchline_get_box2(cord);
    if (up || down) {
        if (BoxComponent *b = getBoxComponent(up ? source : destination)) {
            deselectAll(selectionCords);
            boxSelection.selectOnly(b);
        }
        return true;
    }
    // The cord itself passes this filter, so the list holds at least that one and the upper bound
    // of the clamp below is not negative.
    const std::vector<t_object *> siblings = sorted_cords(patcher, [&](t_object *c) {
        return jpatchline_get_box1(c) == source || jpatchline_get_box2(c) == destination;
    });
    long at = 0;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == cord)
            at = static_cast<long>(i);
    at += code == juce::KeyPress::leftKey ? -1 : 1;
    // The walk stops at the ends instead of wrapping: with three siblings, Right from index 2
    // gives 3, which is brought back to 2.
    at = std::clamp(at, 0L, static_cast<long>(siblings.size()) - 1);
    selectCord(siblings[static_cast<size_t>(at)]);
    return true;
}

// Winds up what the user was in the middle of, namely text editing and a half-drawn cord, before
// updateVisibilityOfContent shows and hides boxes for the new state.
void PatcherComponent::patcherviewnotify_internal(bool animate, bool defaultFade)
{
    // The focus moves only if it is already somewhere in this window, so a change in a background
    // window does not take the keyboard away from another.
    if (juce::Component *top = getTopLevelComponent(); top && top->hasKeyboardFocus(true) && content)
        content->grabKeyboardFocus();
    if (editBox)
        if (BoxComponent *editing = getBoxComponent(editBox))
            editing->endEdit();
    if (hasPendingLines())
        abandonPendingLine(true);
    updateMouseNearParameters(HITTEST_NONE, nullptr, 0);
    updateVisibilityOfContent(animate, defaultFade);
}

// A null text opens the editor with its contents untouched; any other text replaces them entirely.
// An object without a component here is ignored, and the selection then stays.
void PatcherComponent::beginEditBox(t_object *object, const char *text)
{
    BoxComponent *b = object ? getBoxComponent(object) : nullptr;
    if (!b)
        return;
    deselectAll(selectionBoxes);
    deselectAll(selectionCords);
    b->beginEdit(nullptr);
    // Beginning an edit does not guarantee a text editor, so both the field and its editor are
    // checked before use.
    if (text && b->getTextField() && b->getTextField()->getEditor()) {
        TextfieldTextEditor *editor = b->getTextField()->getEditor();
        editor->clear();
        editor->setCaretPosition(0);
        editor->insertTextAtCaret(juce::String(juce::CharPointer_UTF8(text)));
    }
}

// Called with null when editing stops. The box being edited before, if it is another one, is
// redrawn so that its frame follows the change.
void PatcherComponent::setCurrentEditBox(BoxComponent *box)
{
    PatcherComponent *outer = this;
    // The climb does not stop at the first match, so outer ends up as the outermost patcher
    // component, or this one when it is not embedded.
    for (juce::Component *c = getParentComponent(); c; c = c->getParentComponent())
        if (auto *p = dynamic_cast<PatcherComponent *>(c))
            outer = p;
    t_object *now = box ? box->box : nullptr;
    if (t_object *was = outer->editBox; was && was != now)
        if (BoxComponent *other = outer->getBoxComponent(was)) {
            other->invalidateFrame();
            other->repaint();
        }
    // An embedded patcher's box keeps its editing in its own component,
    // which also ends it: the outer one would be left holding it.
    if (outer == this)
        editBox = now;
    if (outer->patcherView)
        object_attr_touch(outer->patcherView, gensym("editbox"));
}

// Returns the component that stands for the box after the edit, which may not be the one that was
// edited. It is null when nothing was being edited or the box cannot be found again.
BoxComponent *PatcherComponent::endEditBox()
{
    t_object *editing = editBox;
    BoxComponent *b = editing ? getBoxComponent(editing) : nullptr;
    if (!b)
        return nullptr;
    // Retyping may replace the object: find it again by its name in the patcher.
    auto *moniker = reinterpret_cast<t_object *>(jpatcher_monikerforobject(patcher, editing));
    b->endEdit();
    t_object *again = moniker ? jpatcher_objectformoniker(patcher, moniker) : nullptr;
    // The name object belongs to this method and is freed once the lookup is done.
    if (moniker)
        object_free(moniker);
    return again ? getBoxComponent(again) : nullptr;
}

// Cycles through the boxes that are parameters and have a component in this view; with none, the
// focus stays where it is.
void PatcherComponent::moveLearningFocusByTab(bool back)
{
    struct placed {
        t_object *box;
        t_rect rect;
    };
    std::vector<placed> boxes;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        if (getBoxComponent(b) && parameter_api_objectisparameter(patcher, b)) {
            placed p{b, {}};
            jbox_get_rect_for_view(b, patcherView, &p.rect);
            boxes.push_back(p);
        }
    if (boxes.empty())
        return;
    // Reading order: by the top, then by the left.
    std::stable_sort(boxes.begin(), boxes.end(), [](const placed &a, const placed &b) {
        return a.rect.y != b.rect.y ? a.rect.y < b.rect.y : a.rect.x < b.rect.x;
    });
    const long n = static_cast<long>(boxes.size());
    // With no box focused yet, Tab starts at the first box and Shift-Tab at the last.
    long next = back ? n - 1 : 0;
    if (learningFocusBox) {
        auto it = std::find_if(boxes.begin(), boxes.end(), [&](const placed &p) { return p.box == learningFocusBox; });
        if (it == boxes.end())
            return;
        const long at = static_cast<long>(it - boxes.begin());
        // Wraps at both ends. Going back adds n - 1 rather than subtracting 1, which keeps the
        // remainder from turning negative: with 4 boxes, back from 0 gives 3, and forward from 3
        // gives 0.
        next = (at + (back ? n - 1 : 1)) % n;
    }
    setLearningFocusBox(boxes[static_cast<size_t>(next)].box, true);
}

// Runs the command bound to a typed character. False means no command ran, and the caller then
// offers the key to the view's delegate.
bool PatcherComponent::performKeyCommand(const juce::KeyPress &key)
{
    const juce::juce_wchar ch = key.getTextCharacter();
    // Control characters and the space are not looked up as commands.
    if (!patcherView || ch <= ' ')
        return false;
    // The letter as typed, else in the other case.
    const juce::juce_wchar other = juce::CharacterFunctions::isUpperCase(ch) ? juce::CharacterFunctions::toLowerCase(ch)
                                                                             : juce::CharacterFunctions::toUpperCase(ch);
    long ac = 0;
    t_atom *av = nullptr;
    t_symbol *letter = nullptr;
    t_object *record = nullptr;
    for (juce::juce_wchar c : {ch, other}) {
        letter = gensym(juce::String::charToString(c).toRawUTF8());
        // A record whose message is empty counts as no match, so the other case of the letter
        // still gets its turn. The atoms read are the argument count at 0, the message at 2 and
        // the arguments from 3.
        if ((record = interface_lookupkeycommand(S("patcher"), letter, &ac, &av)) && atom_getsym(av + 2)->s_name[0])
            break;
        record = nullptr;
    }
    if (!record)
        return false;
    t_symbol *message = atom_getsym(av + 2);
    // A patcher with no namespace of its own is treated as "box" when asking whether the command
    // is enabled.
    t_symbol *ns = patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
    if (message == S("nothing") ||
        !interface_keycommand_enabled(record, ns && ns->s_name[0] ? ns : S("box")))
        return false;
    method m = zgetfn(patcherView, message);
    if (!m)
        return false;
    // At the mouse, on the grid when the view snaps to it.
    const juce::Point<int> mouse = juce::Desktop::getMousePosition();
    t_pt at{0, 0};
    screenToCanvas(mouse.x, mouse.y, at.x, at.y);
    if (viewLong("gridsnap"))
        jpatcher_snappointtogrid(patcher, &at.x, &at.y);
    // Rounding comes after the grid snap, so a grid with fractional spacing still gives whole
    // coordinates.
    if (patcher && object_attr_getlong(patcher, S("integercoordinates"))) {
        at.x = std::round(at.x);
        at.y = std::round(at.y);
    }
    // The stored count is limited to the atoms that really follow: with ac at 5 and a count of 4,
    // two arguments are passed. The record needs at least three atoms for these bounds to be in
    // order.
    const long argc = std::clamp(static_cast<long>(atom_getlong(av)), 0L, ac - 3);
    fn_cast<void (*)(t_object *, long, t_atom *, t_pt)>(m)(patcherView, argc, av + 3, at);
    // What the command does, in the window's information bar.
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    t_atom query[2], rv;
    atom_setsym(query, S("patcher"));
    atom_setsym(query + 1, letter);
    // Set in advance, so the test below reads a defined value when there is no application object
    // to ask.
    atom_setsym(&rv, S(""));
    if (app)
        object_method_typed(app, S("lookupcommandinstructions"), 2, query, &rv);
    if (atom_gettype(&rv) == ATOM_SYMBOL && atom_getsym(&rv)->s_name[0]) {
        jclue_writetext(0, nullptr, "", atom_getsym(&rv)->s_name);
        jclue_clear(0, 0);
    }
    return true;
}

// The key passes a series of stages: mapping mode, a cord being drawn, editing in an unlocked
// view, the delegate, then the engine. A return in one of the early stages skips all that follow,
// including the record in keys_down; setting handled instead lets the key still reach the engine.
bool PatcherComponent::keyPressedFromContentComponent(const juce::KeyPress &key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    const int code = key.getKeyCode();
    if (viewLong("ismappingenabled")) {
        // Command combinations are left to other handlers even while mapping.
        if (mods.isCommandDown())
            return false;
        if (code == juce::KeyPress::escapeKey)
            parameter_map_mappingenabled(patcher, S(""), 0);
        else if (code == juce::KeyPress::tabKey)
            moveLearningFocusByTab(mods.isShiftDown());
        else
            zov_unicodekeydown_flags(key.getTextCharacter(), native_key_code(key), key_modifiers(key),
                                     engine_key_code(key), 1);
        return true;
    }
    const juce::juce_wchar ch = key.getTextCharacter();
    // These letters are let past both blocks below, the one for a cord being drawn and the one for
    // a held mouse button.
    const bool passesGesture = ch == 'h' || ch == 'H' || ch == 'z' || ch == 'Z';
    // A cord being drawn takes the keys; Escape drops it.
    if (hasPendingLines() && !passesGesture) {
        if (code == juce::KeyPress::escapeKey)
            abandonPendingLine(true);
        return true;
    }
    bool handled = false;
    if (!getLocked() && (!mouseIsDown || passesGesture)) {
        if (mods.isCommandDown()) {
            // Command with anything but an arrow is given back at once, so it reaches neither the
            // delegate nor the engine from here.
            if (!is_arrow(key))
                return false;
            static const int directions[][2] = {{juce::KeyPress::upKey, 1},
                                                {juce::KeyPress::downKey, 2},
                                                {juce::KeyPress::leftKey, 3},
                                                {juce::KeyPress::rightKey, 4}};
            long direction = 0;
            for (const auto &d : directions)
                if (d[0] == code)
                    direction = d[1];
            const std::vector<t_object *> chosen = getSelectedBoxObjects();
            t_object *next = nullptr;
            // With nothing selected the walk starts at the patcher's first box; otherwise it goes
            // from the first selected box in the arrow's direction. next stays null when there is
            // no box that way, and the key is then reported as unused.
            if (chosen.empty())
                next = jpatcher_get_firstobject(patcher);
            else
                jpatcher_findnextbox(patcher, patcherView, chosen.front(), direction, 0, nullptr, &next);
            if (BoxComponent *b = next ? getBoxComponent(next) : nullptr) {
                deselectAll(selectionCords);
                boxSelection.selectOnly(b);
                scrollSelectedObjectsIntoView(false);
                return true;
            }
            return false;
        }
        // Has to come before the plain arrow case below, which would otherwise move the selected
        // box.
        if (mods.isAltDown() && !getPresentation() && is_arrow(key) && walkCordsByKey(key))
            return true;
        if (code == juce::KeyPress::tabKey && !(zov_plugin_build && zov_plugin_build())) {
            deselectAll(selectionBoxes);
            deselectAll(selectionCords);
            grabKeyboardFocus();
            // The movingBoxes test keeps an arrow from starting a second move inside one that is
            // still in progress.
            handled = true;
        } else if (is_arrow(key) && boxSelection.getNumSelected() > 0 && !movingBoxes) {
            moveSelectedBoxesByKey(key);
            handled = true;
        } else if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) &&
                   (boxSelection.getNumSelected() > 0 || cordSelection.getNumSelected() > 0)) {
            deleteSelection();
            handled = true;
        } else if (boxSelection.getNumSelected() == 1 && cordSelection.getNumSelected() == 0 &&
                   code != juce::KeyPress::escapeKey && !mods.isAltDown() && !mods.isCommandDown() &&
                   (zov_autoboxedit_get() || code == juce::KeyPress::returnKey)) {
            // Typing into the one selected box edits it, the key first.
            auto *only = dynamic_cast<BoxComponent *>(boxSelection.getSelectedItem(0));
            // The box is deselected only once it has accepted the edit. If it refuses, the
            // selection stays and the key can still run a command.
            if (only && only->beginEdit(&key)) {
                deselectAll(selectionBoxes);
                handled = true;
            }
        } else if (code == juce::KeyPress::escapeKey && inspectorButton) {
            // Escape takes the inspector button away before anything else.
            freeInspectorButtonIfSafe();
            handled = true;
        }
        // A held key runs its command once; its repeats skip this and go on to the delegate.
        if (!handled && !key.isAutoRepeat())
            handled = performKeyCommand(key);
    }
    // This lies outside the unlocked block, so the delegate of a locked view gets keys too.
    if (!handled)
        if (t_object *delegate = patcherView ? object_attr_getobj(patcherView, S("keydelegate")) : nullptr)
            handled = sendKeyMessageToObject(delegate, key, S("key"));
    // Each press reaches the engine once, its repeats not again.
    auto &keys = keys_down();
    bool repeated = false;
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (same_key(*it, key)) {
            // A repeat of a recorded key is not sent again. A fresh press of a key still on the
            // list means its release went unnoticed, so that release is sent first and the
            // engine's downs and ups stay paired. The loop must end after the erase, which
            // invalidates the iterator.
            if (key.isAutoRepeat()) {
                repeated = true;
            } else {
                engine_key_up(*it);
                keys.erase(it);
            }
            break;
        }
    // An embedded patcher does not send, so a press that travels up through nested views is not
    // sent by each of them. Keys already handled above are sent as well.
    if (!repeated && !findParentComponentOfClass<PatcherComponent>()) {
        zov_unicodekeydown(key.getTextCharacter(), native_key_code(key), key_modifiers(key), engine_key_code(key));
        keys.push_back(key);
    }
    // An Escape that neither the editing cases nor the delegate used is passed to the view, and is
    // still reported as unhandled.
    if (!handled && code == juce::KeyPress::escapeKey && patcherView)
        object_method(patcherView, S("finddoneclicked"));
    return handled;
}

// JUCE does not say which key changed, so every recorded press is checked against the keyboard's
// present state.
bool PatcherComponent::keyStateChangedFromContentComponent(bool)
{
    auto &keys = keys_down();
    t_object *delegate = patcherView ? object_attr_getobj(patcherView, S("keydelegate")) : nullptr;
    // Going from the back means an erase shifts only entries already visited; an empty list ends
    // the loop at once.
    for (size_t i = keys.size(); i-- > 0;) {
        // A copy, because the entry is erased before the delegate is told of the release.
        const juce::KeyPress key = keys[i];
        // The key code alone keeps a press alive, so letting go of Shift before the letter does
        // not count as releasing the letter.
        if (juce::KeyPress::isKeyCurrentlyDown(key.getKeyCode()) || key.isCurrentlyDown())
            continue;
        engine_key_up(key);
        keys.erase(keys.begin() + static_cast<long>(i));
        if (delegate)
            sendKeyMessageToObject(delegate, key, S("keyup"));
    }
    // The delegate's answer is not used; false lets parent components see the change too.
    return false;
}
