// A code box's views: one component per patcher view, the commands and menu
// enabling on the first view's editor, and the errors shown in every view.
#include "ui/text/codebox_views.h"
#include "ui/text/codebox_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jed.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>

namespace zov_codebox {

// Takes a snapshot of the view table, whose keys are view pointers cast to t_symbol, not real
// symbols, so they must not be read as names. Callers loop over the copy, not the table. The
// entries are borrowed pointers, good only while their views stay registered. A missing or
// unreadable table gives an empty list.
std::vector<view_entry> codebox_views(t_codebox *x)
{
    std::vector<view_entry> out;
    long n = 0;
    t_symbol **keys = nullptr;
    if (!x->views || hashtab_getkeys(x->views, &n, &keys) != 0)
        return out;
    for (long i = 0; i < n; ++i) {
        void *value = nullptr;
        if (hashtab_lookup(x->views, keys[i], &value) == 0 && value)
            out.push_back({reinterpret_cast<t_object *>(keys[i]), static_cast<CodeBoxComponent *>(value)});
    }
    sysmem_freeptr(keys);
    return out;
}

// "First" means first in the order hashtab_getkeys returns the keys; nothing here ties it to the
// focused or the oldest view. Callers must handle null, which is the normal result while no view
// is open.
CodeBoxComponent *codebox_first(t_codebox *x)
{
    const auto all = codebox_views(x);
    return all.empty() ? nullptr : all.front().component;
}

CodeBoxComponent *codebox_component(t_codebox *x, t_object *view)
{
    void *value = nullptr;
    if (!x->views || !view || hashtab_lookup(x->views, reinterpret_cast<t_symbol *>(view), &value) != 0)
        return nullptr;
    return static_cast<CodeBoxComponent *>(value);
}

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Replaces the stored text, which x->code owns as a zero-terminated UTF-8 block. The size counts
// bytes, not characters: "é" needs 2 + 1 = 3. If the allocation fails, x->code is left null, which
// load_code accepts.
void set_code(t_codebox *x, const juce::String &text)
{
    sysmem_freeptr(x->code);
    const size_t n = std::strlen(text.toRawUTF8()) + 1;
    x->code = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n)));
    if (x->code)
        std::memcpy(x->code, text.toRawUTF8(), n);
}

// Without a component the stored code stays as it is, so reading the text back with no view open
// does not wipe it.
void take_code_from(t_codebox *x, CodeBoxComponent *c)
{
    if (c)
        set_code(x, c->getTextEditor().getDocument().getAllContent());
}

// The loading count is above zero while setText runs, so a change reported during the call can be
// told from typing. Being a count, it survives nested loads. Null code leaves the editor's text
// alone, whereas an empty string clears it.
void load_code(t_codebox *x, CodeBoxComponent *c)
{
    if (!x->code)
        return;
    ++x->loading;
    c->getTextEditor().setText(juce::String::fromUTF8(x->code), true);
    --x->loading;
}

// A box inside a bar is read-only in every case. Otherwise only a locked view makes it so, and
// editlocked or drawermode lifts that. A null view counts as unlocked.
bool read_only_in(t_codebox *x, t_object *view)
{
    return x->insidebar || (view && patcherview_get_locked(view) && !x->editlocked && !x->drawermode);
}

void apply_font(t_codebox *x)
{
    CodeBoxComponent *c = codebox_first(x);
    if (!c)
        return;
    t_symbol *name = object_attr_getsym(x, S("fontname"));
    const float size = static_cast<float>(object_attr_getfloat(x, S("fontsize")));
    int style = juce::Font::plain;
    if (jbox_get_font_weight(&x->box.b_ob))
        style |= juce::Font::bold;
    if (jbox_get_font_slant(&x->box.b_ob))
        style |= juce::Font::italic;
    // Bold and italic are bits and may combine. A size of zero or less falls back to 12, and a
    // missing font name becomes an empty one.
    c->getEditor().setFont(juce::Font(juce::String::fromUTF8(name ? name->s_name : ""), size > 0 ? size : 12.0f, style));
}

juce::Colour colour(const double *v)
{
    auto byte = [](double d) { return static_cast<juce::uint8>(juce::roundToInt(juce::jlimit(0.0, 1.0, d) * 255)); };
    return juce::Colour(byte(v[0]), byte(v[1]), byte(v[2]), byte(v[3]));
}

void apply_colours(t_codebox *x)
{
    CodeBoxComponent *c = codebox_first(x);
    if (!c)
        return;
    JedCodeEditorComponent &e = c->getEditor();
    // updateColors comes first so that the box's own text and background colours, set next,
    // replace whatever it chose for those two ids.
    e.updateColors();
    e.setColour(juce::CodeEditorComponent::defaultTextColourId, colour(x->textcolor));
    e.setColour(juce::CodeEditorComponent::lineNumberBackgroundId, colour(x->bgcolor));
    c->repaint();
}

// Replays the errors kept in x->annotations, so a view opened after codebox_seterror shows them as
// well. A null list counts as empty.
void add_annotations(t_codebox *x, CodeBoxComponent *c)
{
    const long n = x->annotations ? linklist_getsize(x->annotations) : 0;
    for (long i = 0; i < n; ++i)
        annotation_component_add_annotation_to_editor(
            &c->getTextEditor().getAnnotationComponent(),
            static_cast<t_dictionary *>(linklist_getindex(x->annotations, i)));
}

void codebox_newpatcherview(t_codebox *x, t_object *view)
{
    // A view that already has a component is ignored; a second one would replace the first in the
    // table and lose its edits.
    if (!view || codebox_component(x, view))
        return;
    // Attaching to the view lets its attribute changes reach codebox_viewnotice.
    // codebox_freepatcherview undoes it with the matching detach.
    object_attach_byptr_register(x, view, _sym_nobox);
    auto *c = new CodeBoxComponent(&x->box.b_ob, x->drawicon != 0);
    // Must be stored before apply_font, which finds its component through the table and would do
    // nothing for a box's only view.
    hashtab_store(x->views, reinterpret_cast<t_symbol *>(view), c);
    c->setVisible(true);
    // margin and insideBar are plain fields that move nothing by themselves. The constructor laid
    // the editor out with their defaults, so resized() has to run again once both are set.
    c->margin = x->margin;
    c->getEditor().setLineNumberGutterWidth(x->linenumberwidth);
    c->insideBar = x->insidebar != 0;
    c->resized();
    c->getEditor().setReadOnly(read_only_in(x, view));
    c->getEditor().setLineNumbersShown(x->linenumbers != 0);
    object_method(view, _sym_setcontainedcomponent, x, static_cast<juce::Component *>(c));
    apply_font(x);
    load_code(x, c);
    add_annotations(x, c);
}

// The going view's edits are read before it goes, so closing the last
// view keeps them.
void codebox_freepatcherview(t_codebox *x, t_object *view)
{
    CodeBoxComponent *c = codebox_component(x, view);
    if (!c)
        return;
    take_code_from(x, c);
    // From here on the lookups no longer report this component, so later messages cannot reach a
    // view that is going away.
    hashtab_chuckkey(x->views, reinterpret_cast<t_symbol *>(view));
    object_detach_byptr(x, view);
}

// An unknown view answers 0, the same as an editor with nothing selected.
void codebox_cancopy_forview(t_codebox *x, t_object *view, long *result)
{
    CodeBoxComponent *c = codebox_component(x, view);
    if (result)
        *result = c && !c->getEditor().getHighlightedRegion().isEmpty();
}

void codebox_copy_forview(t_codebox *x, t_object *view)
{
    if (CodeBoxComponent *c = codebox_component(x, view))
        c->getEditor().copyToClipboard();
}

void codebox_selectall_forview(t_codebox *x, t_object *view)
{
    if (CodeBoxComponent *c = codebox_component(x, view))
        c->getEditor().selectAll();
}

t_zov_err codebox_paste(t_codebox *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    JedCodeEditorComponent *target = nullptr;
    // The optional argument names the editor to paste into. Its pointer must have been converted
    // to juce::Component before it went into the atom, because reinterpret_cast adjusts nothing. A
    // component of another type makes the dynamic_cast null, and the first view's editor is used
    // instead.
    if (ac > 0 && av && atom_gettype(av) == ATOM_OBJECT)
        target = dynamic_cast<JedCodeEditorComponent *>(reinterpret_cast<juce::Component *>(atom_getobj(av)));
    if (!target)
        if (CodeBoxComponent *c = codebox_first(x))
            target = &c->getEditor();
    if (target)
        target->handlePaste();
    return 0;
}

void codebox_updatecode(t_codebox *x)
{
    codebox_takecode(x);
}

void codebox_setcode(t_codebox *x, t_object *string)
{
    // A null string object, or one whose getptr returns null, sets empty code. The text is stored
    // before the loop because load_code reads x->code; every open editor then has its content
    // replaced.
    const char *text = string ? static_cast<const char *>(object_method(string, S("getptr"))) : nullptr;
    set_code(x, juce::String::fromUTF8(text ? text : ""));
    for (const auto &v : codebox_views(x))
        load_code(x, v.component);
}

// Defines a command that acts on the first view's editor and does nothing without one. The second
// argument is pasted in where the editor is called e, so each use must spell it that way.
#define CODEBOX_COMMAND(name, call)                                                                            \
    void name(t_codebox *x)                                                                                    \
    {                                                                                                          \
        if (CodeBoxComponent *c = codebox_first(x)) {                                                          \
            JedCodeEditorComponent &e = c->getEditor();                                                        \
            call;                                                                                              \
        }                                                                                                      \
    }

// bclear removes the selection through deleteForwards; codebox_menuitem_enable offers it only
// while something is selected.
CODEBOX_COMMAND(codebox_bcut, e.cutToClipboard())
CODEBOX_COMMAND(codebox_bcopy, e.copyToClipboard())
CODEBOX_COMMAND(codebox_bpaste, e.handlePaste())
CODEBOX_COMMAND(codebox_selectall, e.selectAll())
CODEBOX_COMMAND(codebox_bclear, e.deleteForwards(false))
CODEBOX_COMMAND(codebox_bundo, e.undo())
CODEBOX_COMMAND(codebox_bredo, e.redo())

long codebox_menuitem_enable(t_codebox *x, t_symbol *command)
{
    // Answers for the same editor the commands act on, so an enabled item has something to work
    // with. With no view, or for a command not listed below, the item is disabled.
    CodeBoxComponent *c = codebox_first(x);
    if (!c || !command)
        return 0;
    JedCodeEditorComponent &e = c->getEditor();
    juce::CodeDocument &doc = c->getTextEditor().getDocument();
    const std::string name = command->s_name;
    if (name == "bundo")
        return doc.getUndoManager().canUndo();
    if (name == "bredo")
        return doc.getUndoManager().canRedo();
    if (name == "bpaste")
        return juce::SystemClipboard::getTextFromClipboard().isNotEmpty();
    if (name == "bcopy" || name == "bcut" || name == "bclear")
        return !e.getHighlightedRegion().isEmpty();
    if (name == "selectall")
        return doc.getNumCharacters() > 0;
    return 0;
}

t_zov_err codebox_seterror(t_codebox *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    if (ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT)
        return 0;
    // The box keeps its own clone, so the caller's dictionary is not tied to the list. That one
    // clone goes into the list and to every open view; with no view open it waits there for
    // add_annotations.
    t_dictionary *copy = dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av)));
    if (!copy)
        return 0;
    linklist_append(x->annotations, copy);
    for (const auto &v : codebox_views(x))
        annotation_component_add_annotation_to_editor(&v.component->getTextEditor().getAnnotationComponent(), copy);
    return 0;
}

t_zov_err codebox_clearerrors(t_codebox *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    // The views drop their annotations before the list is emptied, because both were given the
    // same dictionaries.
    for (const auto &v : codebox_views(x))
        v.component->getTextEditor().getAnnotationComponent().clearAnnotations();
    linklist_clear(x->annotations);
    if (rv)
        atom_setlong(rv, 0);
    return 0;
}

// The selection runs from the start to the larger of start and end.
t_zov_err codebox_highlight_range(t_codebox *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    CodeBoxComponent *c = codebox_first(x);
    // Exactly four atoms are needed: start line, start column, end line, end column, all counted
    // from zero.
    if (ac != 4 || !av || !c)
        return 0;
    juce::CodeDocument &doc = c->getTextEditor().getDocument();
    auto offset = [&](long line, long column) {
        return juce::CodeDocument::Position(doc, static_cast<int>(line), static_cast<int>(column)).getPosition();
    };
    const int start = offset(atom_getlong(av), atom_getlong(av + 1));
    const int end = offset(atom_getlong(av + 2), atom_getlong(av + 3));
    c->getEditor().setHighlightedRegion(juce::Range<int>(start, std::max(start, end)));
    return 0;
}

void codebox_repaint(t_codebox *x)
{
    for (const auto &v : codebox_views(x))
        v.component->repaint();
}

void codebox_clear_highlights(t_codebox *x)
{
    // A default range is empty, which leaves nothing selected.
    for (const auto &v : codebox_views(x))
        v.component->getEditor().setHighlightedRegion(juce::Range<int>());
}

long codebox_wantsunlockedinteraction(t_codebox *x, t_object *view, t_pt pt, long)
{
    t_rect r{};
    if (jbox_get_rect_for_view(&x->box.b_ob, view, &r) != 0)
        return 0;
    // Matches the area resized() gives the editor below the caption bar. For a box at 100, 50
    // sized 200 by 100 with margin 4, y runs from 66 up to but not including 134, and x lies
    // strictly between 104 and 296. The two strips and the side margins stay with the box.
    return pt.y >= r.y + 16 && pt.y < r.y + r.height - 16 && pt.x > r.x + x->margin &&
           pt.x < r.x + r.width - x->margin;
}

// The box view passes the wheel of an unlocked view here; the guard keeps
// the editor's own forwarding from coming back.
void codebox_mousewheeldirect(t_codebox *x, const juce::MouseEvent *e, const juce::MouseWheelDetails *details)
{
    if (x->wheelGuard || !e || !details)
        return;
    for (const auto &v : codebox_views(x)) {
        // Picks the view whose component sits inside the component that got the event. An event
        // without a component goes to the first entry. At most one editor scrolls, as the loop
        // returns after it.
        if (e->eventComponent && !e->eventComponent->isParentOf(v.component))
            continue;
        x->wheelGuard = 1;
        JedCodeEditorComponent &editor = v.component->getEditor();
        // The position is converted to the editor's coordinates, since the event arrives relative
        // to another component.
        editor.mouseWheelMove(e->getEventRelativeTo(&editor), *details);
        x->wheelGuard = 0;
        return;
    }
}

long codebox_continuousfocus(t_codebox *)
{
    return 1;
}

void codebox_focuslost(t_codebox *x, void *)
{
    // Leaving the editor compiles only when there is a wrapped object and the dirty flag is set,
    // so merely clicking in and out does not recompile.
    if (x->wrapped && x->dirty)
        object_method(x, S("compile"));
}

}

// Copies the first view's text into x->code, which typing alone does not update in this code. Call
// it before reading x->code while a view may be open; with none open, the stored text stands.
void codebox_takecode(t_codebox *x)
{
    take_code_from(x, codebox_first(x));
}

// Binds the handlers to their message names. fn_cast hides the real signatures from the compiler,
// so a change to a handler's parameters must be matched here by hand. Those marked
// ATOM_VARARGS_RESULT share the form symbol, count, atoms, result, and the ones here set the
// result to 0 when it is given.
void codebox_addviewmethods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(codebox_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_cancopy_forview), "cancopy_forview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_copy_forview), "copy_forview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_selectall_forview), "selectall_forview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_paste), "paste", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(codebox_updatecode), "updatecode", 0);
    class_addmethod(c, fn_cast<method>(codebox_setcode), "setcode", ATOM_OBJECT, 0);
    class_addmethod(c, fn_cast<method>(codebox_bcut), "bcut", 0);
    class_addmethod(c, fn_cast<method>(codebox_bcopy), "bcopy", 0);
    class_addmethod(c, fn_cast<method>(codebox_bpaste), "bpaste", 0);
    class_addmethod(c, fn_cast<method>(codebox_selectall), "selectall", 0);
    class_addmethod(c, fn_cast<method>(codebox_bclear), "bclear", 0);
    class_addmethod(c, fn_cast<method>(codebox_bundo), "bundo", 0);
    class_addmethod(c, fn_cast<method>(codebox_bredo), "bredo", 0);
    class_addmethod(c, fn_cast<method>(codebox_menuitem_enable), "menuitem_enable", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_seterror), "seterror", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(codebox_clearerrors), "clearerrors", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(codebox_highlight_range), "highlight_range", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(codebox_repaint), "repaint", 0);
    class_addmethod(c, fn_cast<method>(codebox_clear_highlights), "clear_highlights", 0);
    class_addmethod(c, fn_cast<method>(codebox_wantsunlockedinteraction), "wantsunlockedinteraction",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_continuousfocus), "unlockedinteraction_continuousfocus",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_focuslost), "focuslost", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_mousewheeldirect), "mousewheeldirect", ATOM_PRIVATE, 0);
}

// Notices from the views and the box's own attributes.
void codebox_viewnotice(t_codebox *x, t_symbol *msg, void *sender, void *data)
{
    // Only attribute changes matter here, and data is then the attribute object, which is asked
    // for its name. For "locked" and "rect" the sender is used as a patcher view; a sender with no
    // component in the table changes nothing.
    if (msg != _sym_attr_modified || !data)
        return;
    t_symbol *attr = static_cast<t_symbol *>(object_method(data, _sym_getname));
    auto *view = static_cast<t_object *>(sender);
    if (attr == S("locked")) {
        if (CodeBoxComponent *c = codebox_component(x, view))
            c->getEditor().setReadOnly(patcherview_get_locked(view) && !x->editlocked && !x->drawermode);
    } else if (attr == S("rect")) {
        if (x->drawermode && codebox_component(x, view)) {
            t_rect r{};
            patcherview_get_rect(view, &r);
            // In drawer mode the box fills its view. Only the size is kept: a view at 300, 200
            // sized 400 by 300 gives the box 0, 0, 400, 300.
            r.x = r.y = 0;
            jbox_set_rect_for_view(&x->box.b_ob, view, &r);
        }
    } else if (attr == S("textcolor")) {
        apply_colours(x);
    } else if (attr == S("fontname") || attr == S("fontsize") || attr == S("fontface")) {
        apply_font(x);
    }
}

// Pushes one changed setting from the box into every open editor. The new value must already be in
// x, because only the attribute's name is passed. Names not handled below have no effect.
void codebox_viewsfollow(t_codebox *x, t_symbol *attr)
{
    for (const auto &v : codebox_views(x)) {
        CodeBoxComponent *c = v.component;
        if (attr == S("margin")) {
            c->margin = x->margin;
            c->resized();
        } else if (attr == S("linenumberwidth")) {
            c->getEditor().setLineNumberGutterWidth(x->linenumberwidth);
            // Numbers that are showing are switched off and on so the gutter is built again with
            // the new width. Hidden ones stay hidden and use the width when next shown.
            if (x->linenumbers) {
                c->getEditor().setLineNumbersShown(false);
                c->getEditor().setLineNumbersShown(true);
            }
            c->resized();
        } else if (attr == S("insidebar")) {
            c->insideBar = x->insidebar != 0;
            c->resized();
        } else if (attr == S("linenumbers")) {
            c->getEditor().setLineNumbersShown(x->linenumbers != 0);
        }
    }
}

// Gives callers outside the unnamed namespace a way to apply the box's current colours again.
void codebox_refreshcolours(t_codebox *x)
{
    apply_colours(x);
}

}
