// The text area of a box that has a text field: idle, the field paints its
// text into the view; editing, a text editor fills it, in the box's font at
// the view's zoom, and the typed text goes to the box when the edit ends.
#pragma once

#include "ui/text/textfield_text_editor.h"
#include "ui/text/tooltip_client_delegating.h"
#include "ui/toolbar/zoomable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/widgets/juce_TextEditorSelectionListener.h>

#include <memory>

class BoxComponent;
class AutoCompletionComponent;

class TextfieldComponent : public ZoomableComponent,
                           public juce::TextEditor::Listener,
                           public juce::TextEditorSelectionListener,
                           public TooltipClientDelegating {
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
    /** A key reached the editor after it handled it: the completion popup, made on first use when the box
        offers completion, hears it. */
    void editorKeyPressed(const juce::KeyPress &key);
    /** A press inside the editor, for the completion popup. */
    void editorMouseDown();
    /** Asks the completion popup, when there is one, to complete now. */
    void showAutocompletion();
    /** The completion popup of the running edit, or null. */
    AutoCompletionComponent *getAutocompletion() const noexcept { return autocompletion.get(); }
    /** The editor was given a text of that many coloured runs. */
    void notifyAttributeCount(int n);
    bool canCutOrCopy() const;
    /** Takes clicks while editing, or locked when the field edits on click. */
    void updateMouseInterception();
    /** The editor's text changed (told at once, before the toolkit's posted notice). */
    void textEditorTextChangedSync();
    /** Loads the field's text for the view (or for none) when it differs from the editor's. */
    void updateTextEditorText(bool forView);

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void resized() override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    /** The box's rectangle inside the frame margin and the field's text margins; empty without a parent. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorFocusLost(juce::TextEditor &) override;
    /** The patcher view's menus follow the selection (cut and copy). */
    void textEditorSelectionChanged(juce::TextEditor &) override;
    /** The field's text or options changed: a running editor takes them again. */
    void somethingChanged();

private:
    void createEditor();
    void applyOptions();
    void applyFont();
    void applyColours();

    BoxComponent *box; // not owned
    std::unique_ptr<TextfieldTextEditor> editor;
    t_object *textfield; // not owned
    bool updating = false, textChanged = false;
    bool undoableEntry = false;
    bool beganWithClick = false;
    std::unique_ptr<AutoCompletionComponent> autocompletion;
};
