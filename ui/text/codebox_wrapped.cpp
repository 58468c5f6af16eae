// The object a code box wraps: made with the box bound to "#B", handed the
// code when compiling, and re-read later when it says its text changed.
#include "ui/text/codebox_wrapped.h"
#include "ui/text/codebox_views.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/style_hooks.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/refpage.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textfile.h"
#include "zov/zstring.h"

#include <cstdio>

namespace zov_codebox {

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The wrapped object's help and reference-page name: the code box's class.
void write_wrapped_name(t_object *x, char *out, size_t size)
{
    t_object *box = nullptr;
    object_obex_lookup(x, S("codebox"), &box);
    if (out)
        std::snprintf(out, size, "%s", object_classname(box ? box : x)->s_name);
}

void wrapped_helpname(t_object *x, char *out)
{
    write_wrapped_name(x, out, 256);
}

void wrapped_refpagename(t_object *x, char *out)
{
    write_wrapped_name(x, out, REFPAGENAME_BUFSIZE);
}

// The text document the wrapped object keeps its text in ("textfile"
// attribute), when it has one.
t_object *document_of(t_object *wrapped)
{
    if (!object_attr_get(wrapped, _sym_textfile))
        return nullptr;
    t_object *document = object_attr_getobj(wrapped, _sym_textfile);
    return document && object_classname(document) == _sym_textfile ? document : nullptr;
}

void give_code(t_codebox *x, const char *text)
{
    t_string *s = string_new(text);
    object_method(x, S("setcode"), s);
    object_free(s);
}

// With updating set the text goes back to the box through "setcode", so
// subclasses see it, without feeding into the wrapped object again.
void reread(t_codebox *x)
{
    if (!x->wrapped)
        return;
    x->updating = 1;
    if (t_object *document = document_of(x->wrapped)) {
        if (const char *text = textfile_gettext(document))
            give_code(x, text);
    } else if (zgetfn(x->wrapped, S("gettext"))) {
        char *text = nullptr;
        long size = 0;
        object_method(x->wrapped, S("gettext"), &size, &text);
        if (text) {
            give_code(x, text);
            sysmem_freeptr(text);
        }
    }
    x->updating = 0;
    jbox_redraw(&x->box);
}

}

void codebox_makewrapped(t_codebox *x, t_symbol *cls, t_dictionary *d)
{
    t_symbol *bound = S("#B");
    void *before = bound->s_thing;
    bound->s_thing = x;
    auto *o = static_cast<t_object *>(object_new_typed(_sym_box, cls, 0, nullptr));
    bound->s_thing = before;
    if (!o)
        return;
    x->wrapped = o;
    x->box.b_firstin = o;
    object_obex_store(o, bound, &x->box.b_ob);
    object_obex_store(o, S("codebox"), &x->box.b_ob);
    object_addmethod(o, fn_cast<method>(wrapped_helpname), "helpname", ATOM_PRIVATE, 0);
    object_addmethod(o, fn_cast<method>(wrapped_refpagename), "refpagename", ATOM_PRIVATE, 0);
    t_object *saved = nullptr;
    if (d && dictionary_getdictionary(d, S("saved_object_attributes"), &saved) == 0 && saved)
        attr_dictionary_process(o, reinterpret_cast<t_dictionary *>(saved));
    x->textUpdateQueue = qelem_new(x, fn_cast<method>(reread));
    object_attach_byptr_register(x, o, _sym_box);
    object_method(x, S("compile"));
}

void codebox_freewrapped(t_codebox *x)
{
    if (x->textUpdateQueue)
        qelem_free(static_cast<t_qelem *>(x->textUpdateQueue));
    x->textUpdateQueue = nullptr;
    if (x->wrapped) {
        object_detach_byptr(x, x->wrapped);
        object_free(x->wrapped);
        // The box showed the wrapped object's inlets and outlets, which went with it.
        x->box.b_ob.o_inlet = nullptr;
        x->box.b_ob.o_outlet = nullptr;
        x->box.b_firstin = &x->box.b_ob;
    }
    x->wrapped = nullptr;
}

bool codebox_wrappednotice(t_codebox *x, t_symbol *msg, void *sender)
{
    if (!x->wrapped || sender != x->wrapped)
        return false;
    if (msg == S("text_modified") && !x->updating && x->textUpdateQueue)
        qelem_set(static_cast<t_qelem *>(x->textUpdateQueue));
    return true;
}

void codebox_handcode(t_codebox *x)
{
    if (!x->wrapped || !x->code)
        return;
    x->updating = 1;
    if (t_object *document = document_of(x->wrapped))
        textfile_settext(document, x->code);
    else if (zgetfn(x->wrapped, S("settext")))
        object_method(x->wrapped, S("settext"), x->code);
    x->updating = 0;
}

void codebox_savewrapped(t_codebox *x, t_dictionary *d)
{
    if (!x->wrapped)
        return;
    if (zgetfn(x->wrapped, S("appendtodictionary"))) {
        object_method(x->wrapped, S("appendtodictionary"), d);
        dictionary_deleteentry(d, S("textfile"));
    }
    object_appendobjectattributes(x->wrapped, d, _sym_save, 0, S("saved_object_attributes"));
}

}
