// "abs": the absolute value, in int or float mode.
#include "objects/control/common/assist_text.h"
#include "objects/control/expr/expr.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/outlet.h"

#include <cmath>

namespace {

struct t_absval {
    t_object ob;
    char mode; // 1 int, 2 float
    void *outlet;
};

t_class *s_class = nullptr;

t_atom_long magnitude(t_atom_long n)
{
    return n < 0 ? static_cast<t_atom_long>(0 - static_cast<t_atom_ulong>(n)) : n;
}

void absval_int(t_absval *x, t_atom_long n)
{
    if (x->mode == 2)
        outlet_float(x->outlet, static_cast<double>(static_cast<float>(std::fabs(static_cast<double>(n)))));
    else
        outlet_int(x->outlet, magnitude(n));
}

void absval_float(t_absval *x, double f)
{
    if (x->mode == 2)
        outlet_float(x->outlet, std::fabs(f));
    else
        outlet_int(x->outlet, magnitude(ex_toint(f)));
}

void absval_assist(t_absval *, void *, long kind, long index, char *dst)
{
    if (index != 0)
        return;
    control_assist::write(dst, kind == control_assist::kOutlet ? " Absolute Value of Input" : " Input for Absolute Value");
}

void *absval_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_absval *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->mode = ac > 0 && av && av[0].a_type == ATOM_FLOAT ? 2 : 1;
    x->outlet = outlet_new(x, x->mode == 2 ? "float" : "int");
    return x;
}

}

extern "C" void absval_initclass(void)
{
    using small_object::as_method;
    t_class *c = class_new("abs", as_method(absval_new), nullptr, sizeof(t_absval), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, as_method(absval_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(absval_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(absval_assist), "assist", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
}
