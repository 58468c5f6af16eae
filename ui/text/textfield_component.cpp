// A box's text: drawn in the box's font and text colour, wrapped unless
// the field says not, unless the box paints its text itself; edited in place
// in a text editor that fills the text area.
#include "ui/text/textfield_component.h"

#include "app/object/zov_sched_settings.h"
#include "app/prefs/preferences.h"
#include "app/ui/theme_colour.h"
#include "patcher/record/jpatcher.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/patcherview/box_component.h"
#include "ui/patcherview/patcher_component.h"
#include "ui/textfield/completion_popup.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jtextfield_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Whether the box's object draws its text itself ("willpainttext").
bool paints_own_text(t_object *box)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    method m = o ? zgetfn(o, S("willpainttext")) : nullptr;
    char answer = 0;
    if (m)
        fn_cast<void (*)(t_object *, char *)>(m)(o, &answer);
    return answer != 0;
}


// The theme's selection colour: the text editor's over a box that paints its
// own text, else one that stands out from light or dark text.
juce::Colour selection_colour(BoxComponent *box, juce::Colour text)
{
    const char *name = paints_own_text(box ? box->getObject() : nullptr) ? "jed_hilite"
                       : text.getBrightness() > 0.6f                     ? "patcher_box_selection"
                                                                          : "text_editingcolor";
    juce::Colour colour(0x9999c8ffu);
    jcolor_getjucecolor(gensym(name), colour);
    return colour;
}

PatcherComponent *owner_of(BoxComponent *box)
{
    return box ? box->getOwner() : nullptr;
}

t_object *view_of(BoxComponent *box)
{
    PatcherComponent *o = owner_of(box);
    return o ? o->patcherView : nullptr;
}

const char *field_text(t_object *textfield)
{
    char *text = nullptr;
    long size = 0;
    if (textfield && zgetfn(textfield, S("gettextptr")))
        object_method(textfield, S("gettextptr"), &text, &size);
    return text ? text : "";
}

// The object that answers the completion queries of the box, or null.
t_object *completer_of(BoxComponent *box)
{
    t_object *b = box ? box->getObject() : nullptr;
    t_object *completer = nullptr;
    if (b && zgetfn(b, S("autocompletion")))
        object_method(b, S("autocompletion"), &completer);
    return completer;
}

// The caret as a byte offset into the editor's text in UTF-8.
long caret_bytes(const juce::TextEditor &editor)
{
    return static_cast<long>(editor.getText().substring(0, editor.getCaretPosition()).getNumBytesAsUTF8());
}

juce::Colour colour_of(const t_jrgba &c)
{
    return juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

}

TextfieldTextEditor::TextfieldTextEditor(BoxComponent *b, TextfieldComponent *o) : box(b), owner(o) {}

TextfieldTextEditor::~TextfieldTextEditor()
{
    if (box && hasKeyboardFocus(true))
        box->grabKeyboardFocus();
}

bool TextfieldTextEditor::keyPressed(const juce::KeyPress &key)
{
    if (owner && owner->completionKeyPressed(key))
        return true;
    juce::Component::SafePointer<TextfieldTextEditor> alive(this);
    // The box's own class: an object box's object is the one it hosts.
    t_symbol *cls = box ? object_classname(box->getObject()) : nullptr;
    const bool objectBox = cls == S("newobj");
    t_object *tf = box ? jbox_get_textfield(box->getObject()) : nullptr;
    bool wantsReturn = tf && textfield_get_wantsreturn(tf);
    const bool wantsTab = tf && textfield_get_wantstab(tf);
    juce::KeyPress k = key;
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isShiftDown()) {
        k = juce::KeyPress(juce::KeyPress::returnKey);
        if (!objectBox)
            wantsReturn = !wantsReturn;
    }
    const bool isReturn = k.getKeyCode() == juce::KeyPress::returnKey;
    const bool isTab = k.getKeyCode() == juce::KeyPress::tabKey;
    if ((isReturn && !wantsReturn) || (isTab && !wantsTab)) {
        PatcherComponent *pc = owner_of(box);
        const bool typedBox = objectBox || cls == S("message") || cls == S("comment");
        if (!box || !pc || pc->getLocked() || !typedBox) {
            if (box)
                box->endEdit();
            return true;
        }
        // Retyping may put a new box in this one's place: find it by its name.
        juce::Component::SafePointer<PatcherComponent> owner(pc);
        t_object *patcher = pc->patcher;
        auto *moniker = patcher ? reinterpret_cast<t_object *>(jpatcher_monikerforobject(patcher, box->getObject()))
                                : nullptr;
        box->endEdit();
        if (owner && isReturn && moniker)
            if (t_object *again = jpatcher_objectformoniker(patcher, moniker))
                if (BoxComponent *b = owner->getBoxComponent(again)) {
                    owner->deselectAll(PatcherComponent::selectionCords);
                    owner->getBoxSelection().selectOnly(b);
                }
        if (moniker)
            object_free(moniker);
        if (!owner)
            return true;
        if (objectBox && key.getModifiers().isShiftDown() && !owner->getPresentation() && preferences_class() &&
            preferences_getlong("patchingmechanics")) {
            owner->keyPressedFromContentComponent(juce::KeyPress('N', juce::ModifierKeys::shiftModifier, 'N'));
            return true;
        }
        if (!owner->hasKeyboardFocus(false) && owner->hasKeyboardFocus(true) && owner->getContentComponent())
            owner->getContentComponent()->grabKeyboardFocus();
        return true;
    }
    const juce::String before = getText();
    ++keyDepth;
    const bool used = juce::TextEditor::keyPressed(k);
    if (!alive)
        return true;
    --keyDepth;
    if (owner && getText() != before)
        owner->textEditorTextChangedSync();
    if (alive && owner && !isTab)
        owner->editorKeyPressed(key);
    return used || !alive;
}

void TextfieldTextEditor::insertTextAtCaret(const juce::String &text)
{
    juce::TextEditor::insertTextAtCaret(text);
    // Pasted or put in by the platform: the key handling above reports its own.
    if (keyDepth == 0 && owner && text.isNotEmpty())
        owner->textEditorTextChangedSync();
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
    // The word at the caret: letters and digits on both sides.
    int end = caret, start;
    while (end < text.length() && juce::CharacterFunctions::isLetterOrDigit(text[end]))
        ++end;
    start = end;
    while (start > 0 && juce::CharacterFunctions::isLetterOrDigit(text[start - 1]))
        --start;
    box->textfieldComponentMouseDownOnCharacter(caret, static_cast<int>(text[at]), text.substring(start, end));
}

TextfieldComponent::TextfieldComponent(BoxComponent *b, t_object *tf)
    : ZoomableComponent(b ? b->getZoomController() : nullptr), box(b), textfield(tf)
{
    updateMouseInterception();
    setMouseCursor(juce::MouseCursor::IBeamCursor);
}

TextfieldComponent::~TextfieldComponent()
{
    completion.reset();
    if (editor)
        editor->removeListener(this);
    editor.reset();
}

void TextfieldComponent::updateMouseInterception()
{
    PatcherComponent *o = owner_of(box);
    const bool takes = editor || (textfield && textfield_get_editonclick(textfield) && o && o->getLocked());
    setInterceptsMouseClicks(takes, takes);
}

bool TextfieldComponent::canCutOrCopy() const
{
    return editor && !editor->getHighlightedRegion().isEmpty();
}

void TextfieldComponent::applyOptionsAndFont()
{
    if (!editor || !textfield)
        return;
    editor->setPopupMenuEnabled(false);
    editor->setReadOnly(textfield_get_readonly(textfield) != 0);
    editor->setMultiLine(true, textfield_get_wordwrap(textfield) != 0);
    editor->setReturnKeyStartsNewLine(true);
    editor->setTabKeyUsedAsCharacter(true);
    editor->setScrollbarsShown(false);
    editor->setScrollToShowCursor(textfield_get_autoscroll(textfield) != 0);
    const long j = static_cast<unsigned char>(textfield_get_justification(textfield));
    int flags = (j & 2) ? juce::Justification::right : (j & 4) ? juce::Justification::horizontallyCentred
                                                               : juce::Justification::left;
    flags |= (j & 16) ? juce::Justification::bottom : (j & 32) ? juce::Justification::verticallyCentred
                                                               : juce::Justification::top;
    editor->setJustification(juce::Justification(flags));
    t_object *b = box ? box->getObject() : nullptr;
    t_symbol *name = b ? jbox_get_fontname(b) : nullptr;
    const long face = b ? object_attr_getlong(jbox_get_object(b) ? jbox_get_object(b) : b, S("fontface")) : 0;
    const ZoomController *zc = box ? box->getZoomController() : nullptr;
    const double zoom = zc ? zc->getZoom() : 1.0;
    juce::Font font(name && *name->s_name ? juce::String(juce::CharPointer_UTF8(name->s_name)) : juce::String("Courier"),
                    float(zoom * (b ? jbox_get_fontsize(b) : 12.0)),
                    (face == 1 || face == 3 ? juce::Font::bold : 0) | (face == 2 || face == 3 ? juce::Font::italic : 0));
    editor->setFont(font);
    editor->applyFontToAllText(font, false);
    t_jrgba text{0, 0, 0, 1};
    textfield_get_textcolor(textfield, &text);
    editor->setColour(juce::TextEditor::textColourId, colour_of(text));
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
    editor->setColour(juce::TextEditor::highlightColourId, selection_colour(box, colour_of(text)));
    if (!paints_own_text(b))
        editor->setColour(juce::TextEditor::highlightedTextColourId, colour_of(text));
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentWhite);
    editor->setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::CaretComponent::caretColourId, colour_of(text));
    editor->applyColourToAllText(colour_of(text), true);
}

void TextfieldComponent::beginEdit(const juce::KeyPress *key)
{
    if (editor) {
        editor->grabKeyboardFocus();
        return;
    }
    const bool selectAll = textfield && textfield_get_selectallonedit(textfield);
    textChanged = false;
    editor = std::make_unique<TextfieldTextEditor>(box, this);
    editor->setIndents(0, 0);
    editor->setBorder({});
    addAndMakeVisible(*editor);
    editor->addListener(this);
    updating = true;
    applyOptionsAndFont();
    editor->setBounds(getLocalBounds());
    editor->setText(juce::String(juce::CharPointer_UTF8(field_text(textfield))), false);
    updating = false;
    if (selectAll)
        editor->setHighlightedRegion({0, editor->getTotalNumChars()});
    updateMouseInterception();
    if (editor->isShowing())
        editor->grabKeyboardFocus();
    textChanged = false;
    if (key && key->getKeyCode() != juce::KeyPress::returnKey)
        editor->keyPressed(*key);
    if (textfield)
        object_method(textfield, S("seteditview"), view_of(box));
    if (PatcherComponent *o = owner_of(box)) {
        t_object *current = o->getEditBox();
        if (current && current != box->getObject())
            if (BoxComponent *other = o->getBoxComponent(current))
                other->endEdit();
        o->setEditBox(box->getObject());
    }
    repaint();
}

void TextfieldComponent::endEdit()
{
    completion.reset();
    if (editor) {
        editor->removeListener(this);
        editor.reset();
    }
    PatcherComponent *o = owner_of(box);
    if (o && box && o->getEditBox() == box->getObject())
        o->setEditBox(nullptr);
    if (textfield)
        object_method(textfield, S("seteditview"), nullptr);
    updateMouseInterception();
    repaint();
    t_object *b = box ? box->getObject() : nullptr;
    t_object *object = b ? jbox_get_object(b) : nullptr;
    if (!object)
        return;
    if (!textChanged) {
        if (zgetfn(object, S("entertext")))
            object_method(object, S("entertext"));
        return;
    }
    textChanged = false;
    t_object *view = view_of(box);
    PatcherComponent *pc = owner_of(box);
    t_object *controller = pc ? pc->controller : nullptr;
    if (undoableEntry && controller) {
        // Width fixing: the field's own in an unlocked view, inverted by option; never locked.
        bool fix = false;
        if (!pc->getLocked())
            fix = (zov_autofixwidth_get() && textfield && textfield_get_autofixwidth(textfield)) !=
                  juce::ModifierKeys::currentModifiers.isAltDown();
        jpatchercontroller_setpatcherview(controller, view);
        t_atom a;
        atom_setobj(&a, b);
        jpatchercontroller_entertext(controller, &a, fix ? 1 : 0, field_text(textfield));
        jpatchercontroller_setpatcherview(controller, nullptr);
    } else if (zgetfn(object, S("enter"))) {
        if (view)
            object_notify(view, S("keymessage_begin"), object);
        object_method(object, S("enter"));
        if (view)
            object_notify(view, S("keymessage_end"), object);
    }
    if (view && zgetfn(view, S("updatefind")))
        object_method(view, S("updatefind"));
}

void TextfieldComponent::textEditorTextChangedSync()
{
    if (updating || !editor)
        return;
    juce::Component::SafePointer<TextfieldComponent> alive(this);
    // The first change of an edit records the box for undo.
    PatcherComponent *pc = owner_of(box);
    if (!textChanged && undoableEntry && pc && pc->controller && box) {
        t_atom a;
        atom_setobj(&a, box->getObject());
        jpatchercontroller_beginentertext(pc->controller, &a);
    }
    textChanged = true;
    if (box)
        box->textfieldComponentNotifyTextChanged(editor->getText().toRawUTF8());
    if (alive && !choosing)
        updateCompletion();
}

void TextfieldComponent::updateCompletion()
{
    t_object *completer = completer_of(box);
    PatcherComponent *pc = owner_of(box);
    if (!editor || !completer || !pc) {
        hideCompletion();
        return;
    }
    const std::string text = editor->getText().toStdString();
    const char *start = nullptr;
    const auto mode = reinterpret_cast<std::intptr_t>(object_method(
        completer, S("tokenmode"), const_cast<char *>(text.c_str()), reinterpret_cast<void *>(caret_bytes(*editor)),
        &start));
    // The class name: the word from the first character.
    const std::string word = start ? std::string(start, std::strcspn(start, " ")) : std::string();
    std::vector<CompletionPopup::Item> items;
    if (mode == 0) {
        items = CompletionPopup::collect(completer, word.c_str());
    } else if (mode == 1) {
        items = CompletionPopup::argumentHints(completer, gensym(word.c_str()));
    } else {
        // The attributes that begin as the "@" word at the caret does, if it is one.
        const std::string before = text.substr(0, static_cast<size_t>(caret_bytes(*editor)));
        const size_t space = before.rfind(' ');
        const std::string at = space == std::string::npos ? before : before.substr(space + 1);
        if (!at.empty() && at.front() == '@')
            items = CompletionPopup::attributeHints(completer, gensym(word.c_str()), at.c_str() + 1);
    }
    if (items.empty()) {
        hideCompletion();
        return;
    }
    if (!completion)
        completion = std::make_unique<CompletionPopup>([this](t_symbol *name) { chooseCompletion(name); });
    if (completion->getParentComponent() != pc)
        pc->addChildComponent(*completion);
    const int rows = static_cast<int>(std::min<size_t>(items.size(), 10));
    const juce::Rectangle<int> under = pc->getLocalArea(box, box->getLocalBounds());
    completion->setItems(std::move(items));
    completion->setBounds(under.getX(), under.getBottom(), std::max(under.getWidth(), 240),
                          rows * CompletionPopup::rowHeight() + 2);
    completion->setVisible(true);
    completion->toFront(false);
}

void TextfieldComponent::hideCompletion()
{
    if (completion)
        completion->setVisible(false);
}

bool TextfieldComponent::completionKeyPressed(const juce::KeyPress &key)
{
    return editor && completion && completion->isVisible() && completion->keyPressed(key);
}

void TextfieldComponent::chooseCompletion(t_symbol *name)
{
    t_object *completer = completer_of(box);
    if (!editor || !completer || !name)
        return;
    const std::string text = editor->getText().toStdString();
    char *made = nullptr;
    long selstart = 0, selend = 0;
    object_method(completer, S("replacenametext"), name, const_cast<char *>(text.c_str()),
                  reinterpret_cast<void *>(caret_bytes(*editor)), &made, &selstart, &selend);
    hideCompletion();
    if (!made)
        return;
    const juce::String chosen = juce::String::fromUTF8(made);
    const int caret = juce::String::fromUTF8(made, static_cast<int>(selstart)).length();
    sysmem_freeptr(made);
    juce::Component::SafePointer<TextfieldComponent> alive(this);
    choosing = true;
    editor->setText(chosen, false);
    editor->setCaretPosition(caret);
    textEditorTextChangedSync();
    if (alive)
        choosing = false;
}

void TextfieldComponent::resized()
{
    if (editor) {
        editor->setBounds(getLocalBounds());
        applyOptionsAndFont();
    }
}

void TextfieldComponent::mouseDown(const juce::MouseEvent &e)
{
    if (!editor) {
        if (textfield && textfield_get_editonclick(textfield)) {
            beginEdit();
            beganWithClick = true;
        }
        return;
    }
    editor->mouseDown(e.getEventRelativeTo(editor.get()));
}

void TextfieldComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (editor)
        editor->mouseDrag(e.getEventRelativeTo(editor.get()));
}

void TextfieldComponent::mouseUp(const juce::MouseEvent &e)
{
    if (!editor)
        return;
    editor->mouseUp(e.getEventRelativeTo(editor.get()));
    if (editor && beganWithClick && textfield && textfield_get_selectallonedit(textfield) &&
        !e.mouseWasDraggedSinceMouseDown())
        editor->setHighlightedRegion({0, editor->getTotalNumChars()});
    beganWithClick = false;
}

void TextfieldComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    if (box)
        box->endEdit();
}

void TextfieldComponent::textEditorFocusLost(juce::TextEditor &)
{
    if (box)
        box->endEdit();
}

void TextfieldComponent::somethingChanged()
{
    updateComponentBounds();
    if (editor) {
        // A running edit takes the field's options, font, colours and text again.
        updating = true;
        applyOptionsAndFont();
        const juce::String text(juce::CharPointer_UTF8(field_text(textfield)));
        if (text != editor->getText())
            editor->setText(text, false);
        updating = false;
    }
    repaint();
}

juce::Rectangle<double> TextfieldComponent::getTargetBoundsCanvasRelative() const
{
    if (!box || !box->getParentComponent())
        return {};
    const juce::Rectangle<double> b = box->getBoundsCanvasRelative();
    const double m = BoxComponent::getMargin();
    double left = 0, top = 0, right = 0, bottom = 0;
    textfield_get_textmargins(textfield, &left, &top, &right, &bottom);
    if (right >= 3)
        right -= 3;
    return {b.getX() + m + left, b.getY() + m + top, b.getWidth() - (2 * m + left + right),
            b.getHeight() - (2 * m + top + bottom)};
}

void TextfieldComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    if (editor || !textfield || !box || (object_attr_get(textfield, S("visible")) && !object_attr_getlong(textfield, S("visible"))))
        return;
    t_object *b = box->getObject();
    if (paints_own_text(b))
        return;
    char *text = nullptr;
    long size = 0;
    if (!zgetfn(textfield, S("gettextptr")))
        return;
    object_method(textfield, S("gettextptr"), &text, &size);
    if (!text || !*text)
        return;
    const juce::Rectangle<double> area = getTargetBoundsCanvasRelative();
    t_jrgba colour{0, 0, 0, 1};
    textfield_get_textcolor(textfield, &colour);
    t_jfont *font = jbox_createfont(b);
    t_jgraphics *ctx = jgraphics_create_internal(g, t, area.getWidth(), area.getHeight());
    t_jtextlayout *layout = jtextlayout_create();
    // The field keeps the drawing interface's justification bits.
    const long j = static_cast<unsigned char>(textfield_get_justification(textfield));
    long justification = (j & JGRAPHICS_TEXT_JUSTIFICATION_RIGHT)      ? JGRAPHICS_TEXT_JUSTIFICATION_RIGHT
                         : (j & JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED) ? JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED
                                                                        : JGRAPHICS_TEXT_JUSTIFICATION_LEFT;
    justification |= (j & JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM)      ? JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM
                     : (j & JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED) ? JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED
                                                                    : JGRAPHICS_TEXT_JUSTIFICATION_TOP;
    const long flags = textfield_get_wordwrap(textfield) ? 0 : JGRAPHICS_TEXTLAYOUT_NOWRAP;
    jtextlayout_set(layout, text, font, 0, 0, area.getWidth(), area.getHeight(),
                    static_cast<t_jgraphics_text_justification>(justification),
                    static_cast<t_jgraphics_textlayout_flags>(flags));
    jtextlayout_settextcolor(layout, &colour);
    jtextlayout_draw(layout, ctx);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
    jgraphics_destroy(ctx);
}
