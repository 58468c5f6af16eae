// The find bar of a patcher or text window: the text searched for, three
// buttons, a done button and two result labels. It never searches: every
// action goes as a message to its master, which feeds results back.
#pragma once

#include "ui/widgets/clearable_text_editor.h"
#include "ui/widgets/close_button.h"
#include "ui/widgets/underlined_button.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FindComponent;

/** A result text; a press tells the bar. */
class FindComponentLabel : public juce::Label {
public:
    FindComponentLabel(const juce::String &name, const juce::String &text, FindComponent &bar);

    /** A negative height keeps the current one. */
    void changeWidthToFitText(int height);
    void mouseDown(const juce::MouseEvent &) override;

private:
    FindComponent &bar;
};

class FindComponent : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public ClearableTextEditorListener {
public:
    static constexpr int barHeight = 26;

    explicit FindComponent(bool selectAllVisible = true);
    ~FindComponent() override;

    void setFindMaster(t_object *view) noexcept { master = view; }
    t_object *getFindMaster() const noexcept { return master; }
    void setSelectAllVisible(bool visible);
    bool isSelectAllVisible() const noexcept { return selectAllShown; }
    // Puts the keyboard focus into the text, all of it selected.
    void activateFind(bool activate = true);
    juce::String getFindText() const;
    void setFindText(const juce::String &text);
    // The kinds of match asked for are the master's to read; all on at first.
    unsigned long getFindFlags() const noexcept { return findFlags; }
    void setFindFlags(unsigned long f) noexcept { findFlags = f; }
    void setFindResult1Text(const juce::String &text);
    void setFindResult2Text(const juce::String &text);
    juce::String getFindResult1Text() const { return result1->getText(); }
    juce::String getFindResult2Text() const { return result2->getText(); }
    // Whether there are matches to step through; the field and done stay enabled.
    void setFindEnablement(bool enabled);
    bool getFindEnablement() const { return nextButton->isEnabled(); }

    void findComponentLabelClicked(FindComponentLabel *label);

    ClearableTextEditor &getSearchField() const noexcept { return *searchField; }
    UnderlinedButton &getSelectAllButton() const noexcept { return *selectAllButton; }
    UnderlinedButton &getPrevButton() const noexcept { return *prevButton; }
    UnderlinedButton &getNextButton() const noexcept { return *nextButton; }
    CloseButton &getDoneButton() const noexcept { return *doneButton; }
    FindComponentLabel &getResult1Label() const noexcept { return *result1; }
    FindComponentLabel &getResult2Label() const noexcept { return *result2; }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void textEditorFocusLost(juce::TextEditor &) override {}
    void buttonClicked(juce::Button *button) override;

private:
    void tellMaster(const char *message) const;

    t_object *master = nullptr; // not owned
    std::unique_ptr<ClearableTextEditor> searchField;
    std::unique_ptr<UnderlinedButton> selectAllButton;
    std::unique_ptr<UnderlinedButton> prevButton;
    std::unique_ptr<UnderlinedButton> nextButton;
    std::unique_ptr<CloseButton> doneButton;
    std::unique_ptr<FindComponentLabel> result1;
    std::unique_ptr<FindComponentLabel> result2;
    unsigned long findFlags = 0xffff;
    bool selectAllShown = false;
};
