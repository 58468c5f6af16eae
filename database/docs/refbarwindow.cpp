#include "database/docs/refbarwindow.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>

namespace {

struct t_refbarwindow {
    t_object ob;
    t_object *patcher; // owned
    t_object *view;    // attached
    t_object *box;
};

t_class *s_class = nullptr;

constexpr double k_width = 250, k_height = 600;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_symbol *namespace_of(t_object *host)
{
    t_object *p = host ? object_attr_getobj(host, S("patcher")) : nullptr;
    t_symbol *ns = p ? object_attr_getsym(p, S("classnamespace")) : nullptr;
    return ns && *ns->s_name ? ns : S("box");
}

void make_patcher(t_refbarwindow *x, t_symbol *name, t_symbol *name_space)
{
    // No toolbars: it is shown inside another window's drawer.
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title reference @presentation 0 @noedit 1 "
                                         "@toolbarid \"\"",
                                         0.0, 0.0, k_width, k_height);
    t_atom a;
    atom_setobj(&a, d);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    object_free(d);
    if (!x->patcher)
        return;
    jcolor_linkcolor(x->patcher, S("inspector_background"), S("locked_bgcolor"));
    jpatcher_set_locked(x->patcher, 1);
    object_attr_setlong(x->patcher, S("enablehscroll"), 0);
    object_attr_setlong(x->patcher, S("enablevscroll"), 0);
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
    // By dictionary: class names may hold spaces.
    t_dictionary *box = dictionary_new();
    dictionary_appendsym(box, S("zovclass"), S("refbar"));
    dictionary_appendsym(box, S("objectname"), name ? name : S(""));
    dictionary_appendsym(box, S("classnamespace"), name_space);
    t_atom rect[4];
    atom_setfloat(rect, 0);
    atom_setfloat(rect + 1, 0);
    atom_setfloat(rect + 2, k_width);
    atom_setfloat(rect + 3, k_height);
    dictionary_appendatoms(box, _sym_patching_rect, 4, rect);
    x->box = newobject_fromdictionary(x->patcher, box);
    object_free(box);
}

void *refbarwindow_new(t_symbol *name, t_symbol *, t_object *, t_object *host)
{
    auto *x = static_cast<t_refbarwindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = x->view = x->box = nullptr;
    make_patcher(x, name, namespace_of(host));
    return x;
}

void forget_view(t_refbarwindow *x)
{
    if (t_object *v = x->view) {
        x->view = nullptr;
        object_detach_byptr(x, v);
        object_free(v);
    }
}

void refbarwindow_free(t_refbarwindow *x)
{
    forget_view(x);
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}


t_object *refbarwindow_makepatcherview(t_refbarwindow *x, long flag)
{
    forget_view(x);
    if (!x->patcher)
        return nullptr;
    t_object *v = patcherview_new_of(x->patcher, flag != 0);
    if (!v)
        return nullptr;
    x->view = v;
    object_attach_byptr_register(x, v, _sym_nobox);
    object_attr_setobj(v, S("owner"), &x->ob);
    return v;
}

void refbarwindow_close(t_refbarwindow *x)
{
    object_free(x);
}

void refbarwindow_notify(t_refbarwindow *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != _sym_free || !sender)
        return;
    // Closed by whoever showed it: not freed again here.
    if (sender == x->view)
        x->view = nullptr;
    // Its last view closed, the patcher goes, and the window with it.
    if (sender == x->patcher) {
        x->patcher = x->box = x->view = nullptr;
        object_free(x);
    }
}

}

extern "C" {

void refbarwindow_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("refbarwindow", fn_cast<method>(refbarwindow_new), fn_cast<method>(refbarwindow_free),
                           sizeof(t_refbarwindow), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_makepatcherview), "makepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_close), "close", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

}
