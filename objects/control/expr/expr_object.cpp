// The box object "expr": the left inlet sets slot 1 and evaluates, the
// inlets of slots 2 to 9 only store.
#include "objects/control/expr/expr.h"
#include "objects/control/expr/expr_object.h"

#include "objects/control/common/assist_text.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <utility>

namespace {

// Runs the visible expr box on top of the compiler and evaluator declared in expr.h. Creation
// joins the box's atoms into text, compiles that into a t_expr and adds inlets according to the
// slot types that compilation left in exp_var. From then on those types steer everything: a
// handler looks up its slot's type, converts the incoming value to fit and leaves the type alone,
// and the left inlet's handlers then go on to output(). The class pointer is shared state, built
// on demand by expr_class(), which expr_new_owner also uses.
t_class *s_expr_class = nullptr;

// The cast drops the handler's signature, so the argument types given to class_addmethod must
// match it by hand: ATOM_LONG with t_atom_long, ATOM_FLOAT with double, ATOM_VARARGS with symbol,
// count and atoms.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_ex_ex &slot(t_expr *x, long k)
{
    return x->exp_var[k];
}

// Stays silent when there is no compiled stack or ex_eval returns 0. Only int and float results
// are sent; a symbol result ends in the error branch.
void output(t_expr *x)
{
    if (!x->exp_stack || !ex_eval(x, x->exp_stack, &x->exp_res))
        return;
    if (x->exp_res.ex_type == ET_INT)
        outlet_int(x->exp_outlet, x->exp_res.ex_cont.v_int);
    else if (x->exp_res.ex_type == ET_FLT)
        outlet_float(x->exp_outlet, x->exp_res.ex_cont.v_flt);
    else
        object_error(x, "bang: unrecognized result %lld", x->exp_res.ex_type);
}

// The slot's type picks the member to write, so 3 sent to a float slot is stored as 3.0. Callers
// first check for ET_II or ET_FI, because any type other than ET_FI takes the integer branch here.
void store_int(t_expr *x, long k, t_atom_long v)
{
    if (slot(x, k).ex_type == ET_FI)
        slot(x, k).ex_cont.v_flt = static_cast<double>(v);
    else
        slot(x, k).ex_cont.v_int = v;
}

void store_float(t_expr *x, long k, double v)
{
    if (slot(x, k).ex_type == ET_II)
        slot(x, k).ex_cont.v_int = ex_toint(v);
    else
        slot(x, k).ex_cont.v_flt = v;
}

// The list rule: the atoms for slot k (0-based).
void store_list(t_expr *x, long k, long ac, const t_atom *av)
{
    // expr_set can pass a symbol from any position, so the bound is checked before the slot is
    // read: a tenth atom arrives as k = 9 and is reported as inlet 10.
    if (k >= 9) {
        object_error(x, "list: inlet out of range %ld", k + 1);
        return;
    }
    const t_atom_long kind = slot(x, k).ex_type;
    if (kind == ET_SI) {
        if (ac < 1 || !av || av[0].a_type != ATOM_SYMBOL) {
            object_error(x, "list: inlet %ld expects a symbol", k + 1);
            return;
        }
        slot(x, k).ex_cont.v_sym = av[0].a_w.w_sym;
        return;
    }
    // Past slot 1 only symbol slots take a list. A numeric slot reports an error, and an unused
    // one (kind 0) ignores the atoms silently.
    if (k > 0) {
        if (kind != 0)
            object_error(x, "list: bad type for inlet %ld", k + 1);
        return;
    }
    if (kind != ET_II && kind != ET_FI)
        return;
    // Numeric slot 1 takes the first atom if it is a number, converted to the slot's type; later
    // atoms are ignored.
    if (ac < 1 || !av || (av[0].a_type != ATOM_LONG && av[0].a_type != ATOM_FLOAT)) {
        object_error(x, "set: bad type for inlet %d", 1);
        return;
    }
    if (kind == ET_II)
        slot(x, k).ex_cont.v_int = atom_getlong(av);
    else
        slot(x, k).ex_cont.v_flt = atom_getfloat(av);
}

/* Left inlet. */

void expr_int(t_expr *x, t_atom_long v)
{
    // When slot 1 is unused or holds a symbol the number is dropped, yet evaluation still follows,
    // so the int then acts like a bang.
    const t_atom_long kind = slot(x, 0).ex_type;
    if (kind == ET_II || kind == ET_FI)
        store_int(x, 0, v);
    output(x);
}

void expr_float(t_expr *x, double v)
{
    const t_atom_long kind = slot(x, 0).ex_type;
    if (kind == ET_II || kind == ET_FI)
        store_float(x, 0, v);
    output(x);
}

void expr_bang(t_expr *x)
{
    output(x);
}

// Evaluates even if store_list rejected the atoms; slot 1 then keeps its earlier value.
void expr_symbol(t_expr *x, t_symbol *, long ac, t_atom *av)
{
    store_list(x, 0, ac, av);
    output(x);
}

/* Slot inlets: selector number K stores into slot K + 1. */

template <long K>
void expr_in(t_expr *x, t_atom_long v)
{
    // add_slot_methods instantiates K from 1 to 9, so "in9" lands here and reports inlet 10
    // instead of indexing past the last slot, index 8.
    if (K >= 9) {
        object_error(x, "expr_integer: inlet out of range %ld", K + 1);
        return;
    }
    // A filler inlet made for an unused slot leads here with kind 0, and its numbers are dropped
    // without a message.
    const t_atom_long kind = slot(x, K).ex_type;
    if (kind == ET_II || kind == ET_FI)
        store_int(x, K, v);
    else if (kind != 0)
        object_error(x, "expr_integer: bad type for inlet %ld", K + 1);
}

template <long K>
void expr_ft(t_expr *x, double v)
{
    if (K >= 9) {
        object_error(x, "expr_flt: inlet out of range %ld", K + 1);
        return;
    }
    const t_atom_long kind = slot(x, K).ex_type;
    if (kind == ET_II || kind == ET_FI)
        store_float(x, K, v);
    else if (kind != 0)
        object_error(x, "expr_flt: bad type for inlet %ld", K + 1);
}

template <long K>
void expr_sm(t_expr *x, t_symbol *, long ac, t_atom *av)
{
    if (K >= 9) {
        object_error(x, "list: inlet out of range %ld", K + 1);
        return;
    }
    // Unused and numeric slots are settled here, so store_list is reached only for a symbol slot
    // and checks just the first atom.
    const t_atom_long kind = slot(x, K).ex_type;
    if (kind == 0)
        return;
    if (kind != ET_SI) {
        object_error(x, "list: bad type for inlet %ld", K + 1);
        return;
    }
    store_list(x, K, ac, av);
}

// From the last atom to the first; atom n (from 1) goes to slot n.
void expr_set(t_expr *x, t_symbol *, long ac, t_atom *av)
{
    // Each atom is handled on its own, so a rejected one does not stop the rest. With "set 1 2.5"
    // on two int slots, n = 2 converts 2.5 into index 1, then n = 1 stores 1 in index 0. Nothing
    // is evaluated.
    for (long n = ac; n >= 1; --n) {
        const t_atom &a = av[n - 1];
        const long k = n - 1;
        if (a.a_type == ATOM_SYMBOL) {
            store_list(x, k, 1, &a);
            continue;
        }
        if (a.a_type != ATOM_LONG && a.a_type != ATOM_FLOAT)
            continue;
        const bool is_float = a.a_type == ATOM_FLOAT;
        if (n > 9) {
            object_error(x, is_float ? "expr_flt: inlet out of range %ld" : "expr_integer: inlet out of range %ld", n);
            continue;
        }
        // A number that does not suit slot 1 is dropped silently; the type error is posted only
        // for n > 1.
        const t_atom_long kind = slot(x, k).ex_type;
        if (kind == ET_II || kind == ET_FI) {
            if (is_float)
                store_float(x, k, a.a_w.w_float);
            else
                store_int(x, k, a.a_w.w_long);
        } else if (n > 1 && kind != 0) {
            object_error(x, is_float ? "expr_flt: bad type for inlet %ld" : "expr_integer: bad type for inlet %ld", n);
        }
    }
}

// The index counts from 0, so the second inlet, index 1, is described with $i2, $f2 and $s2.
void expr_assist(t_expr *, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, " Expression Result");
    else if (index == 0)
        control_assist::write(dst, " Evaluate Expression, int $i1, float $f1, table $s1");
    else
        control_assist::write(dst, "int $i%ld, float $f%ld, table $s%ld", index + 1, index + 1, index + 1);
}

// Also reached through object_free after a failed compilation, when the stack may still be null.
void expr_free(t_expr *x)
{
    if (x->exp_stack) {
        sysmem_freeptr(x->exp_stack);
        x->exp_stack = nullptr;
    }
}

// Inlets for slots 9 down to 2: each new one goes to the front, so slot 2
// ends up leftmost after the object's own inlet.
void make_slot_inlets(t_expr *x)
{
    static const char *const ints[] = {"in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8", "in9"};
    static const char *const floats[] = {"ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7", "ft8", "ft9"};
    static const char *const syms[] = {"sm1", "sm2", "sm3", "sm4", "sm5", "sm6", "sm7", "sm8", "sm9"};
    // Set once a used slot is found; unused slots below it then get int inlets so that inlet
    // positions keep matching slot numbers. With slots 1 and 4 in use, k = 3 sets the flag and
    // makes "in3" or its float or symbol twin, and k = 2 and 1 become fillers.
    bool higher = false;
    for (long k = 8; k >= 1; --k) {
        const t_atom_long kind = slot(x, k).ex_type;
        switch (kind) {
        case ET_FI:
            inlet4(x, x, "float", floats[k - 1]);
            higher = true;
            break;
        case ET_SI:
            inlet4(x, x, "symbol", syms[k - 1]);
            higher = true;
            break;
        case ET_II:
            inlet4(x, x, "int", ints[k - 1]);
            higher = true;
            break;
        case 0:
            if (higher)
                inlet4(x, x, "int", ints[k - 1]);
            break;
        default:
            object_error(x, "bad type (%llx) inlet = %ld\n", static_cast<unsigned long long>(kind), k);
            break;
        }
    }
}

void *c_expr_new(t_symbol *, long ac, t_atom *av)
{
    void *box = gensym("#B")->s_thing;
    char *text = nullptr;
    long size = 0;
    // With size and text starting at zero, atom_gettext allocates the buffer. This function owns
    // it and frees it on every path that got one.
    if (ac > 0 && av)
        atom_gettext(ac, av, &size, &text, TEXTFLAG_SYMBOL_PLAIN | TEXTFLAG_NO_ESCAPE);
    if (!text || !*text) {
        if (text)
            sysmem_freeptr(text);
        object_error(box, "missing an expression");
        return nullptr;
    }
    auto *x = static_cast<t_expr *>(object_alloc(expr_class()));
    if (!x) {
        sysmem_freeptr(text);
        return nullptr;
    }
    const int failed = ex_new_owner(x, nullptr, text);
    sysmem_freeptr(text);
    if (failed) {
        object_free(x);
        return nullptr;
    }
    // Has to follow ex_new_owner, which fills in the slot types read here.
    make_slot_inlets(x);
    x->exp_outlet = outlet_new(x, nullptr);
    return x;
}

template <long... K>
void add_slot_methods(t_class *c, std::integer_sequence<long, K...>)
{
    // The sequence runs from 0 to 8 and pairs name K with instance K + 1, so "in1" calls
    // expr_in<1>, which writes index 1, the second slot. Each table needs a name for every number
    // in the sequence.
    static const char *const ints[] = {"in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8", "in9"};
    static const char *const floats[] = {"ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7", "ft8", "ft9"};
    static const char *const syms[] = {"sm1", "sm2", "sm3", "sm4", "sm5", "sm6", "sm7", "sm8", "sm9"};
    (class_addmethod(c, as_method(expr_in<K + 1>), ints[K], ATOM_LONG, 0), ...);
    (class_addmethod(c, as_method(expr_ft<K + 1>), floats[K], ATOM_FLOAT, 0), ...);
    (class_addmethod(c, as_method(expr_sm<K + 1>), syms[K], ATOM_VARARGS, 0), ...);
}

}

extern "C" {

t_class *expr_class()
{
    // Every call returns the same pointer, which expr_eval relies on when it compares an object's
    // class.
    if (s_expr_class)
        return s_expr_class;
    t_class *c = class_new("expr", as_method(c_expr_new), as_method(expr_free), sizeof(t_expr), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, as_method(expr_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(expr_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(expr_bang), "bang", 0);
    class_addmethod(c, as_method(expr_symbol), "symbol", ATOM_VARARGS, 0);
    add_slot_methods(c, std::make_integer_sequence<long, 9>{});
    class_addmethod(c, as_method(expr_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(expr_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    s_expr_class = c;
    return c;
}

void expr_initclass(void)
{
    class_register(gensym("box"), expr_class());
}

}
