// The strip over the bottom of a patcher frame that asks a name for a save
// and then shows how it went: its owner object saves and gives the texts.
#pragma once

#include "ui/widgets/clearable_text_editor.h"
#include "zov/object.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatcherFrameComponent;

class SaveByNameComponent : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener,
                            private juce::Timer,
                            public juce::ComponentListener {
public:
    static constexpr int width = 310;

    explicit SaveByNameComponent(PatcherFrameComponent &frame);
    ~SaveByNameComponent() override;

    /** Takes the object that saves; asks it how many things it saves. */
    void setOwner(t_object *owner);
    /** Shows the strip for entry, or ends the entry and shows the outcome. */
    void activate(bool show);

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

    /** What the strip says: the description, or the outcome. */
    juce::String getPhaseText() const;
    juce::TextEditor &getNameField() const noexcept { return nameField->getEditor(); }
    ClearableTextEditor &getNameBox() const noexcept { return *nameField; }
    juce::HyperlinkButton &getLink() const noexcept { return *link; }
    t_object *getOwner() const noexcept { return owner; }
    bool isResultPhase() const noexcept { return resultPhase; }
    bool isCancelled() const noexcept { return cancelled; }

    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void textEditorFocusLost(juce::TextEditor &) override;
    void buttonClicked(juce::Button *) override;
    void componentMovedOrResized(juce::Component &, bool, bool) override;

private:
    void layout();
    void fadeOut();
    void timerCallback() override;
    void left();

    PatcherFrameComponent &frame;
    std::unique_ptr<ClearableTextEditor> nameField;
    int textX = 18;
    t_object *owner = nullptr;
    bool resultPhase = false;
    juce::int64 count = 1;
    bool committed = false;
    bool cancelled = false;
    bool expired = false;
    bool hovering = false;
    std::unique_ptr<juce::HyperlinkButton> link;
};
