// "int" ("i"): one stored integer.
#include "objects/control/common/assist_text.h"
#include "objects/control/expr/expr.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

struct t_integer {
    t_object ob;
    t_atom_long value;
    void *outlet;
};

t_class *s_class = nullptr;

// Sends the stored value without changing it; the int and float methods end here too.
void integer_bang(t_integer *x)
{
    outlet_int(x->outlet, x->value);
}

void integer_int(t_integer *x, t_atom_long n)
{
    // Stored before it is sent, so a receiver that bangs the object back gets the new number.
    x->value = n;
    integer_bang(x);
}

void integer_float(t_integer *x, double f)
{
    // Converted first and then handled like an int, so the stored value is an integer whatever
    // arrives.
    integer_int(x, ex_toint(f));
}

void integer_in1(t_integer *x, t_atom_long n)
{
    // Silent: the number waits for the next bang. The same method answers "set", which gives the
    // left inlet the same effect.
    x->value = n;
}

void integer_send(t_integer *x, t_symbol *, long ac, t_atom *av)
{
    void *to = small_object::send_target(x, ac, av);
    if (!to)
        return;
    // An integer after the target replaces the stored value first: with 4 stored, a target
    // followed by 9 stores and sends 9, while the target alone sends 4. A second argument of
    // another type is ignored.
    if (ac > 1 && av[1].a_type == ATOM_LONG)
        x->value = av[1].a_w.w_long;
    // Goes straight to the target; the object's own outlet stays silent.
    small_object::send_int(to, x->value);
}

void integer_assist(t_integer *, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, " Value");
    else
        control_assist::write(dst, index == 0 ? " bang Outputs Value, int Sets and Outputs Value"
                                              : " Set Value Without Output");
}

void *integer_new(t_atom_long v)
{
    auto *x = static_cast<t_integer *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // ATOM_DEFAULT_LONG supplies 0 when the box has no argument.
    x->value = v;
    // Integers at the right inlet arrive as "in1" and so reach integer_in1.
    inlet4(x, x, "int", "in1");
    x->outlet = outlet_new(x, "int");
    return x;
}

}

extern "C" void integer_initclass(void)
{
    using small_object::as_method;
    t_class *c = class_new("int", as_method(integer_new), nullptr, sizeof(t_integer), nullptr, ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, as_method(integer_bang), "bang", 0);
    class_addmethod(c, as_method(integer_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(integer_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(integer_in1), "in1", ATOM_LONG, 0);
    class_addmethod(c, as_method(integer_send), "send", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(integer_in1), "set", ATOM_LONG, 0);
    class_addmethod(c, as_method(integer_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
    // Gives the same class a second name, so objects made as "i" share s_class and the methods
    // above.
    class_alias(c, gensym("i"));
}
