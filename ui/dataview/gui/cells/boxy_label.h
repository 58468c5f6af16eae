// The pieces of the text cell's label and button that stand on their own:
// the step of a decimal number drag, the filter of characters that may not
// be typed, and the captioned button with its font.
#pragma once

#include "app/ui/zov_look_and_feel.h"
#include "ui/dataview/gui/cells/data_table_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The step per pixel of a decimal drag that starts at mouseX within a
    label showing text in font: set by the digit under the mouse, counted
    from the last point; borders is the label's left plus right border. */
double boxylabel_increment(const juce::String &text, const juce::Font &font, int borders, float mouseX);

/** Removes every character of a string from what is typed or pasted. */
class DisallowedCharactersInputFilter : public juce::TextEditor::InputFilter {
public:
    explicit DisallowedCharactersInputFilter(const juce::String &chars) : disallowed(chars) {}
    juce::String filterNewText(juce::TextEditor &, const juce::String &newInput) override;

    juce::String disallowed;
};

/** The text cell's small captioned button. */
class BoxyTextButton : public juce::TextButton {
public:
    class BoxyTextButtonLookAndFeel : public ZovLookAndFeel {
    public:
        juce::Font getTextButtonFont(juce::TextButton &, int buttonHeight) override;
    };

    BoxyTextButton(const juce::String &caption, const juce::String &tooltip);
    ~BoxyTextButton() override;

    BoxyTextButtonLookAndFeel feel;
};

/** Draws the label's text at full alpha, enabled or not, and a one-pixel outline. */
class BoxyLabelLookAndFeel : public ZovLookAndFeel {
public:
    void drawLabel(juce::Graphics &g, juce::Label &label) override;
};

/** The text cell's label: edited in place and, when its cell allows it,
    changing a number by vertical drags with the pointer hidden. */
class BoxyLabel : public juce::Label, public juce::Timer {
public:
    BoxyLabel(const juce::String &name, const juce::String &text, DataTableComponent *cell,
              juce::Label::Listener *listener);
    ~BoxyLabel() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void inputAttemptWhenModal() override;
    void timerCallback() override;

    // The toolkit's showEditor and hideEditor are not virtual: these stand
    // in front of them for the cell and for a double-click, and the edited
    // cell of the grid's view is kept by the editor's shown and hidden
    // hooks, which every way of opening or closing the editor passes.
    /** Opens the editor, only on an enabled label of an editable cell. */
    void showEditor();
    void hideEditor(bool discardCurrentEditorContents) { juce::Label::hideEditor(discardCurrentEditorContents); }

    juce::TextEditor *createEditorComponent() override;
    void editorShown(juce::TextEditor *editor) override;
    void editorAboutToBeHidden(juce::TextEditor *editor) override;
    void textWasEdited() override;

    void beginDrag(const juce::MouseEvent &e);
    void endDrag();
    void determineIncrement(const juce::MouseEvent &e);

    DataTableComponent *cell;
    juce::Label::Listener *listener;
    bool draggable = false;
    bool decimalMode = false;
    bool dragging = false;
    juce::Point<int> dragStartScreenPos;
    bool mouseReleased = false;
    int lastScreenY = 0;
    int intValue = 0;
    double doubleValue = 0;
    double increment = 0.01;
    juce::MouseCursor savedCursor;
    BoxyLabelLookAndFeel feel;

private:
    bool cellEditable() const;
    double readBack() const;
};
