// A text editor that takes the keyboard focus only when clicked; its
// creator makes it not want the focus at first.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UnfocusedTextEditor : public juce::TextEditor {
public:
    using juce::TextEditor::TextEditor;

    void mouseDown(const juce::MouseEvent &e) override;
    void focusLost(FocusChangeType cause) override;
};
