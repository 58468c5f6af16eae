// The box object "value": one message stored under a name and shared by
// every value object of that name, kept in the name's binding (the one send
// and receive of the name use). Objects of one name may store and send from
// different threads: the value is copied in and out under the binding's
// light value lock.
#include "objects/control/routing/value.h"

#include "objects/control/common/assist_text.h"
#include "core/symbols/atoms/atom_stack.h"
#include "objects/control/routing/through.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <cstdio>
#include <algorithm>
#include <vector>

namespace {

constexpr size_t kOutletAssistSize = 500;
// Sends carry a 16-bit count.
constexpr long kMaxSent = 32767;

struct t_value {
    t_object ob;
    t_through *binding;
    void *outlet;
};

t_class *s_class = nullptr;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Replaces the shared value with first (when given), then ac atoms of av.
// The array is reallocated only when the count changes; when that fails the
// old value stays.
void store(t_through *b, const t_atom *first, long ac, const t_atom *av)
{
    ac = ac > 0 && av ? ac : 0;
    const long n = ac + (first ? 1 : 0);
    systhread_rwlock_wrlock(b->valuelock);
    if (b->valuecount != n) {
        t_atom *fresh = nullptr;
        if (n > 0) {
            fresh = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * n)));
            if (!fresh) {
                systhread_rwlock_wrunlock(b->valuelock);
                return;
            }
        }
        if (b->value)
            sysmem_freeptr(b->value);
        b->value = fresh;
        b->valuecount = n;
    }
    t_atom *to = b->value;
    if (first)
        *to++ = *first;
    std::copy(av, av + ac, to);
    systhread_rwlock_wrunlock(b->valuelock);
}

void store(t_through *b, long ac, const t_atom *av)
{
    store(b, nullptr, ac, av);
}

// Copies the shared value into out when it fits in room atoms; its count
// either way.
long copy_value(t_through *b, t_atom *out, long room)
{
    systhread_rwlock_rdlock(b->valuelock);
    const auto n = static_cast<long>(b->valuecount);
    if (out && n <= room)
        std::copy(b->value, b->value + n, out);
    systhread_rwlock_rdunlock(b->valuelock);
    return n;
}

void store_with_selector(t_value *x, t_symbol *s, long ac, const t_atom *av)
{
    t_atom selector;
    atom_setsym(&selector, s);
    store(x->binding, &selector, ac, av);
}

// Sends a copy: a receiver may store a value of another count into the
// name while it is sent, which reallocates the shared array.
void value_bang(t_value *x)
{
    pooled_atom_stack stack;
    t_atom *atoms = stack.get();
    long room = atoms ? kAtomStackSize : 0;
    std::vector<t_atom> large;
    long n = copy_value(x->binding, atoms, room);
    while (n > room) {
        large.resize(static_cast<size_t>(n));
        atoms = large.data();
        room = n;
        n = copy_value(x->binding, atoms, room);
    }
    if (n > kMaxSent)
        n = kMaxSent;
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
    store(x->binding, 1, &a);
}

void value_float(t_value *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    store(x->binding, 1, &a);
}

void value_symbol(t_value *x, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    store_with_selector(x, gensym("symbol"), 1, &a);
}

void value_list(t_value *x, t_symbol *, long ac, t_atom *av)
{
    store(x->binding, ac, av);
}

void value_anything(t_value *x, t_symbol *s, long ac, t_atom *av)
{
    store_with_selector(x, s, ac, av);
}

void value_dblclick(t_value *x)
{
    if (zov_target_flags_get() & (0x01 | 0x20))
        object_method(x->binding, gensym("dblclick"));
}

void value_assist(t_value *x, void *, long kind, long, char *dst)
{
    if (!dst)
        return;
    if (kind == control_assist::kOutlet)
        std::snprintf(dst, kOutletAssistSize, "Value Shared by All value %s Objects",
                      x->binding->name->s_name);
    else
        control_assist::write(dst, "int or float Sets Value, bang Causes Output");
}

void value_free(t_value *x)
{
    through_detach(x->binding);
    x->binding = nullptr;
}

void *value_new(t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av || av[0].a_type != ATOM_SYMBOL) {
        object_error(gensym("#B")->s_thing, "value: new: missing or bad arguments");
        return nullptr;
    }
    t_through *b = through_new(av[0].a_w.w_sym);
    if (!b)
        return nullptr;
    auto *x = static_cast<t_value *>(object_alloc(s_class));
    if (!x) {
        through_detach(b);
        return nullptr;
    }
    x->binding = b;
    x->outlet = outlet_new(x, nullptr);
    if (ac > 1)
        store(b, ac - 1, av + 1);
    return x;
}

}

extern "C" void value_initclass(void)
{
    through_initclass();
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

t_symbol *value_boundname(t_object *x)
{
    if (!x || !s_class || object_class(x) != s_class)
        return nullptr;
    auto *v = reinterpret_cast<t_value *>(x);
    return v->binding ? v->binding->name : nullptr;
}
