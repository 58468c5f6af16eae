// The content of the name-and-password prompt: it keeps the caller's texts
// and remember flag up to date as the user types and clicks.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Holds references, not copies, to the two texts and the flag, so all three must outlive the
// component. They change while the user types, also when the prompt is cancelled later; a caller
// that wants to discard edits must pass copies and look at the modal result.
class NameAndPasswordContentComponent : public juce::Component,
                                        private juce::TextEditor::Listener,
                                        private juce::Button::Listener {
public:
    /** A remember label of "" shows no check box. */
    NameAndPasswordContentComponent(juce::String &name, juce::String &password, bool &remember,
                                    const juce::String &rememberLabel);
    ~NameAndPasswordContentComponent() override;

    void resized() override;

    // These accessors hand out the live controls, which belong to the component and go away with
    // it.
    juce::TextEditor &nameEditor() noexcept { return nameField; }
    juce::TextEditor &passwordEditor() noexcept { return passwordField; }
    juce::ToggleButton &rememberToggle() noexcept { return rememberButton; }
    juce::TextButton &connectButton() noexcept { return connect; }
    juce::TextButton &cancelButton() noexcept { return cancel; }

private:
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void buttonClicked(juce::Button *) override;
    void finish(int result);

    juce::String &name;
    juce::String &password;
    bool &remember;
    juce::Label title{{}, "enter name and password"};
    juce::Label nameLabel{{}, "Name:"};
    juce::Label passwordLabel{{}, "Password:"};
    juce::TextEditor nameField;
    // The component name "password" is what the text listener tests, and the second argument is
    // the bullet drawn in place of each character.
    juce::TextEditor passwordField{"password", juce::juce_wchar(0x2022)};
    // Gets its text from the constructor's remember label.
    juce::ToggleButton rememberButton;
    juce::TextButton cancel{"Cancel"};
    juce::TextButton connect{"Connect"};
};
