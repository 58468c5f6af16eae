// The toolkit's code editor with this program's keys, paste, auto-indent and
// theme colours; it tells its listeners of scrolling and font changes lazily,
// at the next paint.
#pragma once

#include "zov/types.h"

#include <juce_gui_extra/juce_gui_extra.h>

class JedCodeEditorComponent : public juce::CodeEditorComponent, public juce::ChangeBroadcaster
{
public:
    /** What an editor's neighbours hear; every call does nothing by default. */
    class JedListener
    {
    public:
        virtual ~JedListener() = default;
        /** Command-Return: the code box compiles on it. */
        virtual void evaluate() {}
        /** The first visible line moved since the last paint. */
        virtual void codeEditorFirstLineChanged() {}
        /** The font changed since the last paint. */
        virtual void codeEditorFontChanged() {}
    };

    JedCodeEditorComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);

    /** The object told of paste keys and Escape; may be null. */
    t_object *owner = nullptr;

    void addJedListener(JedListener *l) { listeners.add(l); }
    void removeJedListener(JedListener *l) { listeners.remove(l); }

    /** Background, text, gutter, selection and caret from the theme, then the tokeniser's scheme. */
    void updateColors();
    /** Inserts the clipboard's text at the caret, a compressed patcher block decompressed. */
    void handlePaste();
    /** True when nothing but whitespace follows the caret on its line. */
    bool whitespaceUntilEnd() const;

    /** Inserts a line break; with a tokeniser, indents by the line's leading tabs and its "{"s. */
    virtual void insertNewLine(const juce::String &newLine);

    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;

protected:
    // The toolkit's own inserts the characters without a transaction.
    void handleReturnKey() override;

private:
    juce::CodeTokeniser *tokeniser; // the document's colouring, null for plain text
    juce::ListenerList<JedListener> listeners;
    juce::Font lastFont;
    int lastFirstLine = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeEditorComponent)
};
