/*
 * Adds theme colours, clipboard handling, indentation and change notices to the toolkit's editor.
 * Keys pass through keyPressed first: paste goes to the owner, with this editor as argument,
 * Command-Return goes to the listeners, and the rest go to the toolkit. Painting compares the
 * first visible line and the font with the values remembered from the last paint and tells the
 * listeners before it draws. A key that takes the caret to another line also sends a change
 * message.
 */
#include "ui/text/code_editor_component.h"

#include "ui/text/theme_colour.h"
#include "zov/atom.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

constexpr long k_clipboard_text = 1;

// The caret line's text without its line break.
juce::String line_without_break(const juce::CodeDocument &doc, int line)
{
    return doc.getLine(line).trimCharactersAtEnd("\r\n");
}

}

JedCodeEditorComponent::JedCodeEditorComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser)
    : juce::CodeEditorComponent(document, tokeniser), tokeniser(tokeniser), lastFont(getFont())
{
    setLookAndFeel(&juce::LookAndFeel::getDefaultLookAndFeel());
    setTabSize(4, false);
    updateColors();
}

void JedCodeEditorComponent::updateColors()
{
    const juce::Colour text = jed_theme_colour("jed_defaulttext");
    setColour(backgroundColourId, jed_theme_colour("jed_background"));
    setColour(defaultTextColourId, text);
    setColour(lineNumberBackgroundId, jed_theme_colour("toolbar_background_active"));
    setColour(lineNumberTextId, jed_theme_colour("jed_linenumber_text"));
    setColour(highlightColourId, jed_theme_colour("jed_hilite"));
    // The caret asks its parents, so the editor's own colour reaches it
    // without changing the shared look-and-feel.
    setColour(juce::CaretComponent::caretColourId, text);
    if (tokeniser)
        setColourScheme(tokeniser->getDefaultColourScheme());
}

void JedCodeEditorComponent::handlePaste()
{
    t_object *clip = static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard")));
    if (!clip)
        return;
    t_handle h = sysmem_newhandle(0);
    if (h) {
        object_method(clip, gensym("getdata"), h, reinterpret_cast<void *>(k_clipboard_text));
        // The handle grows by one byte for a closing zero, which strlen needs; the text therefore
        // ends at the first zero byte.
        const t_ptr_size size = sysmem_handlesize(h);
        if (sysmem_resizehandle(h, size + 1) == 0) {
            (*h)[size] = 0;
            const long length = static_cast<long>(std::strlen(*h));
            juce::String text = juce::String::fromUTF8(*h, static_cast<int>(length));
            // If decompressing fails, the clipboard's text is inserted as it came.
            if (compression_istextcompressedjson(*h, length)) {
                t_handle plain = sysmem_newhandle(0);
                if (plain && compression_decompressjson(*h, length, plain) == 0)
                    text = juce::String::fromUTF8(*plain, static_cast<int>(strnlen(*plain, sysmem_handlesize(plain))));
                sysmem_freehandle(plain);
            }
            insertTextAtCaret(text);
        }
        sysmem_freehandle(h);
    }
    object_free(clip);
}

bool JedCodeEditorComponent::whitespaceUntilEnd() const
{
    const juce::CodeDocument::Position caret = getCaretPos();
    const juce::String line = getDocument().getLine(caret.getLineNumber());
    // The loop runs over the line break too, which counts as whitespace, so a caret at the end of
    // the line gives true.
    for (int i = caret.getIndexInLine(); i < line.length(); ++i)
        if (!juce::CharacterFunctions::isWhitespace(line[i]))
            return false;
    return true;
}

void JedCodeEditorComponent::insertNewLine(const juce::String &newLine)
{
    if (!tokeniser) {
        insertTextAtCaret(newLine);
        return;
    }
    const juce::CodeDocument::Position caret = getCaretPos();
    const juce::String line = line_without_break(getDocument(), caret.getLineNumber());
    const int length = line.length();
    // A caret with text after it breaks the line without an indent, unless just one character
    // follows. In "{}" with the caret between the braces, the index 1 is not below 2 - 1, so the
    // new line is still indented.
    if (!whitespaceUntilEnd() && caret.getIndexInLine() < length - 1) {
        insertTextAtCaret(newLine);
        return;
    }
    // The indent is the leading tabs plus one for each "{": a tab followed by "if (x) {" gives 1 +
    // 1 = 2 tabs. It is counted before the insertion, which moves the caret off this line.
    int tabs = 0;
    while (tabs < length && line[tabs] == '\t')
        ++tabs;
    for (int i = 0; i < length; ++i)
        if (line[i] == '{')
            ++tabs;
    insertTextAtCaret(newLine);
    for (int i = 0; i < tabs; ++i)
        insertTextAtCaret("\t");
}

void JedCodeEditorComponent::handleReturnKey()
{
    // A new transaction makes the line break and its indent undo separately from the typing before
    // it.
    getDocument().newTransaction();
    insertNewLine(getDocument().getNewLineCharacters());
}

void JedCodeEditorComponent::paint(juce::Graphics &g)
{
    if (getFirstLineOnScreen() != lastFirstLine) {
        // The new value is stored before the listeners run, and they run before the drawing, so
        // the annotations move in step with the text.
        lastFirstLine = getFirstLineOnScreen();
        listeners.call([](JedListener &l) { l.codeEditorFirstLineChanged(); });
    }
    if (getFont() != lastFont) {
        lastFont = getFont();
        listeners.call([](JedListener &l) { l.codeEditorFontChanged(); });
    }
    juce::CodeEditorComponent::paint(g);
}

bool JedCodeEditorComponent::keyPressed(const juce::KeyPress &key)
{
    // Before the toolkit, whose key mapper would paste by itself.
    const juce::ModifierKeys mods = key.getModifiers();
    const bool paste = (mods.isCommandDown() && juce::CharacterFunctions::toLowerCase(key.getKeyCode()) == 'v') ||
                       (mods.isShiftDown() && key.getKeyCode() == juce::KeyPress::insertKey);
    if (paste) {
        // The editor does not insert anything itself here; the key counts as used even when there
        // is no owner.
        if (owner) {
            t_atom a, rv;
            atom_setobj(&a, this);
            object_method_typed(owner, gensym("paste"), 1, &a, &rv);
        }
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey && mods.isCommandDown()) {
        // GCC 12 takes the list's iterator, which links itself into the list
        // and unlinks itself on leaving the call, for a dangling pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
        listeners.call([](JedListener &l) { l.evaluate(); });
#pragma GCC diagnostic pop
        return true;
    }
    // Kept from before the toolkit handles the key, to see afterwards whether the caret changed
    // lines.
    const int line = getCaretPos().getLineNumber();
    const bool used = juce::CodeEditorComponent::keyPressed(key);
    // The owner hears of Escape after the toolkit has had the key, whether or not the toolkit used
    // it.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && owner)
        object_method(owner, gensym("finddoneclicked"));
    if (getCaretPos().getLineNumber() != line)
        sendChangeMessage();
    return used;
}
