// The objects made only by legacy constructors of "#N": the float object
// ("f", "float") and swap/fswap. Their classes are built on the legacy
// class road the first time an instance is made.
#include "objects/control/common/internals.h"

#include "objects/control/common/assist_text.h"
#include "objects/control/common/control_common.h"
#include "objects/control/common/small_object_class.h"

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

using small_object::as_method;

/* float */

struct t_real {
    t_object ob;
    double value;
};

// Filled by box_obj_new through c_real when the first object is made, then shared by all of them.
messlist *s_real_class = nullptr;

void real_bang(t_real *x)
{
    outlet_float(outlet_nth(x, 0), x->value);
}

void real_int(t_real *x, t_atom_long n)
{
    x->value = static_cast<double>(n);
    real_bang(x);
}

void real_float(t_real *x, double f)
{
    x->value = f;
    real_bang(x);
}

// Serves the right inlet and the "set" message alike: the value changes and nothing is sent.
void real_in1(t_real *x, double f)
{
    x->value = f;
}

// send name [value]: an int value is stored as a single-precision float.
void real_send(t_real *x, t_symbol *, long ac, t_atom *av)
{
    void *to = small_object::send_target(x, ac, av);
    if (!to)
        return;
    // Single precision has 24 significant bits, so 16777217 is stored as 16777216 here, while the
    // same number through real_int keeps its exact value.
    if (ac > 1 && av[1].a_type == ATOM_LONG)
        x->value = static_cast<double>(static_cast<float>(av[1].a_w.w_long));
    else if (ac > 1 && av[1].a_type == ATOM_FLOAT)
        x->value = av[1].a_w.w_float;
    // With no number after the name, the value already stored is sent. The target always gets a
    // "float", the object's own outlet stays silent, and a new value stays stored.
    t_atom a;
    atom_setfloat(&a, x->value);
    typedmess(to, gensym("float"), 1, &a);
}

void real_assist(t_real *, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, " Value");
    else
        control_assist::write(dst, index == 0 ? " bang Outputs Value, int Sets and Outputs Value"
                                              : " Set Value Without Output");
}

/* swap and fswap */

union swap_value {
    // Nothing in the union says which member is current; the matching leftisfloat or rightisfloat
    // flag does. Reading the other member would take the bits of one type for the other.
    t_atom_long i;
    double f;
};

// The sides are named after the inlets, so left leaves by the right outlet and right by the left
// one. Both flags are set at creation and no message changes them, which keeps the union members
// consistent.
struct t_swap {
    t_object ob;
    swap_value left;
    swap_value right;
    void *right_outlet;
    short leftisfloat;
    short rightisfloat;
};

messlist *s_swap_class = nullptr;

// Right outlet first, then the left outlet.
void swap_output(t_swap *x)
{
    if (x->leftisfloat)
        outlet_float(x->right_outlet, x->left.f);
    else
        outlet_int(x->right_outlet, x->left.i);
    void *left_outlet = outlet_nth(x, 0);
    if (x->rightisfloat)
        outlet_float(left_outlet, x->right.f);
    else
        outlet_int(left_outlet, x->right.i);
}

// Converts to the type chosen at creation instead of switching it: fswap stores 3 as 3.0, swap
// keeps the integer.
void swap_int(t_swap *x, t_atom_long n)
{
    if (x->leftisfloat)
        x->left.f = static_cast<double>(n);
    else
        x->left.i = n;
    swap_output(x);
}

void swap_float(t_swap *x, double f)
{
    if (x->leftisfloat)
        x->left.f = f;
    else
        x->left.i = control_trunc(f);
    swap_output(x);
}

// Writes the integer member without looking at the flag. That holds because xswap_new makes an
// "in1" inlet only when the right side is an integer, and an "ft1" inlet otherwise. Neither
// handler causes output.
void swap_in1(t_swap *x, t_atom_long n)
{
    x->right.i = n;
}

void swap_ft1(t_swap *x, double f)
{
    x->right.f = f;
}

void swap_assist(t_swap *, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, index == 0 ? " Value From Right Inlet" : " Value From Left Inlet");
    else
        control_assist::write(dst, index == 0 ? " Sets Value for Right Outlet, Causes Output"
                                              : " Sets Value for Left Outlet");
}

}

extern "C" {

void c_real(void)
{
    // No free routine is given, since the object holds nothing that needs releasing by hand.
    c_new(gensym("float"), nullptr, sizeof(t_real), 0, 0);
    c_addmess(as_method(real_bang), gensym("bang"), 0);
    c_addmess(as_method(real_int), gensym("int"), ATOM_LONG, 0);
    c_addmess(as_method(real_float), gensym("float"), ATOM_FLOAT, 0);
    c_addmess(as_method(real_in1), gensym("in1"), ATOM_FLOAT, 0);
    c_addmess(as_method(real_send), gensym("send"), ATOM_VARARGS, 0);
    c_addmess(as_method(real_in1), gensym("set"), ATOM_FLOAT, 0);
    c_addmess(as_method(real_assist), gensym("assist"), ATOM_PRIVATE, 0);
    c_addmess(as_method(stdinletinfo), gensym("inletinfo"), ATOM_PRIVATE, 0);
}

void *real_new(double value)
{
    // Takes the class from s_real_class, and passes c_real to build it if this is the first
    // object.
    auto *x = static_cast<t_real *>(box_obj_new(&s_real_class, as_method(c_real)));
    if (!x)
        return nullptr;
    x->value = value;
    // A float arriving at the right inlet is renamed "in1", which sets the value without output.
    inlet4(x, x, "float", "in1");
    outlet_new(x, "float");
    return x;
}

void c_swap(void)
{
    c_new(gensym("swap"), nullptr, sizeof(t_swap), 0, 0);
    c_addmess(as_method(swap_output), gensym("bang"), 0);
    c_addmess(as_method(swap_int), gensym("int"), ATOM_LONG, 0);
    c_addmess(as_method(swap_float), gensym("float"), ATOM_FLOAT, 0);
    c_addmess(as_method(swap_in1), gensym("in1"), ATOM_LONG, 0);
    c_addmess(as_method(swap_ft1), gensym("ft1"), ATOM_FLOAT, 0);
    c_addmess(as_method(swap_assist), gensym("assist"), ATOM_PRIVATE, 0);
    c_addmess(as_method(stdinletinfo), gensym("inletinfo"), ATOM_PRIVATE, 0);
}

void *xswap_new(long ac, t_atom *av, long leftisfloat)
{
    // From here on a positive ac guarantees that av can be read.
    if (ac < 0 || !av)
        ac = 0;
    // Only the first argument is used. More than one gives a warning, but the object is still
    // made.
    if (ac >= 2)
        object_warn(nullptr, "swap: too many arguments");
    auto *x = static_cast<t_swap *>(box_obj_new(&s_swap_class, as_method(c_swap)));
    if (!x)
        return nullptr;
    x->leftisfloat = leftisfloat ? 1 : 0;
    if (x->leftisfloat)
        x->left.f = 0;
    else
        x->left.i = 0;
    // The argument's type fixes the type of the right side for good: 2.5 makes it a float, 5 an
    // integer, and a symbol or no argument an integer 0.
    x->rightisfloat = 0;
    x->right.i = 0;
    if (ac > 0 && av[0].a_type == ATOM_FLOAT) {
        x->rightisfloat = 1;
        x->right.f = av[0].a_w.w_float;
    } else if (ac > 0 && av[0].a_type == ATOM_LONG) {
        x->right.i = av[0].a_w.w_long;
    }
    const char *type = x->rightisfloat ? "float" : "int";
    // Made first, so it ends up on the right, and its pointer is kept for swap_output. The outlet
    // made last becomes number 0, which outlet_nth finds again.
    x->right_outlet = outlet_new(x, type);
    inlet4(x, x, type, x->rightisfloat ? "ft1" : "in1");
    outlet_new(x, type);
    return x;
}

void *swap_new(t_symbol *, long ac, t_atom *av)
{
    return xswap_new(ac, av, 0);
}

// Differs from swap only in this flag, which makes the left side a float. The right side follows
// the argument in both.
void *fswap_new(t_symbol *, long ac, t_atom *av)
{
    return xswap_new(ac, av, 1);
}

}
