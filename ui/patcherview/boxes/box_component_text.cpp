// Editing a box's text in place: the box's text field edits, the box tells
// its object about the text as it changes and where the editor was pressed.
#include "ui/patcherview/boxes/box_component.h"

#include "core/object/messages/dispatch.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/text/textfield_component.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

// Starts typing in the box and returns whether it did. canEdit is the sole guard before textField
// is used, so it must not allow a box without one. key is handed on to the text field.
bool BoxComponent::beginEdit(const juce::KeyPress *key)
{
    if (!canEdit())
        return false;
    // The component stops asking for keyboard focus while its editor needs it; endEdit sets this
    // again.
    setWantsKeyboardFocus(false);
    // Raises the box above its neighbours without taking the focus.
    toFront(false);
    textField->beginEdit(key);
    if (PatcherComponent *owner = getOwner())
        owner->setCurrentEditBox(this);
    repaint();
    juce::Desktop::getInstance().getMainMouseSource().hideCursor();
    return true;
}

void BoxComponent::endEdit()
{
    if (!textField || doesDisplayPatcherView())
        return;
    // Ending the edit can delete this component, so the owner is fetched beforehand and no member
    // is touched afterwards unless alive still holds.
    juce::Component::SafePointer<BoxComponent> alive(this);
    PatcherComponent *owner = getOwner();
    // The box takes focus again unless the patcher is locked and the box cannot be highlighted. A
    // box without an owner counts as unlocked.
    setWantsKeyboardFocus(!owner || !owner->getLocked() || jbox_get_canhilite(box));
    textField->endEdit();
    // beginEdit raised the component, so the owner is told about the box's stacking order.
    if (alive && owner)
        owner->boxnotify_zorder(box);
}

bool BoxComponent::canCutOrCopyTextEditing() const
{
    return textField && !doesDisplayPatcherView() && textField->canCutOrCopy();
}

namespace {

// The editor of a box being typed in, or null.
TextfieldTextEditor *running_editor(BoxComponent *b)
{
    TextfieldComponent *t = b->doesDisplayPatcherView() ? nullptr : b->getTextField();
    return t ? t->getEditor() : nullptr;
}

}

void BoxComponent::menu_cut()
{
    TextfieldTextEditor *editor = running_editor(this);
    if (!editor)
        return;
    editor->copy();
    editor->cut();
}

void BoxComponent::menu_copy()
{
    if (TextfieldTextEditor *editor = running_editor(this))
        editor->copy();
}

void BoxComponent::menu_paste()
{
    if (TextfieldTextEditor *editor = running_editor(this))
        editor->paste();
}

void BoxComponent::menu_clear()
{
    // Sent as a key press, so the editor's own handling of the delete key does the work.
    if (TextfieldTextEditor *editor = running_editor(this))
        editor->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
}

void BoxComponent::textfieldComponentNotifyTextChanged(const char *text)
{
    // The box is told first, as the new bounds may depend on the text it now holds.
    if (method m = zgetfn(box, gensym("settext")))
        fn_cast<void (*)(t_object *, const char *)>(m)(box, text);
    updateComponentBounds();
    // A shown annotation follows the text: a typed class name changes it.
    if (annotationShown)
        showAnnotation();
}

void BoxComponent::textfieldComponentMouseDownOnCharacter(int position, int character, const juce::String &word)
{
    t_object *o = jbox_get_object(box);
    // The object's method is optional. The word's characters belong to the string passed in, so an
    // object that wants to keep them must copy them.
    if (method m = o ? zgetfn(o, gensym("mousedownonchar")) : nullptr)
        fn_cast<void (*)(t_object *, long, long, const char *)>(m)(o, position, character, word.toRawUTF8());
    if (textField && !doesDisplayPatcherView())
        textField->editorMouseDown();
}
