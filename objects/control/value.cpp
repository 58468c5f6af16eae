// The box object "value": one message stored under a name and shared by
// every value object of that name.
#include "objects/control/value.h"

#include "objects/control/assist_text.h"
#include "core/symbols/atom_stack.h"
#include "objects/control/value_binding.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <vector>

namespace {

// Size that value_assist counts on behind its dst pointer; snprintf cuts a longer text there, as
// the name in it can have any length.
constexpr size_t kOutletAssistSize = 500;
// Sends carry a 16-bit count.
constexpr long kMaxSent = 32767;

// binding is non-null for the whole life of the object: value_new returns no object without one,
// and value_free gives back that single reference.
struct t_value {
    t_object ob;
    value_binding *binding;
    void *outlet;
};

t_class *s_class = nullptr;

// Handlers of differing signatures all become method by way of a plain void (*)(). The compiler no
// longer checks them, so the argument types given to class_addmethod must be matched to each
// handler by hand.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Puts the selector in front so that value_bang can tell a message from a list of numbers: foo 1 2
// is stored as three atoms and goes out as foo with two arguments.
void store_with_selector(t_value *x, t_symbol *s, long ac, const t_atom *av)
{
    std::vector<t_atom> atoms(static_cast<size_t>(ac + 1));
    atom_setsym(&atoms[0], s);
    for (long i = 0; i < ac; ++i)
        atoms[static_cast<size_t>(i + 1)] = av[i];
    value_binding_store(x->binding, ac + 1, atoms.data());
}

// Sends a copy: a receiver may store a value of another count into the
// name while it is sent, which reallocates the shared array.
void value_bang(t_value *x)
{
    pooled_atom_stack stack;
    t_atom *atoms = stack.get();
    long room = atoms ? kAtomStackSize : 0;
    std::vector<t_atom> large;
    long n = value_binding_copy(x->binding, atoms, room);
    // The lock is not held between two copies, so the value can grow again and one retry would not
    // do. If 10 atoms do not fit, nothing is copied, large gets 10, and the next call fills it
    // unless the count has risen meanwhile. Without a pooled buffer room is 0, and any stored atom
    // leads here.
    while (n > room) {
        large.resize(static_cast<size_t>(n));
        atoms = large.data();
        room = n;
        n = value_binding_copy(x->binding, atoms, room);
    }
    // Must come before the casts to short, where 40000 would turn negative.
    if (n > kMaxSent)
        n = kMaxSent;
    // A count of 0, from a name that holds nothing, matches neither branch and sends nothing.
    if (n > 1) {
        if (atoms[0].a_type == ATOM_SYMBOL)
            outlet_anything(x->outlet, atoms[0].a_w.w_sym, static_cast<short>(n - 1), atoms + 1);
        else
            outlet_list(x->outlet, nullptr, static_cast<short>(n), atoms);
    } else if (n == 1) {
        const t_atom &a = atoms[0];
        if (a.a_type == ATOM_LONG)
            outlet_int(x->outlet, a.a_w.w_long);
        else if (a.a_type == ATOM_FLOAT)
            outlet_float(x->outlet, a.a_w.w_float);
        else if (a.a_type == ATOM_SYMBOL)
            outlet_anything(x->outlet, a.a_w.w_sym, 0, nullptr);
    }
}

void value_int(t_value *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    value_binding_store(x->binding, 1, &a);
}

void value_float(t_value *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    value_binding_store(x->binding, 1, &a);
}

// Stored as two atoms, so that a bang sends symbol foo and not the bare message foo.
void value_symbol(t_value *x, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    store_with_selector(x, gensym("symbol"), 1, &a);
}

void value_list(t_value *x, t_symbol *, long ac, t_atom *av)
{
    value_binding_store(x->binding, ac, av);
}

void value_anything(t_value *x, t_symbol *s, long ac, t_atom *av)
{
    store_with_selector(x, s, ac, av);
}

void value_dblclick(t_value *x)
{
    if (zov_target_flags_get() & (0x01 | 0x20))
        value_binding_dblclick(x->binding);
}

void value_assist(t_value *x, void *, long kind, long, char *dst)
{
    if (!dst)
        return;
    if (kind == control_assist::kOutlet)
        std::snprintf(dst, kOutletAssistSize, "Value Shared by All value %s Objects",
                      value_binding_name(x->binding)->s_name);
    else
        control_assist::write(dst, "int or float Sets Value, bang Causes Output");
}

void value_free(t_value *x)
{
    value_binding_release(x->binding);
}

void *value_new(t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av || av[0].a_type != ATOM_SYMBOL) {
        object_error(gensym("#B")->s_thing, "value: new: missing or bad arguments");
        return nullptr;
    }
    value_binding *b = value_binding_acquire(av[0].a_w.w_sym);
    if (!b)
        return nullptr;
    auto *x = static_cast<t_value *>(object_alloc(s_class));
    if (!x) {
        // No object exists yet whose value_free could drop this reference.
        value_binding_release(b);
        return nullptr;
    }
    x->binding = b;
    x->outlet = outlet_new(x, nullptr);
    // A name alone leaves the shared value untouched, so creating another object does not wipe
    // what was stored; with value x 5 the 5 replaces it for all holders of x.
    if (ac > 1)
        value_binding_store(b, ac - 1, av + 1);
    return x;
}

}

extern "C" void value_initclass(void)
{
    t_class *c = class_new("value", as_method(value_new), as_method(value_free), sizeof(t_value), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, as_method(value_bang), "bang", 0);
    class_addmethod(c, as_method(value_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(value_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(value_symbol), "symbol", ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(value_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(value_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(value_dblclick), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(value_assist), "assist", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    class_alias(c, gensym("v"));
    s_class = c;
}
