/*
 * Wants the keyboard focus from a click until the focus is lost.
 */
#include "app/ui/unfocused_text_editor.h"


void UnfocusedTextEditor::mouseDown(const juce::MouseEvent &e)
{
    if (!hasKeyboardFocus(false)) {
        // Must precede the grab: JUCE does not focus a component that does not want it.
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
