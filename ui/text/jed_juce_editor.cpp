// The back end with a window: a window record whose content is the frame
// with find bar, code editor and status line.
#include "ui/text/jed_back_ends.h"
#include "ui/text/jed_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Implements the windowed editor as messages on one record that ties together a jwind window, a
// frame component and the text editor inside that frame. Creation builds the frame first, then the
// record, then the window; freeing takes the window down before the frame. Handlers reach the text
// through the cached texteditor pointer, which the frame owns, so it has to be read again whenever
// the frame builds new components. Searching joins the find bar's text with the caret and
// selection: a hit becomes the new selection, and the next step starts from there.
struct t_jed_juce_editor {
    t_object ob;
    t_object *jed;
    t_object *jedowner;
    t_object *window; // also the read-only attribute "wind"
    JedFrameComponent *frame;
    JedTextEditor *texteditor;
};

t_class *s_jed_juce_editor_class = nullptr;

// Null for a null record and once texteditor has been cleared, so handlers need to test just this
// one result.
JedCodeEditorComponent *editor_of(t_jed_juce_editor *x)
{
    return x && x->texteditor ? &x->texteditor->getEditor() : nullptr;
}

t_object *jje_new(t_object *jed, t_object *owner)
{
    // The unique_ptr owns the frame until the record takes it over, so an exception while building
    // or a failed object_alloc destroys it on return.
    auto frame = std::make_unique<JedFrameComponent>(jed);
    try {
        frame->makeEditorComponents();
        frame->resized();
    } catch (...) {
        return nullptr;
    }
    auto *x = static_cast<t_jed_juce_editor *>(object_alloc(s_jed_juce_editor_class));
    if (!x)
        return nullptr;
    x->jed = jed;
    x->jedowner = owner;
    // Read before release(), which empties the unique_ptr. The record then owns the frame, while
    // texteditor only points into it.
    x->texteditor = frame->getTextEditor();
    x->frame = frame.release();
    t_atom a;
    atom_setobj(&a, jed);
    // The window gets the jed as its argument, not this record: the jed answers "getcomponent" by
    // passing it on to this object. A window that could not be made leaves null here, which the
    // handlers test for.
    x->window = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
    return &x->ob;
}

void jje_free(t_jed_juce_editor *x)
{
    // The window asks the jed for this frame while it shows: the window goes first.
    if (x->window)
        object_free(x->window);
    x->window = nullptr;
    delete x->frame;
    x->frame = nullptr;
    // Cleared but not deleted: the editor belonged to the frame and went with it.
    x->texteditor = nullptr;
}

long jje_getrect(t_jed_juce_editor *x, double *rect)
{
    // Zero without a window tells rect_get in the jed that nobody answered, so it falls back to
    // its stored rectangle.
    return x->window ? reinterpret_cast<t_ptr_int>(object_method(x->window, gensym("getrect"), rect)) : 0;
}

void jje_setrect(t_jed_juce_editor *x, double *rect)
{
    if (x->window)
        object_method(x->window, gensym("setrect"), rect);
}

void jje_vis(t_jed_juce_editor *x)
{
    if (x->window)
        object_method(x->window, gensym("vis"));
    // Tested after "vis", since that message is what can bring the editor on screen; JUCE expects
    // a component to be showing when it takes the focus.
    if (JedCodeEditorComponent *e = editor_of(x); e && e->isShowing())
        e->grabKeyboardFocus();
}

void jje_invis(t_jed_juce_editor *x)
{
    if (x->window)
        object_method(x->window, gensym("invis"));
}

void jje_normalize(t_jed_juce_editor *x)
{
    if (x->texteditor)
        x->texteditor->normalize();
}

void jje_setnewlinechars(t_jed_juce_editor *x, const char *chars)
{
    if (x->texteditor && chars)
        x->texteditor->getDocument().setNewLineCharacters(juce::String::fromUTF8(chars));
}

void jje_settext(t_jed_juce_editor *x, const char *text)
{
    // Null text counts as empty, so it clears the document.
    if (x->texteditor)
        x->texteditor->setText(juce::String::fromUTF8(text ? text : ""), true);
}

long jje_gettext(t_jed_juce_editor *x, char **out)
{
    if (!x->texteditor || !out)
        return -1;
    const juce::String text = x->texteditor->getDocument().getAllContent();
    const size_t bytes = text.getNumBytesAsUTF8();
    // The byte count leaves out the terminator. The one extra byte stays zero from the clearing
    // allocation and ends the string: "né" is 3 bytes, so 4 are allocated and 3 copied. The caller
    // owns the block and frees it with sysmem_freeptr.
    char *p = static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(bytes + 1)));
    if (!p)
        return -1;
    std::memcpy(p, text.toRawUTF8(), bytes);
    *out = p;
    return 0;
}

void jje_inserttext(t_jed_juce_editor *x, const char *text)
{
    if (JedCodeEditorComponent *e = editor_of(x))
        e->insertTextAtCaret(juce::String::fromUTF8(text ? text : ""));
}

void jje_clearerrors(t_jed_juce_editor *x)
{
    if (x->texteditor)
        x->texteditor->getAnnotationComponent().clearAnnotations();
}

void jje_addannotation(t_jed_juce_editor *x, t_dictionary *d)
{
    if (x->texteditor)
        annotation_component_add_annotation_to_editor(&x->texteditor->getAnnotationComponent(), d);
}

void jje_reconstructeditor(t_jed_juce_editor *x)
{
    if (!x->frame)
        return;
    // The new editor starts with an empty document. Text, font and annotations are put back by
    // jed_reconstructeditor in the jed, which has to fetch the text before sending this message.
    x->frame->makeEditorComponents();
    x->frame->resized();
    // Until this line texteditor still points at the replaced editor, so nothing before it may use
    // the pointer.
    x->texteditor = x->frame->getTextEditor();
}

void jje_updatecolors(t_jed_juce_editor *x)
{
    if (JedCodeEditorComponent *e = editor_of(x))
        e->updateColors();
}

void jje_errorstatuschanged(t_jed_juce_editor *x)
{
    if (x->frame && x->frame->getStatusLine())
        x->frame->getStatusLine()->repaint();
}

void jje_wclose(t_jed_juce_editor *x)
{
    if (x->window)
        jwind_close(reinterpret_cast<struct _jwind *>(x->window));
}

void jje_setsavepoint(t_jed_juce_editor *x)
{
    // Makes the document's present state the one that later edits are compared with, so it counts
    // as unchanged until the next edit.
    if (x->texteditor)
        x->texteditor->getDocument().setSavePoint();
}

void jje_selectline(t_jed_juce_editor *x, long line)
{
    JedCodeEditorComponent *e = editor_of(x);
    if (!e)
        return;
    juce::CodeDocument &doc = e->getDocument();
    const int n = static_cast<int>(std::max(line, 1L)) - 1;
    e->moveCaretTo(juce::CodeDocument::Position(doc, n, 0), false);
    // Extends the selection from column 0. CodeDocument clips the column to the line's length, so
    // a line of up to 1000 characters is selected whole, without its line break.
    e->moveCaretTo(juce::CodeDocument::Position(doc, n, 1000), true);
    e->scrollToKeepCaretOnScreen();
}

void jje_windsave(t_jed_juce_editor *x)
{
    if (x->jedowner) {
        // The owner may do the saving itself: an answer of 0 means it is done. With another
        // answer, or no such method, the window saves. "saveas" below goes to the window without
        // asking the owner.
        if (method m = zgetfn(x->jedowner, gensym("windsave")))
            if (fn_cast<long (*)(t_object *, t_object *)>(m)(x->jedowner, x->window) == 0)
                return;
    }
    if (x->window)
        object_method(x->window, gensym("save"));
}

void jje_windsaveas(t_jed_juce_editor *x)
{
    if (x->window)
        object_method(x->window, gensym("saveas"));
}

// Does nothing, but the message has to exist: the jed sends "updatetitle" to whichever back end it
// has after a change of filename or title.
void jje_updatetitle(t_jed_juce_editor *) {}

// The font is only borrowed. The jed passes the address of a local variable, so the pointer must
// not be kept after the call.
void jje_setfont(t_jed_juce_editor *x, juce::Font *font)
{
    if (JedCodeEditorComponent *e = editor_of(x); e && font)
        e->setFont(*font);
}

void jje_scroll(t_jed_juce_editor *x, long a, long b)
{
    if (JedCodeEditorComponent *e = editor_of(x)) {
        juce::CodeDocument &doc = e->getDocument();
        e->moveCaretTo(juce::CodeDocument::Position(doc, static_cast<int>(a)), false);
        e->moveCaretTo(juce::CodeDocument::Position(doc, static_cast<int>(std::max(a, b - a))), true);
    }
}

// Case-insensitive search through the whole text as one string, wrapping.
void select_found(JedCodeEditorComponent &e, int at, int length)
{
    juce::CodeDocument &doc = e.getDocument();
    // The first move drops the old selection and sets the anchor, the second extends it. A hit at
    // 10 of length 3 selects 10 to 13 and leaves the caret at 13.
    e.moveCaretTo(juce::CodeDocument::Position(doc, at), false);
    e.moveCaretTo(juce::CodeDocument::Position(doc, at + length), true);
    if (e.isShowing())
        e.grabKeyboardFocus();
}

void find_step(t_jed_juce_editor *x, bool forward)
{
    JedCodeEditorComponent *e = editor_of(x);
    // The frame needs no test of its own, because it is set and cleared together with texteditor.
    if (!e || !x->frame->getFindBar())
        return;
    const juce::String needle = x->frame->getFindBar()->getFindText();
    if (needle.isEmpty())
        return;
    // Offsets in this string serve directly as document positions, so the search has to run on the
    // unaltered content.
    const juce::String text = e->getDocument().getAllContent();
    const juce::Range<int> selection = e->getHighlightedRegion();
    const int caret = e->getCaretPos().getPosition();
    int at;
    if (forward) {
        // Starting at the selection's end keeps the current hit from being found again. In
        // "abcabc" with 0 to 3 selected, "abc" is found at 3; the next step starts at 6, finds
        // nothing and wraps to 0.
        const int start = selection.isEmpty() ? caret : selection.getEnd();
        at = text.indexOfIgnoreCase(start, needle);
        if (at < 0)
            at = text.indexOfIgnoreCase(needle);
    } else {
        const int start = selection.isEmpty() ? caret : selection.getStart();
        // Cutting the text at the selection's start means a hit must end there or earlier. In
        // "abcabc" with 3 to 6 selected the hit is at 0; the step after that searches an empty
        // string and wraps to 3.
        at = text.substring(0, start).lastIndexOfIgnoreCase(needle);
        if (at < 0)
            at = text.lastIndexOfIgnoreCase(needle);
    }
    // A needle that occurs nowhere leaves caret and selection as they were.
    if (at >= 0)
        select_found(*e, at, needle.length());
}

void jje_find(t_jed_juce_editor *x)
{
    if (!x->frame || !x->frame->getFindBar())
        return;
    x->frame->getFindBar()->setVisible(true);
    // Showing a child does not make JUCE lay out its parent again, so the frame is told to do so
    // here and in jje_finddone.
    x->frame->resized();
    // Focus goes only to what is on screen.
    if (x->frame->isShowing())
        x->frame->getFindBar()->activateFind();
}

void jje_findnext(t_jed_juce_editor *x)
{
    find_step(x, true);
}

void jje_findprev(t_jed_juce_editor *x)
{
    find_step(x, false);
}

void jje_finddone(t_jed_juce_editor *x)
{
    if (!x->frame || !x->frame->getFindBar())
        return;
    x->frame->getFindBar()->setVisible(false);
    x->frame->resized();
}

void jje_cut(t_jed_juce_editor *x)
{
    if (JedCodeEditorComponent *e = editor_of(x))
        e->cutToClipboard();
}

void jje_copy(t_jed_juce_editor *x)
{
    if (JedCodeEditorComponent *e = editor_of(x))
        e->copyToClipboard();
}

void jje_paste(t_jed_juce_editor *x)
{
    if (JedCodeEditorComponent *e = editor_of(x))
        e->handlePaste();
}

void jje_selectall(t_jed_juce_editor *x)
{
    if (JedCodeEditorComponent *e = editor_of(x))
        e->selectRegion(juce::CodeDocument::Position(e->getDocument(), 0),
                        juce::CodeDocument::Position(e->getDocument(), e->getDocument().getNumCharacters()));
}

void jje_undo(t_jed_juce_editor *x)
{
    if (JedCodeEditorComponent *e = editor_of(x))
        e->undo();
}

void jje_redo(t_jed_juce_editor *x)
{
    if (JedCodeEditorComponent *e = editor_of(x))
        e->redo();
}

long jje_undo_enable(t_jed_juce_editor *x)
{
    return x->texteditor && x->texteditor->getDocument().getUndoManager().canUndo();
}

long jje_redo_enable(t_jed_juce_editor *x)
{
    return x->texteditor && x->texteditor->getDocument().getUndoManager().canRedo();
}

long jje_copy_enable(t_jed_juce_editor *x)
{
    JedCodeEditorComponent *e = editor_of(x);
    return e && !e->getHighlightedRegion().isEmpty();
}

long jje_paste_enable(t_jed_juce_editor *)
{
    // Either of two bits is enough: 4 & 5 is 4 and enables pasting, 2 & 5 is 0 and does not.
    return (jclipboard_datatypes() & 5) != 0;
}

long jje_selectall_enable(t_jed_juce_editor *)
{
    return 1;
}

void jje_getcomponent(t_jed_juce_editor *x, juce::Component **out)
{
    // Lends the frame without giving it away; it is still deleted in jje_free.
    if (out)
        *out = x->frame;
}

}

extern "C" {

void jed_juce_editor_initclass(void)
{
    // The class pointer doubles as the guard, so repeated calls register the class once.
    if (s_jed_juce_editor_class)
        return;
    t_class *c = class_new("jed_juce_editor", fn_cast<method>(jje_new), fn_cast<method>(jje_free),
                           sizeof(t_jed_juce_editor), nullptr, ATOM_PRIVATE, 0);
    // The casts drop the handlers' signatures, so the compiler cannot check the object_method
    // calls against them. Changing a handler's parameters means changing each sender too. "clear"
    // shares its handler with "cut", so it also fills the clipboard.
    const struct {
        method m;
        const char *name;
    } methods[] = {
        {fn_cast<method>(jje_getrect), "getrect"},
        {fn_cast<method>(jje_setrect), "setrect"},
        {fn_cast<method>(jje_vis), "vis"},
        {fn_cast<method>(jje_invis), "invis"},
        {fn_cast<method>(jje_normalize), "normalize"},
        {fn_cast<method>(jje_setnewlinechars), "setnewlinechars"},
        {fn_cast<method>(jje_settext), "settext"},
        {fn_cast<method>(jje_gettext), "gettext"},
        {fn_cast<method>(jje_inserttext), "inserttext"},
        {fn_cast<method>(jje_clearerrors), "clearerrors"},
        {fn_cast<method>(jje_addannotation), "addannotation"},
        {fn_cast<method>(jje_reconstructeditor), "reconstructeditor"},
        {fn_cast<method>(jje_updatecolors), "updatecolors"},
        {fn_cast<method>(jje_errorstatuschanged), "errorstatuschanged"},
        {fn_cast<method>(jje_wclose), "wclose"},
        {fn_cast<method>(jje_setsavepoint), "setsavepoint"},
        {fn_cast<method>(jje_selectline), "selectline"},
        {fn_cast<method>(jje_windsave), "windsave"},
        {fn_cast<method>(jje_windsaveas), "windsaveas"},
        {fn_cast<method>(jje_updatetitle), "updatetitle"},
        {fn_cast<method>(jje_setfont), "setfont"},
        {fn_cast<method>(jje_scroll), "scroll"},
        {fn_cast<method>(jje_find), "find"},
        {fn_cast<method>(jje_findnext), "findnext"},
        {fn_cast<method>(jje_findprev), "findprev"},
        {fn_cast<method>(jje_finddone), "finddone"},
        {fn_cast<method>(jje_cut), "cut"},
        {fn_cast<method>(jje_cut), "clear"},
        {fn_cast<method>(jje_copy), "copy"},
        {fn_cast<method>(jje_paste), "paste"},
        {fn_cast<method>(jje_selectall), "selectall"},
        {fn_cast<method>(jje_undo), "undo"},
        {fn_cast<method>(jje_redo), "redo"},
        {fn_cast<method>(jje_undo_enable), "undo_enable"},
        {fn_cast<method>(jje_redo_enable), "redo_enable"},
        {fn_cast<method>(jje_copy_enable), "copy_enable"},
        {fn_cast<method>(jje_paste_enable), "paste_enable"},
        {fn_cast<method>(jje_selectall_enable), "selectall_enable"},
        {fn_cast<method>(jje_getcomponent), "getcomponent"},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.m, m.name, ATOM_PRIVATE, 0);
    // The jed reads this attribute to find its window, and with it to decide whether it can be
    // shown, so the name must stay "wind".
    class_addattr(c, attr_offset_new("wind", gensym("object"), ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     offsetof(t_jed_juce_editor, window)));
    class_register(gensym("nobox"), c);
    s_jed_juce_editor_class = c;
}

t_object *jed_juce_editor_new(t_object *jed, t_object *owner)
{
    jed_juce_editor_initclass();
    return jje_new(jed, owner);
}

}
