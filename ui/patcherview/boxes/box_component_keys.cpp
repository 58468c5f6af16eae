// A box component's keys: presses the owner hands over go to the box as
// "key"; every release, or leaving the focus, sends "keyup" once.
#include "ui/patcherview/boxes/box_component.h"

#include "ui/patcherview/component/patcher_component.h"
#include "app/plugin/plugin_build.h"
#include "ui/text/textfield_component.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jtextfield_api.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/usergesture.h"

#include <algorithm>
#include <vector>

// The application's switch: programs without it are never the plug-in.
#pragma weak zov_plugin_build

namespace {

// Carries key presses, releases and focus changes from the component to its box. keyPressed enters
// keys in a list shared by the box components, and keyStateChanged and focusLost take them out
// again as they send "keyup". gestureOpen marks the component that must end the gesture, and
// focusMessageSent pairs each "focuslost" with an earlier "focusgained". Messages to the box may
// delete the component, hence the SafePointer tests after them.
constexpr t_atom_ulong k_key_gesture = 4;

// The keys pressed on boxes and not yet released, for every box component.
std::vector<juce::KeyPress> s_current_box_keys_down;

PatcherComponent *owner_of(const juce::Component *c)
{
    return c->findParentComponentOfClass<PatcherComponent>();
}

bool inside_host()
{
    return zov_plugin_build && zov_plugin_build();
}

// Messages the box lacks are skipped.
void send_to_box(t_object *box, const char *message)
{
    if (box && zgetfn(box, gensym(message)))
        object_method(box, gensym(message));
}

// The patcher component that holds every other one around c.
PatcherComponent *outermost_owner(const juce::Component *c)
{
    PatcherComponent *outer = nullptr;
    // Climbs until no patcher component is left and keeps the last one found; the result is null
    // when c lies in none.
    for (PatcherComponent *p = owner_of(c); p; p = owner_of(p))
        outer = p;
    return outer;
}

}

bool BoxComponent::keyPressed(const juce::KeyPress &key)
{
    PatcherComponent *owner = owner_of(this);
    if (!owner || !owner->keyPressed(key, this))
        return false;
    // A repeat of a held key is already in the list and is not added again, so one "keyup" answers
    // it, though each repeat still sends "key".
    if (std::find(s_current_box_keys_down.begin(), s_current_box_keys_down.end(), key) ==
        s_current_box_keys_down.end()) {
        s_current_box_keys_down.push_back(key);
        // Only the first key held opens the gesture, and only if none of this kind is open yet.
        if (s_current_box_keys_down.size() == 1 && !usergesture_isopen(k_key_gesture)) {
            usergesture_begin(k_key_gesture);
            gestureOpen = true;
        }
    }
    juce::Component::SafePointer<BoxComponent> alive(this);
    if (owner->sendKeyMessageToObject(box, key, gensym("key")))
        return true;
    // Escape that the box did not use moves the focus to the patcher, yet still counts as
    // unhandled.
    if (alive && key.getKeyCode() == juce::KeyPress::escapeKey)
        owner->grabKeyboardFocus();
    // Inside a host the outermost patcher decides what tab does, also for a
    // box of an embedded patcher.
    if (alive && key.getKeyCode() == juce::KeyPress::tabKey && inside_host()) {
        if (PatcherComponent *outer = outermost_owner(this))
            outer->keyPressedFromContentComponent(key);
        return true;
    }
    return false;
}

void BoxComponent::focusOfChildComponentChanged(juce::Component::FocusChangeType cause)
{
    // Passing true counts children too, so focus moving from the box to its own text field is not
    // a loss.
    if (hasKeyboardFocus(true))
        handleFocusGained(cause);
    else
        handleFocusLost(cause);
}

void BoxComponent::handleFocusGained(juce::Component::FocusChangeType cause)
{
    PatcherComponent *owner = owner_of(this);
    if (!owner)
        return;
    juce::Component::SafePointer<BoxComponent> alive(this);
    t_object *view = getView();
    // If the owner declines, the box gets no "focusgained" and is only repainted; the view is
    // notified in both cases.
    if (owner->focusGained(cause, this)) {
        // The host learns of a selected parameter its own views do not show.
        if (inside_host())
            object_parameter_box_selected(box);
        if (alive)
            send_to_box(box, "focusgained");
        if (!alive)
            return;
        focusMessageSent = true;
        if (textField && !doesDisplayPatcherView()) {
            t_object *tf = jbox_get_textfield(box);
            // Editing starts at once unless the text field has noactivate or editwhenunlocked set.
            if (!tf || !(textfield_get_noactivate(tf) || object_attr_getlong(tf, gensym("editwhenunlocked"))))
                textField->beginEdit(nullptr);
        }
    } else {
        repaint();
    }
    if (alive && view)
        object_notify(view, gensym("focusgained"), nullptr);
}

void BoxComponent::handleFocusLost(juce::Component::FocusChangeType)
{
    PatcherComponent *owner = owner_of(this);
    juce::Component::SafePointer<BoxComponent> alive(this);
    t_object *view = getView();
    // Ends an interaction begun in mouseDown: the contained component stops taking clicks, and the
    // view and owner forget that it was in use.
    if (unlockedTarget) {
        if (juce::Component *c = getContainedComponent(); c && owner && !owner->getLocked())
            c->setInterceptsMouseClicks(false, false);
        unlockedTarget = nullptr;
        if (view)
            object_attr_setchar(view, gensym("unlockedinteraction"), 0);
        if (owner)
            owner->setCurrentUseBox(nullptr);
    }
    repaint();
    if (focusMessageSent) {
        // Cleared before the message is sent, so a focus change caused by the box's answer cannot
        // send "focuslost" twice.
        focusMessageSent = false;
        send_to_box(box, "focuslost");
    }
    if (alive && view)
        object_notify(view, gensym("focuslost"), nullptr);
}

void BoxComponent::selectionStatusChanged(bool selected)
{
    // Selecting a box ends its use although the keyboard focus stays, so "focuslost" is sent here.
    // Deselecting an auto-locking box that still has the focus sends "focusgained" again.
    if (selected && focusMessageSent) {
        focusMessageSent = false;
        send_to_box(box, "focuslost");
    } else if (!selected && hasKeyboardFocus(false)) {
        if (PatcherComponent *owner = owner_of(this); owner && owner->getAutoLockUnselected(box)) {
            focusMessageSent = true;
            send_to_box(box, "focusgained");
        }
    }
}

bool BoxComponent::keyStateChanged(bool)
{
    PatcherComponent *owner = owner_of(this);
    // Runs backwards so that erasing does not shift keys still to be checked: with three keys
    // held, erasing index 1 moves only the one at index 2, already seen.
    for (size_t i = s_current_box_keys_down.size(); i-- > 0;) {
        const juce::KeyPress key = s_current_box_keys_down[i];
        if (key.isCurrentlyDown())
            continue;
        s_current_box_keys_down.erase(s_current_box_keys_down.begin() + static_cast<long>(i));
        if (owner)
            owner->sendKeyMessageToObject(box, key, gensym("keyup"));
    }
    if (s_current_box_keys_down.empty() && gestureOpen) {
        usergesture_end(k_key_gesture);
        // The flag stays set while gestures of other kinds are open.
        gestureOpen = usergesture_isopen(~k_key_gesture) != 0;
    }
    return false;
}

void BoxComponent::focusLost(juce::Component::FocusChangeType)
{
    PatcherComponent *owner = owner_of(this);
    while (!s_current_box_keys_down.empty()) {
        const juce::KeyPress key = s_current_box_keys_down.back();
        // Each key leaves the list before its message goes out, so a nested call finds only the
        // remaining ones. Without an owner the keys are simply dropped.
        s_current_box_keys_down.pop_back();
        if (owner)
            owner->sendKeyMessageToObject(box, key, gensym("keyup"));
    }
}
