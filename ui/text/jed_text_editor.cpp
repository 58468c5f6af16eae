// The back end without a window, while the toolkit is not running: it keeps
// the text a jed sets and accepts every other message of the back ends.
#include "ui/text/jed_back_ends.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// The record comes from object_alloc, which runs no C++ constructors, so the strings are held by
// pointer, made in jte_new and deleted in jte_free.
struct t_jed_text_editor {
    t_object ob;
    // Not owned. When null, changes of the dirty flag and the closing message are dropped.
    t_object *jed;
    std::string *text;
    std::string *newline;
    t_object *wind; // always null: no window
    long selectedline;
};

t_class *s_jed_text_editor_class = nullptr;

void *jte_new(t_object *jed, t_object *)
{
    auto *x = static_cast<t_jed_text_editor *>(object_alloc(s_jed_text_editor_class));
    if (!x)
        return nullptr;
    x->jed = jed;
    x->text = new std::string;
    x->newline = new std::string("\n");
    return x;
}

void jte_free(t_jed_text_editor *x)
{
    delete x->text;
    delete x->newline;
}

// The flag is set through the jed's "dirty" attribute, so it is kept in the jed and no second copy
// here can disagree with it.
void set_dirty(t_jed_text_editor *x, long dirty)
{
    if (x->jed)
        object_attr_setlong(x->jed, gensym("dirty"), dirty);
}

// Replaces the whole text and counts the result as saved, unlike jte_inserttext, which marks the
// jed dirty. Null is taken as empty text.
void jte_settext(t_jed_text_editor *x, const char *text)
{
    x->text->assign(text ? text : "");
    set_dirty(x, 0);
}

// Hands out a fresh copy that belongs to the caller, so later edits do not show in it. On -1, *out
// is left as it was.
long jte_gettext(t_jed_text_editor *x, char **out)
{
    if (!out)
        return -1;
    // The extra cleared byte ends the string: "abc" gets 4 bytes, of which the copy below fills 3.
    auto *p = static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(x->text->size() + 1)));
    if (!p)
        return -1;
    std::memcpy(p, x->text->data(), x->text->size());
    *out = p;
    return 0;
}

// Where the caret of a window that was never shown would be after typing: the end.
void jte_inserttext(t_jed_text_editor *x, const char *text)
{
    if (!text || !*text)
        return;
    x->text->append(text);
    set_dirty(x, 1);
}

// Fetches the clipboard into a temporary handle and appends it through jte_inserttext, which also
// marks the jed dirty. An empty clipboard or a failed read changes nothing.
void jte_paste(t_jed_text_editor *x)
{
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    if (h && systemclip_gettext(&length, h) == 0 && length > 0)
        jte_inserttext(x, *h);
    sysmem_freehandle(h);
}

void jte_setsavepoint(t_jed_text_editor *x)
{
    set_dirty(x, 0);
}

void jte_selectline(t_jed_text_editor *x, long line)
{
    x->selectedline = line;
}

long jte_getselectedline(t_jed_text_editor *x)
{
    return x->selectedline;
}

// Turns both "\r\n" and a lone "\r" into "\n": "a\r\nb\rc" becomes "a\nb\nc". The dirty flag is
// not touched.
void jte_normalize(t_jed_text_editor *x)
{
    std::string out;
    out.reserve(x->text->size());
    const std::string &s = *x->text;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            // The "\r" of a pair is dropped because the next pass copies its "\n"; writing one
            // here as well would double the line break.
            if (i + 1 < s.size() && s[i + 1] == '\n')
                continue;
            out += '\n';
        } else {
            out += s[i];
        }
    }
    x->text->swap(out);
}

void jte_setnewlinechars(t_jed_text_editor *x, const char *chars)
{
    x->newline->assign(chars ? chars : "\n");
}

// No window asks before closing: the jed closes at once.
void jte_wclose(t_jed_text_editor *x)
{
    if (x->jed)
        object_method(x->jed, gensym("close"));
}

// Reads no arguments, so whatever a sender passes to be filled in, as with "getrect", keeps its
// old value.
long jte_accept(t_jed_text_editor *)
{
    return 0;
}

}

extern "C" {

void jed_text_editor_initclass(void)
{
    if (s_jed_text_editor_class)
        return;
    t_class *c = class_new("jed_text_editor", fn_cast<method>(jte_new), fn_cast<method>(jte_free),
                           sizeof(t_jed_text_editor), nullptr, ATOM_PRIVATE, 0);
    const struct {
        method m;
        const char *name;
    } kept[] = {
        {fn_cast<method>(jte_settext), "settext"},
        {fn_cast<method>(jte_gettext), "gettext"},
        {fn_cast<method>(jte_inserttext), "inserttext"},
        {fn_cast<method>(jte_paste), "paste"},
        {fn_cast<method>(jte_setsavepoint), "setsavepoint"},
        {fn_cast<method>(jte_selectline), "selectline"},
        {fn_cast<method>(jte_getselectedline), "getselectedline"},
        {fn_cast<method>(jte_normalize), "normalize"},
        {fn_cast<method>(jte_setnewlinechars), "setnewlinechars"},
        {fn_cast<method>(jte_wclose), "wclose"},
    };
    for (const auto &m : kept)
        class_addmethod(c, m.m, m.name, ATOM_PRIVATE, 0);
    // Editing messages such as "cut", "clear" and "undo" are among these, so they leave the kept
    // text as it is.
    for (const char *name : {"getrect", "setrect", "vis", "invis", "clearerrors", "addannotation", "reconstructeditor",
                             "updatecolors", "errorstatuschanged", "windsave", "windsaveas", "updatetitle", "setfont",
                             "scroll", "find", "findnext", "findprev", "finddone", "cut", "clear", "copy",
                             "selectall", "undo", "redo", "undo_enable", "redo_enable", "copy_enable",
                             "paste_enable", "selectall_enable", "getcomponent"})
        class_addmethod(c, fn_cast<method>(jte_accept), name, ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("wind", gensym("object"), ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     offsetof(t_jed_text_editor, wind)));
    class_register(gensym("nobox"), c);
    s_jed_text_editor_class = c;
}

// The class must exist before jte_new allocates from it. The owner is not used, and the result is
// null if the allocation fails.
t_object *jed_text_editor_new(t_object *jed, t_object *owner)
{
    jed_text_editor_initclass();
    return static_cast<t_object *>(jte_new(jed, owner));
}

}
