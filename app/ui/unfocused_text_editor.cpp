#include "app/ui/unfocused_text_editor.h"

#include "zov/dispatch.h"
#include "zov/symbol.h"

void UnfocusedTextEditor::mouseDown(const juce::MouseEvent &e)
{
    if (!hasKeyboardFocus(false)) {
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
    }
    juce::TextEditor::mouseDown(e);
}

void UnfocusedTextEditor::focusLost(FocusChangeType cause)
{
    setWantsKeyboardFocus(false);
    juce::TextEditor::focusLost(cause);
}

void CloseButtonBoxListener::buttonClicked(juce::Button *)
{
    if (box)
        object_method(box, gensym("click"));
}
