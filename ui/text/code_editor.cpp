/*
 * Ties a document, its tokeniser and its annotated editor to one owner object. The owner's syntax
 * is read once, at construction, and the resulting tokeniser serves the editor from then on. Edits
 * come back through the document listener, which writes the owner's dirty attribute.
 */
#include "ui/text/code_editor.h"

#include "ui/text/syntax_tokenisers.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <cstring>

JedTextEditor::JedTextEditor(t_object *owner)
    : owner(owner), tokeniser(createTokeniserFromType(owner)),
      annotations(std::make_unique<JedCodeAnnotationComponent>(document, tokeniser.get()))
{
    annotations->getEditor().owner = owner;
    document.addListener(this);
}

JedTextEditor::~JedTextEditor()
{
    document.removeListener(this);
}

std::unique_ptr<juce::CodeTokeniser> JedTextEditor::createTokeniserFromType(t_object *owner)
{
    t_symbol *syntax = owner ? object_attr_getsym(owner, gensym("syntax")) : nullptr;
    const char *s = syntax ? syntax->s_name : "";
    auto is = [s](const char *name) { return std::strcmp(s, name) == 0; };
    if (is(".cpp"))
        return std::make_unique<ZovCPlusPlusCodeTokeniser>();
    if (is(".js") || is(".jxs") || is(".jxp"))
        return std::make_unique<JSCodeTokeniser>();
    if (is(".json"))
        return std::make_unique<JSONCodeTokeniser>();
    if (is(".coll"))
        return std::make_unique<CollCodeTokeniser>();
    if (is(".tarnexpr"))
        return std::make_unique<ExprCodeTokeniser>();
    if (is(".lua"))
        return std::make_unique<ZovLuaCodeTokeniser>();
    // Without a tokeniser the editor also leaves out its automatic indent on Return.
    return nullptr;
}

void JedTextEditor::setText(const juce::String &text, bool reset)
{
    document.replaceAllContent(text);
    if (reset) {
        // Replacing the content has already run the listener, which may have set dirty to 1.
        // Moving the save point notifies nobody, so dirty is cleared by hand.
        document.clearUndoHistory();
        document.setSavePoint();
        if (owner)
            object_attr_setlong(owner, gensym("dirty"), 0);
    }
    getEditor().moveCaretToTop(false);
}

void JedTextEditor::normalize()
{
    const juce::String text = document.getAllContent();
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const juce::juce_wchar c = p.getAndAdvance();
        // p already stands on the next character, so a CR before an LF is dropped and the LF
        // copied on the next pass: "a\r\nb\rc" becomes "a\nb\nc".
        if (c == '\r') {
            if (*p != '\n')
                out << '\n';
            continue;
        }
        out << juce::String::charToString(c);
    }
    document.replaceAllContent(out);
    getEditor().moveCaretToTop(false);
}

void JedTextEditor::codeDocumentChanged()
{
    if (owner)
        object_attr_setlong(owner, gensym("dirty"), document.hasChangedSinceSavePoint() ? 1 : 0);
}
