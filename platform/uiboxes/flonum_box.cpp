// A number box of the least kind ("flonum"): it keeps the number it is sent
// to its one inlet and tells its clients "modified"; it draws nothing yet.
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

struct t_flonum {
    t_jbox box;
    double value;
};

t_class *s_class = nullptr;

void *flonum_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_flonum *>(zov_uiboxes::box_alloc(s_class, JBOX_DRAWFIRSTIN, argc, argv));
    if (!x)
        return nullptr;
    x->value = 0;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void flonum_free(t_flonum *x)
{
    jbox_free(&x->box);
}

void flonum_float(t_flonum *x, double f)
{
    x->value = f;
    object_notify(x, gensym("modified"), nullptr);
}

void flonum_int(t_flonum *x, t_atom_long n)
{
    flonum_float(x, static_cast<double>(n));
}

t_zov_err flonum_getvalueof(t_flonum *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    *ac = 1;
    return ERR_NONE;
}

}

namespace zov_uiboxes {

void flonum_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("flonum", fn_cast<method>(flonum_new), fn_cast<method>(flonum_free), sizeof(t_flonum),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(flonum_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(flonum_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(flonum_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}

}
