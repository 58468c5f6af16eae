// The text area of a box that has a text field: it paints the field's text
// in the box's font and text colour within the field's margins, and edits it
// in place in a text editor that fills it, with the box's completions listed
// under it while a class name is typed.
#pragma once

#include "ui/toolbar/zoomable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BoxComponent;
class CompletionPopup;
class TextfieldComponent;

// The editor over a box's text while it is edited.
class TextfieldTextEditor : public juce::TextEditor {
public:
    TextfieldTextEditor(BoxComponent *box, TextfieldComponent *owner);
    ~TextfieldTextEditor() override;
    bool keyPressed(const juce::KeyPress &key) override;
    void insertTextAtCaret(const juce::String &text) override;
    void mouseDown(const juce::MouseEvent &e) override;

private:
    BoxComponent *box;
    TextfieldComponent *owner;
    int keyDepth = 0;
};

class TextfieldComponent : public ZoomableComponent, public juce::TextEditor::Listener {
public:
    TextfieldComponent(BoxComponent *box, t_object *textfield);
    ~TextfieldComponent() override;

    void setUndoableEntry(bool on) noexcept { undoableEntry = on; }
    bool getUndoableEntry() const noexcept { return undoableEntry; }
    bool isEditing() const noexcept { return editor != nullptr; }
    TextfieldTextEditor *getEditor() const noexcept { return editor.get(); }

    /** Starts editing (the key, unless Return, begins the new text), or focuses the running editor. */
    void beginEdit(const juce::KeyPress *key = nullptr);
    /** Ends editing and hands the text to the box's object. */
    void endEdit();
    /** A key reached the editor after it changed the text or the caret. */
    void editorKeyPressed(const juce::KeyPress &) {}
    /** The completion list takes the key while it shows (moving, choosing, closing). */
    bool completionKeyPressed(const juce::KeyPress &key);
    /** The completion list while it exists (shown or not), else null. */
    CompletionPopup *getCompletionPopup() const noexcept { return completion.get(); }
    /** Puts the chosen name in place of the typed one, the caret after it. */
    void chooseCompletion(t_symbol *name);
    /** A press inside the editor (the completion list would take it). */
    void editorMouseDown() {}
    bool canCutOrCopy() const;
    /** Takes clicks while editing, or locked when the field edits on click. */
    void updateMouseInterception();
    /** The editor's text changed. */
    void textEditorTextChangedSync();

    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorFocusLost(juce::TextEditor &) override;
    /** The field's text or options changed: lay out and draw again. */
    void somethingChanged();

    /** The box's rectangle inside the frame margin and the field's text margins; empty without a parent. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

private:
    void applyOptionsAndFont();
    void updateCompletion();
    void hideCompletion();
    BoxComponent *box;   // not owned
    std::unique_ptr<TextfieldTextEditor> editor;
    std::unique_ptr<CompletionPopup> completion;
    t_object *textfield; // not owned
    bool updating = false, textChanged = false;
    bool choosing = false; // a chosen completion is going in
    bool undoableEntry = false;
    bool beganWithClick = false;
};
