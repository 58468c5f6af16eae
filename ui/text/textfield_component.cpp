// A box's text: painted by its text field object while idle; edited in
// place in a text editor that fills the text area, in the box's font and
// colours at the view's zoom, the typed text entered when the edit ends.
#include "ui/text/textfield_component.h"

#include "app/object/zov_sched_settings.h"
#include "app/prefs/preferences.h"
#include "app/ui/mouse_hider.h"
#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/text/textfield_style.h"
#include "ui/textfield/autocompletion_component.h"
#include "ui/textfield/textfield_toolkit.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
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

PatcherComponent *owner_of(BoxComponent *box)
{
    return box ? box->getOwner() : nullptr;
}

t_object *view_of(BoxComponent *box)
{
    PatcherComponent *o = owner_of(box);
    return o ? o->patcherView : nullptr;
}

const char *field_text(t_object *textfield, t_object *view)
{
    void *text = textfield ? object_method(textfield, S("getptr_forview"), view) : nullptr;
    return text ? static_cast<const char *>(text) : "";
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

// The view's menus (cut, copy, font) follow the editor.
void command_update(BoxComponent *box)
{
    if (t_object *view = view_of(box))
        if (zgetfn(view, S("commandupdate")))
            object_method(view, S("commandupdate"));
}

// The box's answer to a colour question, else the fallback.
t_jrgba asked_colour(t_object *box, const char *message, t_jrgba fallback)
{
    if (t_object *o = textfield_answerer(box, S(message)))
        object_method(o, S(message), &fallback);
    return fallback;
}

}

TextfieldComponent::TextfieldComponent(BoxComponent *b, t_object *tf)
    : ZoomableComponent(b ? b->getZoomController() : nullptr), TooltipClientDelegating(b), box(b), textfield(tf)
{
    getProperties().set("ZoomableComponent", true);
    // The field's "paint", which idle painting asks for (the start-up steps add the rest).
    textfield_paint_initclass();
    updateMouseInterception();
    setMouseCursor(juce::MouseCursor::IBeamCursor);
}

TextfieldComponent::~TextfieldComponent()
{
    autocompletion.reset();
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

void TextfieldComponent::applyOptions()
{
    if (!editor || !textfield)
        return;
    editor->setPopupMenuEnabled(false);
    editor->setReadOnly(textfield_get_readonly(textfield) != 0);
    editor->setMultiLine(true, textfield_get_wordwrap(textfield) != 0);
    editor->setReturnKeyStartsNewLine(!(autocompletion && autocompletion->isVisible()));
    editor->setTabKeyUsedAsCharacter(true);
    editor->setScrollbarsShown(false);
    editor->setScrollToShowCursor(textfield_get_autoscroll(textfield) != 0);
    editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentWhite);
    editor->setJustification(textfield_justification(static_cast<unsigned char>(textfield_get_justification(textfield))));
}

void TextfieldComponent::applyFont()
{
    if (!editor)
        return;
    const int caret = editor->getCaretPosition();
    const juce::Range<int> selection = editor->getHighlightedRegion();
    t_object *b = box ? box->getObject() : nullptr;
    t_symbol *name = b ? jbox_get_fontname(b) : nullptr;
    t_object *o = b && jbox_get_object(b) ? jbox_get_object(b) : b;
    const long face = o && object_attr_get(o, S("fontface")) ? object_attr_getlong(o, S("fontface")) : 0;
    const ZoomController *zc = box ? box->getZoomController() : nullptr;
    const double height = (zc ? zc->getZoom() : 1.0) * (b ? jbox_get_fontsize(b) : 12.0) * textfield_font_scale();
    const juce::Font font(name && *name->s_name ? juce::String(juce::CharPointer_UTF8(name->s_name)) : "Courier",
                          float(height),
                          (face == 1 || face == 3 ? juce::Font::bold : 0) | (face == 2 || face == 3 ? juce::Font::italic : 0));
    editor->setFont(font);
    applyColours();
    editor->applyFontToAllText(font, false);
    editor->setCaretPosition(caret);
    if (!selection.isEmpty())
        editor->setHighlightedRegion(selection);
    command_update(box);
}

void TextfieldComponent::applyColours()
{
    if (!editor)
        return;
    t_object *b = box ? box->getObject() : nullptr;
    t_jrgba fallback{0, 0, 0, 1};
    // The object's own text colour, else its box's: the object inside an
    // object box has none, and black would vanish on a dark box.
    for (t_object *o : {b ? jbox_get_object(b) : nullptr, b})
        if (o && object_attr_get(o, _sym_textcolor)) {
            object_attr_getjrgba(o, _sym_textcolor, &fallback);
            break;
        }
    const t_jrgba textRgba = asked_colour(b, "gettextdisplaycolor", fallback);
    const juce::Colour text = textfield_colour_from_rgba(textRgba);
    const juce::Colour caret = textfield_colour_from_rgba(asked_colour(b, "getcaretcolor", textRgba));
    char paints = 0;
    if (t_object *o = textfield_answerer(b, S("willpainttext")))
        object_method(o, S("willpainttext"), &paints);
    juce::Colour selection;
    if (paints) {
        selection = theme_colour("jed_hilite");
    } else {
        editor->setColour(juce::TextEditor::highlightedTextColourId, text);
        selection = theme_colour(text.getBrightness() > 0.6f ? "patcher_box_selection" : "text_editingcolor");
    }
    editor->setColour(juce::TextEditor::textColourId, text);
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
    editor->setColour(juce::TextEditor::highlightColourId, selection);
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::CaretComponent::caretColourId, caret);
}

void TextfieldComponent::createEditor()
{
    textChanged = false;
    if (editor)
        editor->removeListener(this);
    editor = std::make_unique<TextfieldTextEditor>(box, this);
    editor->setIndents(0, 0);
    editor->setBorder({});
    addAndMakeVisible(*editor);
    editor->addListener(this);
    const bool was = updating;
    updating = true;
    applyOptions();
    editor->setBounds(getLocalBounds());
    applyFont();
    updateTextEditorText(true);
    updating = was;
}

void TextfieldComponent::updateTextEditorText(bool forView)
{
    if (!editor)
        return;
    const char *raw = field_text(textfield, forView ? view_of(box) : nullptr);
    const juce::String text = juce::String::fromUTF8(raw);
    if (text == editor->getText())
        return;
    t_object *colourer = textfield_answerer(box ? box->getObject() : nullptr, S("colorizetext"));
    t_jstring *coloured = colourer && textfield_syntax_colouring()
                              ? static_cast<t_jstring *>(object_method(colourer, S("colorizetext"), const_cast<char *>(raw)))
                              : nullptr;
    if (coloured) {
        editor->setTextUsingAttributes(coloured);
        jstring_destroy(coloured);
    } else {
        editor->setText(text, false);
    }
}

void TextfieldComponent::beginEdit(const juce::KeyPress *key)
{
    if (editor) {
        editor->grabKeyboardFocus();
        return;
    }
    const bool selectAll = textfield && textfield_get_selectallonedit(textfield);
    createEditor();
    if (selectAll)
        editor->setHighlightedRegion({0, editor->getTotalNumChars()});
    updateMouseInterception();
    if (editor->isShowing())
        editor->grabKeyboardFocus();
    textChanged = false;
    juce::Component::SafePointer<TextfieldComponent> alive(this);
    if (key && key->getKeyCode() != juce::KeyPress::returnKey)
        editor->keyPressed(*key);
    if (!alive)
        return;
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
    if (autocompletion) {
        const juce::String chosen = autocompletion->getActualText();
        if (chosen.isNotEmpty() && editor) {
            // Detached, so that the popup hears nothing of it.
            editor->removeListener(autocompletion.get());
            editor->setText(chosen, false);
            editor->addListener(autocompletion.get());
        }
        autocompletion.reset();
    }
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
    t_object *controller = o ? o->controller : nullptr;
    if (undoableEntry && controller) {
        // Width fixing: the field's own in an unlocked view, inverted by option; never locked.
        bool fix = false;
        if (!o->getLocked())
            fix = (zov_autofixwidth_get() && textfield && textfield_get_autofixwidth(textfield)) !=
                  juce::ModifierKeys::currentModifiers.isAltDown();
        jpatchercontroller_setpatcherview(controller, view);
        t_atom a;
        atom_setobj(&a, b);
        jpatchercontroller_entertext(controller, &a, fix ? 1 : 0, field_text(textfield, nullptr));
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
    MouseHider::getInstance()->hideUntilMouseMoves();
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
    if (alive && autocompletion)
        autocompletion->notifyTextChanged();
}

void TextfieldComponent::editorKeyPressed(const juce::KeyPress &key)
{
    if (!editor)
        return;
    if (!autocompletion) {
        t_object *source = completer_of(box);
        if (!source)
            return;
        double left = 0, top = 0, right = 0, bottom = 0;
        textfield_get_textmargins(textfield, &left, &top, &right, &bottom);
        autocompletion = std::make_unique<AutoCompletionComponent>(box, editor.get(), source, int(bottom));
    }
    autocompletion->notifyKeyPressed(key);
}

void TextfieldComponent::editorMouseDown()
{
    if (autocompletion)
        autocompletion->notifyMouseDown();
}

void TextfieldComponent::showAutocompletion()
{
    if (autocompletion)
        autocompletion->tryToComplete(false);
}

void TextfieldComponent::notifyAttributeCount(int n)
{
    if (autocompletion)
        autocompletion->notifyAttributeCount(n);
}

void TextfieldComponent::resized()
{
    if (editor) {
        editor->setBounds(getLocalBounds());
        applyFont();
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
        !e.mouseWasDraggedSinceMouseDown()) {
        editor->moveCaretToEnd();
        editor->setHighlightedRegion({0, editor->getTotalNumChars()});
    }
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

void TextfieldComponent::textEditorSelectionChanged(juce::TextEditor &)
{
    command_update(box);
}

void TextfieldComponent::somethingChanged()
{
    updateComponentBounds();
    if (editor) {
        // A running edit takes the field's options, font, colours and text again.
        const bool was = updating;
        updating = true;
        applyOptions();
        applyFont();
        updateTextEditorText(true);
        updating = was;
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
    if (editor || !textfield)
        return;
    if (object_attr_get(textfield, S("visible")) && !object_attr_getlong(textfield, S("visible")))
        return;
    t_object *view = view_of(box);
    if (!view)
        return;
    // The field draws itself into the view's context; the view's own one comes back afterwards.
    const juce::Rectangle<double> area = getTargetBoundsCanvasRelative();
    t_jgraphics *ctx = jgraphics_create_internal(g, t, area.getWidth(), area.getHeight());
    t_jgraphics *previous = patcherview_get_jgraphics(view);
    patcherview_set_jgraphics(view, ctx);
    object_method(textfield, S("paint"), view);
    patcherview_set_jgraphics(view, previous);
    jgraphics_destroy(ctx);
}
