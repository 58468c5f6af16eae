/*
 * Lays out the prompt and writes each change straight into the caller's variables, so nothing has
 * to be collected when the dialog closes. Typing updates a text and the check box updates the
 * flag, while Return, Escape and the two buttons go through finish, which ends the modal run with
 * 1 or 0.
 */
#include "ui/dialogs/name_and_password.h"

NameAndPasswordContentComponent::NameAndPasswordContentComponent(juce::String &n, juce::String &p, bool &r,
                                                                 const juce::String &rememberLabel)
    : name(n), password(p), remember(r), rememberButton(rememberLabel)
{
    for (juce::Label *l : {&nameLabel, &passwordLabel})
        l->setJustificationType(juce::Justification::centredRight);
    for (juce::Component *c : std::initializer_list<juce::Component *>{&title, &nameLabel, &passwordLabel, &nameField,
                                                                      &passwordField, &cancel, &connect})
        addAndMakeVisible(c);
    // Without a label the button is never added to the prompt, and the flag keeps its starting
    // value.
    if (rememberLabel.isNotEmpty())
        addAndMakeVisible(rememberButton);
    // The starting values are set without notification and before the listeners are added, so they
    // do not come back as user changes.
    nameField.setText(name, false);
    passwordField.setText(password, false);
    rememberButton.setToggleState(remember, juce::dontSendNotification);
    nameField.addListener(this);
    passwordField.addListener(this);
    rememberButton.addListener(this);
    cancel.addListener(this);
    connect.addListener(this);
    setSize(430, 220);
}

NameAndPasswordContentComponent::~NameAndPasswordContentComponent()
{
    nameField.removeListener(this);
    passwordField.removeListener(this);
}

void NameAndPasswordContentComponent::resized()
{
    title.setBounds(50, 24, getWidth() - 100, 46);
    for (auto [label, y] : {std::pair{&nameLabel, 75}, std::pair{&passwordLabel, 105}}) {
        // Each label ends at x = 175, 5 pixels before its field at 180. A text 40 wide starts at
        // 130 and gets a width of 45.
        const int w = label->getFont().getStringWidth(label->getText());
        label->setBounds(170 - w, y, w + 5, 25);
    }
    nameField.setBounds(180, 75, 230, 25);
    passwordField.setBounds(180, 105, 230, 25);
    rememberButton.setBounds(108, 140, 300, 18);
    cancel.setBounds(237, 180, 79, 23);
    connect.setBounds(330, 180, 79, 23);
}

// The editors are told apart by component name. Only the password field is named "password", so
// changing that name would send its text into the user name.
void NameAndPasswordContentComponent::textEditorTextChanged(juce::TextEditor &e)
{
    (e.getName() == "password" ? password : name) = e.getText();
}

void NameAndPasswordContentComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    finish(1);
}

void NameAndPasswordContentComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    finish(0);
}

void NameAndPasswordContentComponent::buttonClicked(juce::Button *b)
{
    if (b == &rememberButton)
        remember = rememberButton.getToggleState();
    else if (b == &connect)
        finish(1);
    else if (b == &cancel)
        finish(0);
}

// Does nothing when the content is not inside a DialogWindow.
void NameAndPasswordContentComponent::finish(int result)
{
    if (auto *window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
}
