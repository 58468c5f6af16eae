// "change": passes a number on only when it differs from the last one, and
// reports the transitions between zero and non-zero.
#include "objects/control/common/assist_text.h"
#include "objects/control/expr/expr.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

namespace {

// VALUE passes the new number on, RISING sends 1 for an increase and FALLING sends -1 for a
// decrease.
enum : char { MODE_VALUE = 0, MODE_FALLING = 1, MODE_RISING = 2 };

struct t_change {
    t_object ob;
    char mode;
    // Caches is_nonzero(value), so it has to be updated whenever value is; store and change_new do
    // both.
    char nonzero;
    // Set by a float creation argument. While it is 0, incoming floats are turned into integers
    // before the comparison.
    char floatflag;
    t_atom value;
    void *out2;
    void *out1;
    void *out0;
};

t_class *s_class = nullptr;

bool is_nonzero(const t_atom &a)
{
    return a.a_type == ATOM_FLOAT ? a.a_w.w_float != 0.0 : a.a_w.w_long != 0;
}

// -1, 0 or 1; an unordered comparison (NaN) counts as equal.
int compare(const t_atom &a, const t_atom &b)
{
    // Two integers are compared as integers because a double cannot tell large neighbours apart:
    // 9007199254740993 and 9007199254740992 would count as equal.
    if (a.a_type == ATOM_LONG && b.a_type == ATOM_LONG)
        return a.a_w.w_long < b.a_w.w_long ? -1 : a.a_w.w_long > b.a_w.w_long;
    // Mixed types meet as doubles, so a stored 1 and an incoming 1.0 are equal and nothing is
    // sent.
    const double x = atom_getfloat(&a), y = atom_getfloat(&b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Stores v when it differs; the comparison with the old value, 0 when equal.
int store(t_change *x, const t_atom &v, bool *was_nonzero)
{
    const int order = compare(v, x->value);
    // On equality was_nonzero is not written either, so a caller has to look at the result before
    // using it.
    if (order == 0)
        return 0;
    *was_nonzero = x->nonzero;
    x->value = v;
    // The old flag has to be handed out before this line replaces it, otherwise no transition
    // could be seen.
    x->nonzero = is_nonzero(v);
    return order;
}

// With 0 stored and MODE_VALUE, a 5 sends 1 from out1 and then 5 from out0. A following -2 is no
// transition, as both are non-zero, and sends just -2.
void test(t_change *x, const t_atom &v)
{
    bool was = false;
    const int order = store(x, v, &was);
    if (order == 0)
        return;
    // The new value is already stored here, so a receiver that feeds a number back is compared
    // with it. Both transition outlets fire before out0.
    if (!x->nonzero && was)
        outlet_int(x->out2, 1);
    if (x->nonzero && !was)
        outlet_int(x->out1, 1);
    // In the rising and falling modes a move the other way sends nothing from out0, but it has
    // still replaced the stored value.
    switch (x->mode) {
    case MODE_RISING:
        if (order > 0)
            outlet_int(x->out0, 1);
        break;
    case MODE_FALLING:
        if (order < 0)
            outlet_int(x->out0, -1);
        break;
    default:
        // The type of the stored atom decides the kind of message, which is why out0 is created
        // without a fixed type.
        if (x->value.a_type == ATOM_FLOAT)
            outlet_float(x->out0, x->value.a_w.w_float);
        else
            outlet_int(x->out0, x->value.a_w.w_long);
    }
}

void change_int(t_change *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    test(x, a);
}

void change_float(t_change *x, double f)
{
    t_atom a;
    if (x->floatflag)
        atom_setfloat(&a, f);
    else
        atom_setlong(&a, ex_toint(f));
    test(x, a);
}

void change_set(t_change *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av || (av[0].a_type != ATOM_LONG && av[0].a_type != ATOM_FLOAT))
        return;
    bool was = false;
    // Stores without any output, so after "set 7" an incoming 7 is dropped as a repeat. The atom
    // keeps its own type here; floatflag is not consulted.
    store(x, av[0], &was);
}

char mode_of(const t_symbol *s)
{
    // Symbols are unique per name, so comparing pointers is enough. Anything other than "+" and
    // "-" selects MODE_VALUE.
    if (s == gensym("+"))
        return MODE_RISING;
    return s == gensym("-") ? MODE_FALLING : MODE_VALUE;
}

void change_mode(t_change *x, t_symbol *s)
{
    x->mode = mode_of(s);
}

void change_assist(t_change *, void *, long kind, long index, char *dst)
{
    static const char *const outlets[] = {" Number if it Changes", " 1 for Logical Transition from 0 to Non-Zero",
                                          " 1 for Logical Transition from Non-Zero to 0"};
    if (kind != control_assist::kOutlet)
        control_assist::write(dst, " Repeated to Output if Number Changes");
    else if (index >= 0 && index < 3)
        control_assist::write(dst, "%s", outlets[index]);
}

void *change_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_change *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // With no number argument the comparison starts from integer 0, so a first incoming 0 sends
    // nothing.
    atom_setlong(&x->value, 0);
    long next = 0;
    if (ac > 0 && av && (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT)) {
        x->value = av[0];
        x->floatflag = av[0].a_type == ATOM_FLOAT;
        // The mode symbol may follow the number or stand first, so both "5 +" and "+" are
        // understood.
        next = 1;
    }
    if (next < ac && av && av[next].a_type == ATOM_SYMBOL)
        x->mode = mode_of(av[next].a_w.w_sym);
    x->nonzero = is_nonzero(x->value);
    // The outlets are created from the highest index down: out2 is outlet 2 in change_assist and
    // out0 is outlet 0.
    x->out2 = outlet_new(x, "int");
    x->out1 = outlet_new(x, "int");
    x->out0 = outlet_new(x, nullptr);
    return x;
}

}

extern "C" void change_initclass(void)
{
    using small_object::as_method;
    t_class *c = class_new("change", as_method(change_new), nullptr, sizeof(t_change), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, as_method(change_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(change_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(change_mode), "mode", ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(change_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(change_assist), "assist", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
}
