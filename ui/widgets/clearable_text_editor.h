// The rounded one-line entry of the window chrome (find bar, toolbar search,
// name strip): a text editor inside a rounded background with a focus ring,
// an optional magnifying glass on the left and a round button on the right
// that empties the field.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ClearableTextEditor;

/** What owners of a clearable editor may hear; the editor itself never calls it (emptying reaches owners
    through the inner editor's change notice). */
class ClearableTextEditorListener {
public:
    virtual ~ClearableTextEditorListener() = default;
    virtual void searchMenuItemChosen(ClearableTextEditor *, int) {}
    virtual void clearButtonClicked(ClearableTextEditor *) {}
};

class ClearableTextEditor : public juce::Component, public juce::TextEditor::Listener {
public:
    /** unfocused: the inner editor takes the keyboard focus only when clicked. */
    explicit ClearableTextEditor(bool unfocused);
    ~ClearableTextEditor() override;

    juce::TextEditor &getEditor() noexcept { return *editor; }
    void setTextColour(juce::Colour colour);
    void setEmptyTextColour(juce::Colour colour);
    void setEmptyText(const juce::String &text);
    void setHighlightBackgroundColour(juce::Colour colour);
    void setBackgroundColour(juce::Colour colour) { backgroundColour = colour; }
    void setMagnifyingGlassColour(juce::Colour colour) { magnifyingGlassColour = colour; }
    void setHasMagnifyingGlass(bool on) { hasMagnifyingGlass = on; }
    void setHasClearButton(bool on);
    void addClearableTextEditorListener(ClearableTextEditorListener *l) { listener = l; }
    ClearableTextEditorListener *getListener() const noexcept { return listener; }
    bool isClearButtonShown() const noexcept { return clearButtonShown; }
    juce::Colour getFocusColour() const noexcept { return focusColour; }

    /** Where a press and release empty the field. */
    juce::Rectangle<int> getClearArea() const;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void focusOfChildComponentChanged(FocusChangeType) override { repaint(); }
    void resized() override;
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override {}
    void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
    void textEditorFocusLost(juce::TextEditor &) override {}

private:
    std::unique_ptr<juce::TextEditor> editor;
    ClearableTextEditorListener *listener = nullptr; // not owned
    bool hasClearButton = false;
    bool clearButtonShown = false;
    bool hasMagnifyingGlass = false;
    juce::Colour backgroundColour = juce::Colours::white;
    juce::Colour magnifyingGlassColour;
    juce::Colour emptyTextColour = juce::Colours::black.brighter(0.75f);
    juce::Colour focusColour;
    bool clearButtonDown = false;
    juce::String emptyText;
};
