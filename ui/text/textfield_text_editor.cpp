#include "ui/text/textfield_text_editor.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/text/textfield_component.h"
#include "ui/text/textfield_style.h"
#include "ui/textfield/autocompletion_component.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jtextfield_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool is_key(const juce::KeyPress &key, int code)
{
    return key.getKeyCode() == code;
}

}

TextfieldTextEditor::TextfieldTextEditor(BoxComponent *b, TextfieldComponent *o)
    : juce::TextEditor({}, 0), box(b), owner(o)
{
}

TextfieldTextEditor::~TextfieldTextEditor()
{
    if (box && hasKeyboardFocus(true))
        box->grabKeyboardFocus();
}

void TextfieldTextEditor::textChanged()
{
    if (owner)
        owner->textEditorTextChangedSync();
    juce::TextEditor::textChanged();
}

bool TextfieldTextEditor::keyPressed(const juce::KeyPress &key)
{
    juce::Component::SafePointer<TextfieldTextEditor> alive(this);
    // The completion popup's keys while it shows: space may accept a filled-in name, the arrows and Tab move
    // in its list.
    if (AutoCompletionComponent *popup = owner ? owner->getAutocompletion() : nullptr) {
        if (is_key(key, juce::KeyPress::spaceKey) && key.getTextCharacter() == ' ' && popup->isOnDesktop() &&
            popup->handleSpaceBar())
            return true;
        if ((is_key(key, juce::KeyPress::upKey) || is_key(key, juce::KeyPress::downKey) ||
             is_key(key, juce::KeyPress::tabKey)) &&
            popup->listBoxVisible()) {
            popup->notifyKeyPressed(key);
            return true;
        }
    }
    juce::KeyPress k = key;
    if (box && !box->keyPressedFilter(k))
        return true;
    if (!alive)
        return true;
    t_object *b = box ? box->getObject() : nullptr;
    t_object *tf = b ? jbox_get_textfield(b) : nullptr;
    bool wantsReturn = tf && textfield_get_wantsreturn(tf);
    const bool wantsTab = tf && textfield_get_wantstab(tf);
    t_symbol *cls = b ? object_classname(b) : nullptr;
    const bool objectBox = cls == S("newobj");
    if (is_key(k, juce::KeyPress::returnKey) && k.getModifiers().isShiftDown()) {
        k = juce::KeyPress(juce::KeyPress::returnKey, {}, k.getTextCharacter());
        if (!objectBox)
            wantsReturn = !wantsReturn;
    }
    const bool isReturn = is_key(k, juce::KeyPress::returnKey);
    const bool isTab = is_key(k, juce::KeyPress::tabKey);
    if ((isReturn && !wantsReturn) || (isTab && !wantsTab)) {
        PatcherComponent *pc = box ? box->getOwner() : nullptr;
        const bool typedBox = objectBox || cls == S("message") || cls == S("comment");
        if (!box || !pc || pc->getLocked() || !typedBox) {
            if (box)
                box->endEdit();
            return true;
        }
        // Retyping may put a new box in this one's place: find it by its name.
        juce::Component::SafePointer<PatcherComponent> view(pc);
        t_object *patcher = pc->patcher;
        auto *moniker = patcher ? reinterpret_cast<t_object *>(jpatcher_monikerforobject(patcher, b)) : nullptr;
        box->endEdit();
        if (view && isReturn && moniker)
            if (t_object *again = jpatcher_objectformoniker(patcher, moniker))
                if (BoxComponent *found = view->getBoxComponent(again)) {
                    view->deselectAll(PatcherComponent::selectionCords);
                    view->getBoxSelection().selectOnly(found);
                }
        if (moniker)
            object_free(moniker);
        if (!view)
            return true;
        if (objectBox && key.getModifiers().isShiftDown() && !view->getPresentation() && preferences_class() &&
            preferences_getlong("patchingmechanics")) {
            view->keyPressedFromContentComponent(juce::KeyPress('N', juce::ModifierKeys::shiftModifier, 'N'));
            return true;
        }
        if (!view->hasKeyboardFocus(false) && view->hasKeyboardFocus(true))
            view->grabKeyboardFocus();
        return true;
    }
    ++keyDepth;
    const bool used = juce::TextEditor::keyPressed(k);
    if (!alive)
        return true;
    --keyDepth;
    if (box && owner && !is_key(key, juce::KeyPress::tabKey))
        owner->editorKeyPressed(key);
    return used || !alive;
}

void TextfieldTextEditor::insertTextAtCaret(const juce::String &text)
{
    if (colouriseDepth > 0) {
        juce::TextEditor::insertTextAtCaret(text);
        return;
    }
    const t_eventcontext *ec = eventcontext_get();
    if (ec && ec->ec_variant == EVENTCONTEXT_VARIANT_KEYBOARD && keyDepth == 0) {
        // Typed by the platform past our key handling: each character as its key.
        juce::Component::SafePointer<TextfieldTextEditor> alive(this);
        for (const juce::juce_wchar c : text) {
            const int code = c == '\t'               ? juce::KeyPress::tabKey
                             : c == '\n' || c == '\r' ? juce::KeyPress::returnKey
                             : c == ' '               ? juce::KeyPress::spaceKey
                                                      : static_cast<int>(juce::CharacterFunctions::toUpperCase(c));
            keyPressed(juce::KeyPress(code, {}, c));
            if (!alive)
                return;
        }
        return;
    }
    ++keyDepth;
    juce::Component::SafePointer<TextfieldTextEditor> alive(this);
    if (text.length() < 2 || !insertTextWithAttributes(text)) {
        setAttributesBeforeInsert(text);
        juce::TextEditor::insertTextAtCaret(text);
    }
    if (alive)
        --keyDepth;
}

t_jstring *TextfieldTextEditor::colourise(const juce::String &text) const
{
    t_object *b = box ? box->getObject() : nullptr;
    t_object *o = textfield_answerer(b, S("colorizetext"));
    if (!o || !textfield_syntax_colouring())
        return nullptr;
    return static_cast<t_jstring *>(object_method(o, S("colorizetext"), const_cast<char *>(text.toRawUTF8())));
}

float TextfieldTextEditor::zoomedHeight(float height) const
{
    const ZoomController *zc = box ? box->getZoomController() : nullptr;
    return float(height * (zc ? zc->getZoom() : 1.0) * textfield_font_scale());
}

bool TextfieldTextEditor::insertTextWithAttributes(const juce::String &text)
{
    if (colouriseDepth != 0 || getCaretPosition() != 0)
        return false;
    const juce::Range<int> sel = getHighlightedRegion();
    const juce::String all = getText();
    const juce::String whole = sel.isEmpty() ? text + all : all.replaceSection(sel.getStart(), sel.getLength(), text);
    t_jstring *coloured = colourise(whole);
    if (!coloured)
        return false;
    setTextUsingAttributes(coloured);
    jstring_destroy(coloured);
    return true;
}

void TextfieldTextEditor::setTextUsingAttributes(t_jstring *text)
{
    const juce::AttributedString *s = text ? jstring_getjucestring(text) : nullptr;
    if (!s)
        return;
    juce::Component::SafePointer<TextfieldTextEditor> alive(this);
    ++colouriseDepth;
    clear();
    if (alive && owner)
        owner->notifyAttributeCount(s->getNumAttributes());
    const juce::String all = s->getText();
    for (int i = 0; alive && i < s->getNumAttributes(); ++i) {
        const juce::AttributedString::Attribute &run = s->getAttribute(i);
        juce::Font font = run.font;
        font.setHeight(zoomedHeight(font.getHeight()));
        setFont(font);
        setColour(textColourId, run.colour);
        moveCaretToEnd();
        insertTextAtCaret(all.substring(run.range.getStart(), run.range.getEnd()));
    }
    if (alive)
        --colouriseDepth;
}

void TextfieldTextEditor::setAttributesBeforeInsert(const juce::String &text)
{
    if (colouriseDepth != 0)
        return;
    const int caret = getCaretPosition();
    const juce::Range<int> sel = getHighlightedRegion();
    const juce::String all = getText();
    const juce::String whole = sel.isEmpty() ? all.substring(0, caret) + text + all.substring(caret)
                                             : all.replaceSection(sel.getStart(), sel.getLength(), text);
    t_jstring *coloured = colourise(whole);
    if (!coloured)
        return;
    if (const juce::AttributedString *s = jstring_getjucestring(coloured))
        for (int i = 0; i < s->getNumAttributes(); ++i) {
            const juce::AttributedString::Attribute &run = s->getAttribute(i);
            if (run.range.getStart() <= caret && caret <= run.range.getEnd()) {
                juce::Font font = run.font;
                font.setHeight(zoomedHeight(font.getHeight()));
                setFont(font);
                setColour(textColourId, run.colour);
                break;
            }
        }
    jstring_destroy(coloured);
}

juce::String TextfieldTextEditor::getWordAtIndex(int index) const
{
    const juce::String text = getText();
    int end = juce::jlimit(0, text.length(), index);
    while (end < text.length() && juce::CharacterFunctions::isLetterOrDigit(text[end]))
        ++end;
    int start = end;
    while (start > 0 && juce::CharacterFunctions::isLetterOrDigit(text[start - 1]))
        --start;
    return text.substring(start, end);
}

void TextfieldTextEditor::mouseDown(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<TextfieldTextEditor> alive(this);
    juce::TextEditor::mouseDown(e);
    if (!alive || !box)
        return;
    const juce::String text = getText();
    if (text.isEmpty())
        return;
    const int caret = getCaretPosition();
    const int at = juce::jmin(caret, text.length() - 1);
    box->textfieldComponentMouseDownOnCharacter(caret, static_cast<int>(text[at]), getWordAtIndex(caret));
}

void TextfieldTextEditor::mouseEnter(const juce::MouseEvent &e)
{
    juce::TextEditor::mouseEnter(e);
    if (box)
        box->showAnnotation();
    if (PatcherComponent *pc = box ? box->getOwner() : nullptr)
        pc->freeInspectorButtonIfSafe();
}

void TextfieldTextEditor::mouseExit(const juce::MouseEvent &e)
{
    juce::TextEditor::mouseExit(e);
    if (box)
        box->clearAnnotation();
}

juce::String TextfieldTextEditor::getTooltip()
{
    return box ? box->getTooltip() : juce::String();
}

int TextfieldTextEditor::getDelayBeforeTipAppears()
{
    auto *hooks = dynamic_cast<juce::TooltipClientHooks *>(static_cast<juce::TooltipClient *>(box));
    const int delay = hooks ? hooks->getDelayBeforeTipAppears() : -1;
    return delay >= 0 ? delay : 1000;
}

void TextfieldTextEditor::updateTooltipBounds(const juce::String &tip, juce::Point<int> position,
                                              juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    if (auto *hooks = dynamic_cast<juce::TooltipClientHooks *>(static_cast<juce::TooltipClient *>(box)))
        hooks->updateTooltipBounds(tip, position, parentArea, bounds);
}
