#include "ui/jed/jed.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstring>

namespace {

struct t_jed {
    t_object ob;
    t_object *client;   // the document: told when the window closes
    char *text;         // sysmem block, null-terminated; null before any text
    char *newline;      // the line-break characters the client asked for
    t_symbol *title;
    t_symbol *filename;
    short path;
    char scratch;
    char visible;
    char dirty;
    t_object *wind;     // no window in this form: always null
    long selectedline;
};

t_class *s_jed_class = nullptr;

char *copy_text(const char *text)
{
    size_t n = std::strlen(text ? text : "") + 1;
    auto *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n)));
    if (p)
        std::memcpy(p, text ? text : "", n);
    return p;
}

void *jed_new(t_object *client)
{
    auto *x = static_cast<t_jed *>(object_alloc(s_jed_class));
    if (!x)
        return nullptr;
    x->client = client;
    x->title = gensym("Untitled");
    x->filename = gensym("");
    return x;
}

void jed_free(t_jed *x)
{
    sysmem_freeptr(x->text);
    sysmem_freeptr(x->newline);
}

void jed_setnewlinechars(t_jed *x, const char *chars)
{
    sysmem_freeptr(x->newline);
    x->newline = copy_text(chars);
}

// Text set from the document replaces the buffer: nothing is edited yet.
void jed_settext(t_jed *x, const char *text, t_symbol *)
{
    if (char *p = copy_text(text)) {
        sysmem_freeptr(x->text);
        x->text = p;
        x->dirty = 0;
    }
}

// Text inserted at the end, where the cursor of a fresh window stands: an
// edit, so the window becomes dirty.
void jed_inserttext(t_jed *x, const char *text, t_symbol *)
{
    const size_t had = x->text ? std::strlen(x->text) : 0;
    const size_t added = std::strlen(text ? text : "");
    auto *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(had + added + 1)));
    if (!p)
        return;
    if (had)
        std::memcpy(p, x->text, had);
    std::memcpy(p + had, text ? text : "", added + 1);
    sysmem_freeptr(x->text);
    x->text = p;
    x->dirty = 1;
}

// The clipboard text, inserted where the cursor stands.
void jed_paste(t_jed *x)
{
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    if (h && systemclip_gettext(&length, h) == 0 && length > 0)
        jed_inserttext(x, *h, nullptr);
    sysmem_freehandle(h);
}

void jed_filename(t_jed *x, const char *name, short path)
{
    x->filename = gensym(name ? name : "");
    x->path = path;
}

void jed_openwindow(t_jed *x)
{
    x->visible = 1;
}

// A new block the caller owns.
void jed_gettext(t_jed *x, char **out)
{
    if (out)
        *out = copy_text(x->text);
}

void jed_selectline(t_jed *x, long line)
{
    x->selectedline = line;
}

void jed_errorstatuschanged(t_jed *) {}

// The window closes: its client hears "edclose", then the editor goes.
void jed_wclose(t_jed *x)
{
    if (x->client)
        object_method(x->client, gensym("edclose"), nullptr, nullptr);
    object_free(x);
}

void add_char_attr(t_class *c, const char *name, long offset)
{
    class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, nullptr, offset));
}

}

extern "C" {

void jed_initclass(void)
{
    if (s_jed_class)
        return;
    t_class *c = class_new("jed", fn_cast<method>(jed_new), fn_cast<method>(jed_free), sizeof(t_jed), nullptr,
                           ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jed_setnewlinechars), "setnewlinechars", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jed_settext), "settext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jed_inserttext), "inserttext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jed_filename), "filename", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jed_openwindow), "openwindow", 0);
    class_addmethod(c, fn_cast<method>(jed_paste), "paste", 0);
    class_addmethod(c, fn_cast<method>(jed_gettext), "gettext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jed_selectline), "selectline", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jed_errorstatuschanged), "errorstatuschanged", 0);
    class_addmethod(c, fn_cast<method>(jed_wclose), "wclose", 0);
    class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_jed, title)));
    add_char_attr(c, "scratch", offsetof(t_jed, scratch));
    add_char_attr(c, "visible", offsetof(t_jed, visible));
    add_char_attr(c, "dirty", offsetof(t_jed, dirty));
    // Read-only (flags 514): no window can be given to this form.
    class_addattr(c, attr_offset_new("wind", gensym("object"), 514, nullptr, nullptr, offsetof(t_jed, wind)));
    class_register(gensym("nobox"), c);
    s_jed_class = c;
}

long jed_selectedline(t_object *editor)
{
    return editor ? reinterpret_cast<t_jed *>(editor)->selectedline : 0;
}

}
