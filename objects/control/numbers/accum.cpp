// "accum": a value that the middle inlet adds to and the right inlet
// multiplies; int mode rounds it half away from zero on output.
#include "objects/control/common/assist_text.h"
#include "objects/control/expr/expr.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "zov/atom.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"

namespace {

struct t_accum {
    t_object ob;
    void *outlet;
    void *add_inlet;
    void *multiply_inlet;
    double value;
    char floatmode;
};

t_class *s_class = nullptr;

void output(t_accum *x)
{
    if (x->floatmode)
        outlet_float(x->outlet, x->value);
    else
        outlet_int(x->outlet, ex_toint(x->value >= 0 ? x->value + 0.5 : x->value - 0.5));
}

void accum_bang(t_accum *x)
{
    output(x);
}

void accum_int(t_accum *x, t_atom_long n)
{
    x->value = static_cast<double>(n);
    output(x);
}

void accum_float(t_accum *x, double f)
{
    x->value = f;
    output(x);
}

void accum_set(t_accum *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    x->value = x->floatmode ? atom_getfloat(av) : static_cast<double>(atom_getlong(av));
}

void accum_in1(t_accum *x, t_atom_long n)
{
    x->value += static_cast<double>(n);
}

void accum_ft1(t_accum *x, double f)
{
    x->value += f;
}

void accum_in2(t_accum *x, double f)
{
    x->value *= f;
}

void accum_assist(t_accum *, void *, long kind, long index, char *dst)
{
    static const char *const inlets[] = {" int Sets and Outputs Value, bang Outputs Value",
                                         " Add Input to Current Value", " Multiplies Current Value by Input"};
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, " Accumulator Output");
    else if (index >= 0 && index < 3)
        control_assist::write(dst, "%s", inlets[index]);
}

void *accum_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_accum *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    const long type = ac > 0 && av ? static_cast<long>(av[0].a_type) : static_cast<long>(ATOM_NONE);
    x->floatmode = type == ATOM_FLOAT;
    x->value = type == ATOM_FLOAT || type == ATOM_LONG ? atom_getfloat(av) : 0.0;
    x->multiply_inlet = inlet4(x, x, "float", "in2");
    x->add_inlet = x->floatmode ? inlet4(x, x, "float", "ft1") : inlet4(x, x, "int", "in1");
    x->outlet = outlet_new(x, x->floatmode ? "float" : "int");
    return x;
}

}

extern "C" void accum_initclass(void)
{
    using small_object::as_method;
    t_class *c = class_new("accum", as_method(accum_new), nullptr, sizeof(t_accum), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, as_method(accum_bang), "bang", 0);
    class_addmethod(c, as_method(accum_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(accum_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(accum_in1), "in1", ATOM_LONG, 0);
    class_addmethod(c, as_method(accum_ft1), "ft1", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(accum_in2), "in2", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(accum_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(accum_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
}
