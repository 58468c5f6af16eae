// The code editing unit the text editor window and the code box share: a
// document, its tokeniser and the annotated editor on it, for one owner
// object whose "syntax" picks the tokeniser and whose "dirty" follows the
// document.
#pragma once

#include "ui/text/code_annotations.h"
#include "zov/types.h"

#include <memory>

class JedTextEditor : public juce::CodeDocument::Listener
{
public:
    explicit JedTextEditor(t_object *owner);
    ~JedTextEditor() override;

    /** The tokeniser for the owner's "syntax", or null for plain text. */
    static std::unique_ptr<juce::CodeTokeniser> createTokeniserFromType(t_object *owner);

    /** Replaces the text; with reset, forgets the undo history and marks the text saved. */
    void setText(const juce::String &text, bool reset);
    /** Every CR LF and lone CR becomes LF; the undo history is kept. */
    void normalize();
    /** Tells the owner whether the text changed since its save point. */
    void codeDocumentChanged();

    void codeDocumentTextInserted(const juce::String &, int) override { codeDocumentChanged(); }
    void codeDocumentTextDeleted(int, int) override { codeDocumentChanged(); }

    juce::CodeDocument &getDocument() noexcept { return document; }
    JedCodeAnnotationComponent &getAnnotationComponent() noexcept { return *annotations; }
    JedCodeEditorComponent &getEditor() noexcept { return annotations->getEditor(); }
    juce::CodeTokeniser *getTokeniser() const noexcept { return tokeniser.get(); }

    t_object *owner;

private:
    // Declared before the editor, which uses both until it goes.
    juce::CodeDocument document;
    std::unique_ptr<juce::CodeTokeniser> tokeniser;
    std::unique_ptr<JedCodeAnnotationComponent> annotations;
};
