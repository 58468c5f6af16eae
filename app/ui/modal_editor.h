// A small resizable window with a prompt, a multi-line editor and OK and
// Cancel, run as a modal loop beside the component that asked for it. Its
// loop ends with 1 for OK and 0 for Cancel.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class ModalEditorWindow;

class ModalEditorComponent : public juce::Component,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener {
public:
    ModalEditorComponent(ModalEditorWindow &window, const juce::String &text, const juce::String &prompt,
                         bool returnConfirms);

    void resized() override;
    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void buttonClicked(juce::Button *button) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;

    std::unique_ptr<juce::TextEditor> editor;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;
    std::unique_ptr<juce::Label> promptLabel;
    ModalEditorWindow *window;
    int dragStartX = 0, dragStartY = 0;
};

class ModalEditorWindow : public juce::ResizableWindow, public juce::ComponentMovementWatcher {
public:
    static constexpr int windowWidth = 418, windowHeight = 260;

    ModalEditorWindow(juce::Component *owner, const juce::String &text, const juce::String &prompt,
                      bool returnConfirms);

    /** The editor's text as it stands. */
    void getEditorText(juce::String &text) const;

    void componentMovedOrResized(bool moved, bool resized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}
    void paint(juce::Graphics &g) override;

    juce::Component *owner; // not owned
    ModalEditorComponent *content; // owned as the content component
};

/** Runs the editor over a box's component with the title as its prompt and
    the text to edit; bit 0 of the flag lets Return confirm. Nonzero when the
    user accepted, the edited text (UTF-8) then in `edited`. */
long modal_editor_window_run(juce::Component *boxcomponent, const std::string &text, const std::string &title,
                             long flag, std::string &edited);
