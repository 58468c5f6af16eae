// unpack: a list split into its elements, one per outlet, right to left.
#include "objects/control/common/control_common.h"
#include "objects/control/common/entry_array.h"
#include "objects/control/routing/list_objects.h"

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

namespace {

struct unpack_entry {
    t_atom value;
    short kind; // 1 int, 2 float, 3 symbol, else the atom type of the argument
    void *out;
};

struct t_unpack {
    t_object ob;
    t_atom_long count;
    unpack_entry *entries;
};

t_class *s_unpack_class;

}

void *unpack_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_unpack *>(object_alloc(s_unpack_class));
    if (!x)
        return nullptr;
    const long n = ac > 0 ? ac : 2;
    x->entries = static_cast<unpack_entry *>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(unpack_entry) * n)));
    if (!x->entries) {
        object_free(x);
        return nullptr;
    }
    x->count = n;
    static t_symbol *const i_sym = gensym("i");
    static t_symbol *const f_sym = gensym("f");
    // Outlets are made from the last argument on, so the first is leftmost.
    for (long k = n - 1; k >= 0; --k) {
        unpack_entry &e = x->entries[k];
        const t_atom *a = ac > 0 ? &av[k] : nullptr;
        const char *type = nullptr;
        if (!a || a->a_type == ATOM_LONG || (a->a_type == ATOM_SYMBOL && a->a_w.w_sym == i_sym)) {
            atom_setlong(&e.value, a && a->a_type == ATOM_LONG ? a->a_w.w_long : 0);
            e.kind = ATOM_LONG;
            type = "int";
        } else if (a->a_type == ATOM_FLOAT || (a->a_type == ATOM_SYMBOL && a->a_w.w_sym == f_sym)) {
            atom_setfloat(&e.value, a->a_type == ATOM_FLOAT ? a->a_w.w_float : 0.);
            e.kind = ATOM_FLOAT;
            type = "float";
        } else {
            e.value = *a;
            e.kind = a->a_type;
        }
        e.out = outlet_new(x, type);
    }
    return x;
}

namespace {

void send_value(const unpack_entry &e)
{
    const t_atom &v = e.value;
    switch (e.kind) {
    case ATOM_LONG:
        outlet_int(e.out, atom_toint(&v));
        break;
    case ATOM_FLOAT:
        outlet_float(e.out, atom_tofloat(&v));
        break;
    case ATOM_SYMBOL:
        if (v.a_type == ATOM_LONG)
            outlet_int(e.out, v.a_w.w_long);
        else if (v.a_type == ATOM_FLOAT)
            outlet_float(e.out, v.a_w.w_float);
        else if (v.a_type == ATOM_SYMBOL)
            outlet_anything(e.out, v.a_w.w_sym, 0, nullptr);
        break;
    default:
        break;
    }
}

void element(t_unpack *x, long k, const t_atom &v)
{
    x->entries[k].value = v;
    send_value(x->entries[k]);
}

void unpack_list(t_unpack *x, t_symbol *, long ac, t_atom *av)
{
    const long n = ac < x->count ? ac : static_cast<long>(x->count);
    for (long k = n - 1; k >= 0; --k)
        element(x, k, av[k]);
}

void unpack_int(t_unpack *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    element(x, 0, a);
}

void unpack_float(t_unpack *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    element(x, 0, a);
}

void unpack_anything(t_unpack *x, t_symbol *s, long ac, t_atom *av)
{
    const long room = static_cast<long>(x->count) - 1;
    const long n = ac < room ? ac : room;
    for (long k = n; k >= 1; --k)
        element(x, k, av[k - 1]);
    t_atom a;
    atom_setsym(&a, s);
    element(x, 0, a);
}

void unpack_bang(t_unpack *x)
{
    for (t_atom_long k = x->count - 1; k >= 0; --k)
        send_value(x->entries[k]);
}

void unpack_assist(t_unpack *, void *, long which, long index, char *text)
{
    if (which == kAssistInlet)
        strncpy_zero(text, "List to be Unpacked", kAssistSize);
    else
        snprintf_zero(text, kAssistSize, "Element %ld of List", index + 1);
}

}

extern "C" {

void unpack_initclass(void)
{
    if (s_unpack_class)
        return;
    t_class *c = class_new("unpack", fn_cast<method>(unpack_new), fn_cast<method>(entry_array_free),
                           sizeof(t_unpack), nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(unpack_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(unpack_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(unpack_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(unpack_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(unpack_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(unpack_assist), "assist", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    s_unpack_class = c;
}

}
