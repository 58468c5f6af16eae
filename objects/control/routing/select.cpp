// select: a bang out of the outlet of the first value that matches a
// number or symbol, else the input out of the rejection outlet.
#include "objects/control/common/control_common.h"
#include "objects/control/common/fuzzy_attr.h"
#include "objects/control/routing/routing_objects.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstddef>

namespace {

// values, outs and proxies run in parallel, each count long: slot k is matched by values[k], bangs
// outs[k] and is replaced through inlet k + 1. count is at least 1 once select_new has set it.
struct t_select {
    t_object ob;
    void *reject;
    t_atom_long inletnum;
    void **proxies;
    void **outs;
    t_atom *values;
    long count;
    char loose;      // set without arguments, or by a number at a right inlet
    // Backs both the "matchfloat" and "exact" attributes. When it is on, numbers are compared by
    // float_match and loose no longer matters to them.
    char matchfloat;
    fuzzy_value fuzzy;
};

t_class *s_select_class;

// Also runs when select_new gives up halfway, so the arrays may still be null here.
void select_free(t_select *x)
{
    control_free_proxies(x->proxies, x->count);
    if (x->outs)
        sysmem_freeptr(x->outs);
    if (x->values)
        sysmem_freeptr(x->values);
}

// Stops at the first hit, so duplicates further right never fire: with values 1 2 1, an input of 1
// bangs outs[0] alone. False tells the caller to use the rejection outlet.
bool bang_first_match(t_select *x, bool (*match)(const t_select *, const t_atom &, const void *), const void *arg)
{
    for (long k = 0; k < x->count; ++k) {
        if (match(x, x->values[k], arg)) {
            outlet_bang(x->outs[k]);
            return true;
        }
    }
    return false;
}

// Used only while matchfloat is on, so the tolerance has no effect in the other mode. A tolerance
// of zero means plain equality.
bool float_match(const t_select *x, const t_atom &v, const void *arg)
{
    const double in = *static_cast<const double *>(arg);
    const double value = v.a_type == ATOM_SYMBOL ? 0. : atom_tofloat(&v);
    return x->fuzzy.tolerance == 0. ? value == in : fuzzy_floatcmp(in, value, x->fuzzy.tolerance) != 0;
}

// A float value can match an integer only when loose is set: value 2.0 then accepts 2, and
// otherwise does not.
bool int_match(const t_select *x, const t_atom &v, const void *arg)
{
    const t_atom_long n = *static_cast<const t_atom_long *>(arg);
    return (v.a_type == ATOM_LONG && v.a_w.w_long == n) ||
           (x->loose && v.a_type == ATOM_FLOAT && control_trunc(v.a_w.w_float) == n);
}

// Integer values are compared with the truncated input, while float values need exact equality
// unless loose is set, in which case both sides are truncated first.
bool float_input_match(const t_select *x, const t_atom &v, const void *arg)
{
    const double f = *static_cast<const double *>(arg);
    const t_atom_long t = control_trunc(f);
    return (v.a_type == ATOM_LONG && v.a_w.w_long == t) || (v.a_type == ATOM_FLOAT && v.a_w.w_float == f) ||
           (x->loose && v.a_type == ATOM_FLOAT && control_trunc(v.a_w.w_float) == t);
}

bool symbol_match(const t_select *, const t_atom &v, const void *arg)
{
    // Comparing pointers is enough, because gensym yields one symbol object per name.
    return v.a_type == ATOM_SYMBOL && v.a_w.w_sym == static_cast<const t_symbol *>(arg);
}

// A right inlet replaces its value; true when the message arrived there.
bool replaced(t_select *x, const t_atom &value)
{
    // Inlet 0 is the one that tests input. Inlet k belongs to values[k - 1], so inlet 2 replaces
    // values[1].
    const t_atom_long k = proxy_getinlet(x);
    if (k <= 0)
        return false;
    if (k <= x->count) {
        x->values[k - 1] = value;
        // A number stored this way turns loose on for the whole object, not just for this slot,
        // and nothing here turns it off again. Symbols leave it alone.
        if (value.a_type != ATOM_SYMBOL && !x->matchfloat)
            x->loose = 1;
    }
    return true;
}

void select_int(t_select *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    if (replaced(x, a))
        return;
    if (x->matchfloat) {
        // Only the comparison uses the double; the rejection outlet still sends the original
        // integer.
        const double f = static_cast<double>(n);
        if (!bang_first_match(x, float_match, &f))
            outlet_int(x->reject, n);
    } else if (!bang_first_match(x, int_match, &n)) {
        outlet_int(x->reject, n);
    }
}

void select_float(t_select *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    if (replaced(x, a))
        return;
    if (!bang_first_match(x, x->matchfloat ? float_match : float_input_match, &f))
        outlet_float(x->reject, f);
}

// Writes the first value directly instead of going through replaced, so loose stays as it was.
void select_in1(t_select *x, t_atom_long n)
{
    atom_setlong(&x->values[0], n);
}

// Only the selector is tested or stored. An unmatched message leaves with its arguments intact,
// but at a right inlet the arguments are dropped.
void select_anything(t_select *x, t_symbol *s, long ac, t_atom *av)
{
    t_atom a;
    atom_setsym(&a, s);
    if (replaced(x, a))
        return;
    if (!bang_first_match(x, symbol_match, s))
        outlet_anything(x->reject, s, static_cast<short>(ac), av);
}

void select_symbol(t_select *x, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    if (replaced(x, a))
        return;
    // Unlike select_anything, this puts the word "symbol" back in front, so "symbol foo" is
    // rejected as "symbol foo" and not as "foo".
    if (!bang_first_match(x, symbol_match, s))
        outlet_anything(x->reject, _sym_symbol, 1, &a);
}

void select_bang(t_select *x)
{
    // A bang is handled as the symbol bang, so a value of bang can match it.
    select_symbol(x, _sym_bang);
}

void select_list(t_select *x, t_symbol *, long ac, t_atom *av)
{
    if (proxy_getinlet(x) > 0 || ac <= 0 || !av)
        return;
    // The second item becomes the first value before the first item is tested. With no arguments
    // the value starts at 0; the list 5 5 sets it to 5, and then 5 matches and bangs the first
    // outlet.
    if (x->loose && ac > 1)
        x->values[0] = av[1];
    if (av[0].a_type == ATOM_LONG)
        select_int(x, av[0].a_w.w_long);
    else if (av[0].a_type == ATOM_FLOAT)
        select_float(x, av[0].a_w.w_float);
    else if (av[0].a_type == ATOM_SYMBOL)
        select_anything(x, av[0].a_w.w_sym, 0, nullptr);
}

t_zov_err select_fuzzy_set(t_select *x, void *, long ac, t_atom *av)
{
    return fuzzy_value_set(&x->fuzzy, ac, av);
}

void select_assist(t_select *x, void *, long which, long index, char *text)
{
    char value[256] = "";
    // Inlets are shifted by one against the values, outlets are not. Inlet 0 gives -1 and the
    // rejection outlet gives count, so the range check below leaves value empty for both.
    const long k = which == kAssistInlet ? index - 1 : index;
    if (k >= 0 && k < x->count)
        atoms_totext(value, 1, &x->values[k]);
    if (which == kAssistInlet && index == 0)
        strncpy_zero(text, "Value to be Tested", kAssistSize);
    else if (which == kAssistInlet)
        snprintf_zero(text, kAssistSize, "Set Value (%s) to Match", value);
    else if (index < x->count)
        snprintf_zero(text, kAssistSize, "bang if Input Matches %s", value);
    else
        strncpy_zero(text, "Input if Input Doesn't Match", kAssistSize);
}

}

extern "C" {

void *select_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_select *>(object_alloc(s_select_class));
    if (!x)
        return nullptr;
    if (ac < 0 || !av)
        ac = 0;
    // Counts the arguments before the first attribute: "1 2 @matchfloat 1" gives 2. With none, a
    // single slot holding 0 is made.
    const long n = attr_args_offset(ac, av);
    x->count = n > 0 ? n : 1;
    x->values = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(t_atom) * x->count)));
    x->outs = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(void *) * x->count)));
    x->proxies = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(void *) * x->count)));
    if (!x->values || !x->outs || !x->proxies) {
        // object_free runs select_free, which releases whichever arrays were allocated.
        object_free(x);
        return nullptr;
    }
    if (n > 0)
        atom_copy(n, av, x->values);
    else
        atom_setlong(&x->values[0], 0);
    x->loose = ac == 0;
    // Outlets are created from right to left, so the rejection outlet comes first to end up
    // rightmost, and the loop over outs counts down.
    x->reject = outlet_new(x, nullptr);
    for (long k = x->count; k >= 1; --k)
        x->proxies[k - 1] = proxy_new(x, k, &x->inletnum);
    for (long k = x->count - 1; k >= 0; --k)
        x->outs[k] = outlet_new(x, "bang");
    fuzzy_value_init(&x->fuzzy);
    // Comes after the fuzzy defaults are set, so that attributes typed in the box override them.
    attr_args_process(x, ac, av);
    return x;
}

void select_initclass(void)
{
    if (s_select_class)
        return;
    t_class *c = class_new("select", fn_cast<method>(select_new), fn_cast<method>(select_free), sizeof(t_select),
                           nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    c->c_flags |= kClassFlagObjectValue;
    class_addmethod(c, fn_cast<method>(select_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(select_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(select_in1), "in1", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(select_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(select_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(select_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(select_symbol), "symbol", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(select_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);

    t_symbol *matchfloat = gensym("matchfloat");
    class_addattr(c, attr_offset_new("matchfloat", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(t_select, matchfloat)));
    class_attr_addattr_parse(c, matchfloat, "style", gensym("symbol"), 0, "onoff");
    t_atom label;
    atom_setsym(&label, gensym_tr("Match Float Values"));
    class_attr_addattr_atoms(c, matchfloat, "label", gensym("symbol"), 0, 1, &label);
    class_attr_addattr_parse(c, matchfloat, "introduced", gensym("symbol"), 0, "8.3.0");
    // A second name for the same byte: setting either attribute changes both.
    class_addattr(c, attr_offset_new("exact", gensym("char"), 0, nullptr, nullptr, offsetof(t_select, matchfloat)));
    fuzzy_class_addattr(c, offsetof(t_select, fuzzy), fn_cast<method>(select_fuzzy_set));
    class_register(gensym("box"), c);
    // Set last, so a failed class_new leaves it null and a later call tries again.
    s_select_class = c;
}

}
