// route: a message sent out of the outlet of every argument its first
// element or selector matches, else out of the rejection outlet.
#include "objects/control/common/control_common.h"
#include "objects/control/routing/routing_objects.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"
#include "zov/zstring.h"

#include <climits>
#include <cstring>

namespace {

// Compares the first element or selector of a message with a row of stored arguments, from left to
// right, and sends it from the outlet of each one that fits. Handlers offer their input to
// replaced before they route it, because a message at any inlet but the left edits an argument
// instead. What a match sends depends on pass: the whole message, or what remains after the
// matched part, shaped by route_send_rest. That helper stands outside the anonymous namespace
// because messfilt calls it too.
struct route_entry {
    t_atom match;
    void *out;
};

struct t_route {
    t_object ob;
    void *reject;
    short count;
    void **proxies;
    route_entry *entries; // in argument order
    char pass;            // made as routepass: matches keep the whole message
};

t_class *s_route_class;

void *route_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_route *>(object_alloc(s_route_class));
    if (!x)
        return nullptr;
    t_atom zero;
    atom_setlong(&zero, 0);
    // Without arguments there is a single int 0 to match, so the object still has one entry and
    // one extra inlet.
    if (ac <= 0 || !av) {
        ac = 1;
        av = &zero;
    }
    if (ac > SHRT_MAX)
        ac = SHRT_MAX;
    x->entries = static_cast<route_entry *>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(route_entry) * ac)));
    x->proxies = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(void *) * ac)));
    if (!x->entries || !x->proxies) {
        object_free(x);
        return nullptr;
    }
    x->count = static_cast<short>(ac);
    // Both names share one class, so the name the object was created by is what tells them apart.
    x->pass = s == gensym("routepass");
    // Made first, so it is the rightmost; the matching outlets follow from last to first, which
    // puts entry 0 at the left.
    x->reject = outlet_new(x, nullptr);
    // Ids run from 1 to ac, as 0 stands for the left inlet; id k belongs to entries[k - 1].
    for (long k = ac; k >= 1; --k)
        x->proxies[k - 1] = proxy_new(x, k, nullptr);
    for (long k = ac - 1; k >= 0; --k) {
        x->entries[k].match = av[k];
        x->entries[k].out = outlet_new(x, nullptr);
    }
    return x;
}

void route_free(t_route *x)
{
    control_free_proxies(x->proxies, x->count);
    if (x->entries)
        sysmem_freeptr(x->entries);
}

// Inlet k right of the left one replaces argument k; true when the message
// arrived there.
bool replaced(t_route *x, const t_atom &value)
{
    const t_atom_long k = proxy_getinlet(x);
    if (k <= 0)
        return false;
    // The whole atom is replaced, type included: an int 5 at inlet 2 makes the second argument the
    // int 5 even if it was a symbol. An id past the row stores nothing but still counts as
    // handled, so it is not routed.
    if (k <= x->count)
        x->entries[k - 1].match = value;
    return true;
}

bool replaced_by_symbol(t_route *x, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    return replaced(x, a);
}

}

void route_send_rest(void *out, long ac, t_atom *av)
{
    // What is left takes its natural form: nothing becomes a bang, foo 1 2 becomes the message foo
    // with 1 and 2, a lone 4 becomes an int, and 4 5 stays a list.
    if (ac <= 0)
        outlet_bang(out);
    else if (av[0].a_type == ATOM_SYMBOL)
        outlet_anything(out, av[0].a_w.w_sym, static_cast<short>(ac - 1), av + 1);
    else if (ac == 1 && av[0].a_type == ATOM_LONG)
        outlet_int(out, av[0].a_w.w_long);
    else if (ac == 1 && av[0].a_type == ATOM_FLOAT)
        outlet_float(out, av[0].a_w.w_float);
    else
        outlet_list(out, nullptr, static_cast<short>(ac), av);
}

namespace {

void route_int(t_route *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    if (replaced(x, a))
        return;
    bool matched = false;
    for (long k = 0; k < x->count; ++k) {
        const t_atom &m = x->entries[k].match;
        void *out = x->entries[k].out;
        // The argument int accepts every int and passes the number on in either mode. With
        // arguments 5 and int, a 5 sends a bang from the first outlet and 5 from the second. A
        // float argument 5. does not match here.
        if (m.a_type == ATOM_SYMBOL && m.a_w.w_sym == _sym_int) {
            outlet_int(out, n);
            matched = true;
        } else if (m.a_type == ATOM_LONG && m.a_w.w_long == n) {
            x->pass ? outlet_int(out, n) : outlet_bang(out);
            matched = true;
        }
    }
    if (!matched)
        outlet_int(x->reject, n);
}

void route_float(t_route *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    if (replaced(x, a))
        return;
    bool matched = false;
    for (long k = 0; k < x->count; ++k) {
        const t_atom &m = x->entries[k].match;
        void *out = x->entries[k].out;
        // Matching is by type as well as value: a plain 2. does not match the int argument 2,
        // though a list that begins with 2. does.
        if (m.a_type == ATOM_SYMBOL && m.a_w.w_sym == _sym_float) {
            outlet_float(out, f);
            matched = true;
        } else if (m.a_type == ATOM_FLOAT && m.a_w.w_float == f) {
            x->pass ? outlet_float(out, f) : outlet_bang(out);
            matched = true;
        }
    }
    if (!matched)
        outlet_float(x->reject, f);
}

// Numbers of a list match across int and float at single precision.
bool list_head_matches(const t_atom &m, const t_atom &a)
{
    // Only the int side is rounded to single precision, so the int argument 16777217, which a
    // single cannot hold, matches a float head of 16777216. Two ints, or two floats, are compared
    // as they are.
    if (m.a_type == ATOM_LONG)
        return (a.a_type == ATOM_LONG && a.a_w.w_long == m.a_w.w_long) ||
               (a.a_type == ATOM_FLOAT && a.a_w.w_float == control_single(static_cast<double>(m.a_w.w_long)));
    if (m.a_type == ATOM_FLOAT)
        return (a.a_type == ATOM_FLOAT && a.a_w.w_float == m.a_w.w_float) ||
               (a.a_type == ATOM_LONG && control_single(static_cast<double>(a.a_w.w_long)) == m.a_w.w_float);
    return m.a_type == ATOM_SYMBOL && a.a_type == ATOM_SYMBOL && a.a_w.w_sym == m.a_w.w_sym;
}

void route_list(t_route *x, t_symbol *, long ac, t_atom *av)
{
    // An empty list has no head to compare, so it is neither routed nor rejected.
    if (ac <= 0 || !av)
        return;
    // At a right inlet only the first element is stored; the rest of the list is ignored.
    if (replaced(x, av[0]))
        return;
    const t_atom &a = av[0];
    const bool number = a.a_type == ATOM_LONG || a.a_type == ATOM_FLOAT;
    bool matched = false;
    for (long k = 0; k < x->count; ++k) {
        const t_atom &m = x->entries[k].match;
        void *out = x->entries[k].out;
        if (m.a_type == ATOM_SYMBOL && m.a_w.w_sym == _sym_list) {
            // The argument list accepts only lists that start with a number, and sends them whole
            // in either mode. One that starts with a symbol can still match an argument naming
            // that symbol.
            if (number) {
                outlet_list(out, nullptr, static_cast<short>(ac), av);
                matched = true;
            }
        } else if (list_head_matches(m, a)) {
            // With argument 3, the list 3 4 5 sends 4 5, the list 3 4 sends the int 4, and 3 alone
            // sends a bang; routepass sends each of them whole.
            if (x->pass)
                outlet_list(out, nullptr, static_cast<short>(ac), av);
            else
                route_send_rest(out, ac - 1, av + 1);
            matched = true;
        }
    }
    if (!matched)
        outlet_list(x->reject, nullptr, static_cast<short>(ac), av);
}

void route_anything(t_route *x, t_symbol *s, long ac, t_atom *av)
{
    // Only the selector is stored, without its arguments. A bang comes through here too, so at a
    // right inlet it makes the argument the symbol bang.
    if (replaced_by_symbol(x, s))
        return;
    bool matched = false;
    for (long k = 0; k < x->count; ++k) {
        const t_atom &m = x->entries[k].match;
        if (m.a_type != ATOM_SYMBOL || m.a_w.w_sym != s)
            continue;
        if (x->pass)
            outlet_anything(x->entries[k].out, s, static_cast<short>(ac), av);
        else
            route_send_rest(x->entries[k].out, ac, av);
        matched = true;
    }
    if (!matched)
        outlet_anything(x->reject, s, static_cast<short>(ac), av);
}

void route_bang(t_route *x)
{
    route_anything(x, _sym_bang, 0, nullptr);
}

void route_assist(t_route *x, void *, long which, long index, char *text)
{
    char arg[256] = "";
    // Inlet 1 and outlet 0 both describe entry 0, because the left inlet takes index 0. For the
    // left inlet and the rejection outlet arg stays empty, and their texts do not use it.
    if (index >= 1 && index <= x->count && which == kAssistInlet)
        atoms_totext(arg, 1, &x->entries[index - 1].match);
    else if (index >= 0 && index < x->count && which == kAssistOutlet)
        atoms_totext(arg, 1, &x->entries[index].match);
    if (which == kAssistInlet && index == 0)
        strncpy_zero(text, "Number or list to be Routed", kAssistSize);
    else if (which == kAssistInlet)
        snprintf_zero(text, kAssistSize, "Change Selector for Match %s", arg);
    else if (index < x->count)
        snprintf_zero(text, kAssistSize, "Outputs if Input Matches %s", arg);
    else
        strncpy_zero(text, "Input if Input Doesn't Match", kAssistSize);
}

void route_helpname(t_route *x, char *name)
{
    if (name)
        std::strcpy(name, x->pass ? "routepass" : "route");
}

}

extern "C" {

void route_initclass(void)
{
    if (s_route_class)
        return;
    t_class *c = class_new("route", fn_cast<method>(route_new), fn_cast<method>(route_free), sizeof(t_route),
                           nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    c->c_flags |= kClassFlagObjectValue;
    class_addmethod(c, fn_cast<method>(route_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(route_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(route_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(route_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(route_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(route_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(route_helpname), "helpname", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    class_alias(c, gensym("routepass"));
    s_route_class = c;
    // Registering route also registers messfilt, which has its own guard against a second
    // registration.
    messfilt_initclass();
}

}
