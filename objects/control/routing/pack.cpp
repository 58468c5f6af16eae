// pack: values from its inlets gathered into a list of fixed length, sent
// when the left inlet receives one.
#include "objects/control/common/control_common.h"
#include "objects/control/routing/list_objects.h"

#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <climits>
#include <vector>

namespace {

// Holds a row of typed atoms, one per inlet, and sends the row when the left inlet is used. The
// storing handlers ask current_inlet where a message came in, convert its atoms through store, and
// output only for inlet 0; the other inlets just update the row. Types are settled in the
// constructor and survive later input, so the output keeps its length and layout. A single element
// can also be sent by nth, and send delivers the row to a named receiver instead of the outlet.
struct t_pack {
    t_object ob;
    short count;
    t_atom *elems;
    void **proxies; // count - 1, for inlets 1 and up
    void *out;
};

t_class *s_pack_class;

void *pack_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_pack *>(object_alloc(s_pack_class));
    if (!x)
        return nullptr;
    // Without arguments the row is two int zeros. The cap is needed because count, and the counts
    // handed to the outlet calls, are shorts.
    const long n = ac > 0 ? (ac > SHRT_MAX ? SHRT_MAX : ac) : 2;
    x->elems = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(t_atom) * n)));
    // n slots are requested though n - 1 are used; with one element the size is then still
    // non-zero, so a null result means failure.
    x->proxies = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(void *) * n)));
    if (!x->elems || !x->proxies) {
        object_free(x);
        return nullptr;
    }
    x->count = static_cast<short>(n);
    static t_symbol *const i = gensym("i");
    static t_symbol *const f = gensym("f");
    // Arguments i f foo 3 start the row as 0, 0., foo, 3. The bare symbols i and f only choose a
    // type and are not kept as text.
    for (long k = 0; k < n; ++k) {
        t_atom &e = x->elems[k];
        if (ac <= 0)
            atom_setlong(&e, 0);
        else if (av[k].a_type == ATOM_SYMBOL && av[k].a_w.w_sym == i)
            atom_setlong(&e, 0);
        else if (av[k].a_type == ATOM_SYMBOL && av[k].a_w.w_sym == f)
            atom_setfloat(&e, 0.);
        else if (av[k].a_type == ATOM_LONG || av[k].a_type == ATOM_FLOAT || av[k].a_type == ATOM_SYMBOL)
            e = av[k];
        else
            atom_setlong(&e, 0);
    }
    // The id k is what proxy_getinlet later reports, so it must equal the element index. The left
    // inlet needs no proxy, hence slot k - 1.
    for (long k = n - 1; k >= 1; --k)
        x->proxies[k - 1] = proxy_new(x, k, nullptr);
    x->out = outlet_new(x, nullptr);
    return x;
}

void pack_free(t_pack *x)
{
    control_free_proxies(x->proxies, x->count - 1);
    if (x->elems)
        sysmem_freeptr(x->elems);
}

// An element keeps the type it got at creation.
void store(t_atom &e, const t_atom &v)
{
    // A symbol sent to a numeric element becomes 0, and a number sent to a symbol element becomes
    // ps_. Whatever comes in, a_type stays as it was, and pack_output and pack_nth choose their
    // form of output by it.
    if (e.a_type == ATOM_LONG)
        atom_setlong(&e, v.a_type == ATOM_SYMBOL ? 0 : atom_toint(&v));
    else if (e.a_type == ATOM_FLOAT)
        atom_setfloat(&e, v.a_type == ATOM_SYMBOL ? 0. : atom_tofloat(&v));
    else
        atom_setsym(&e, v.a_type == ATOM_SYMBOL ? v.a_w.w_sym : ps_);
}

void pack_output(t_pack *x)
{
    // A leading symbol serves as the selector: the row foo 1 2 goes out as foo with two arguments,
    // while 1 foo 2 goes out as a list of three.
    if (x->elems[0].a_type == ATOM_SYMBOL)
        outlet_anything(x->out, x->elems[0].a_w.w_sym, static_cast<short>(x->count - 1), x->elems + 1);
    else
        outlet_list(x->out, nullptr, x->count, x->elems);
}

long current_inlet(t_pack *x)
{
    const t_atom_long i = proxy_getinlet(x);
    // A number outside the row counts as the left inlet, which keeps the callers' indexing of
    // elems in range.
    return i >= 0 && i < x->count ? static_cast<long>(i) : 0;
}

void store_one(t_pack *x, const t_atom &v)
{
    const long i = current_inlet(x);
    store(x->elems[i], v);
    if (i == 0)
        pack_output(x);
}

void pack_int(t_pack *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    store_one(x, a);
}

void pack_float(t_pack *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    store_one(x, a);
}

void pack_symbol(t_pack *x, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    store_one(x, a);
}

void pack_bang(t_pack *x)
{
    if (current_inlet(x) == 0)
        pack_output(x);
}

// Atoms into elements i, i + 1 ... as far as both reach.
void store_from(t_pack *x, long i, long ac, const t_atom *av)
{
    for (long k = 0; k < ac && i + k < x->count; ++k)
        store(x->elems[i + k], av[k]);
}

// "list" and "set" share this: set never sends.
void pack_list(t_pack *x, t_symbol *s, long ac, t_atom *av)
{
    static t_symbol *const set = gensym("set");
    const long i = current_inlet(x);
    // Storing starts at the inlet's own element and stops at the end of the row: in a pack of
    // three, 7 8 9 at inlet 1 sets elements 1 and 2 and drops the 9.
    store_from(x, i, ac, av);
    if (i == 0 && s != set)
        pack_output(x);
}

void pack_anything(t_pack *x, t_symbol *s, long ac, t_atom *av)
{
    if (s == _sym_list) {
        pack_list(x, s, ac, av);
        return;
    }
    const long i = current_inlet(x);
    // The selector belongs to the inlet's own element, so the arguments start one further on. For
    // foo 1 2 at the left inlet, 1 and 2 go to elements 1 and 2 and foo to element 0, all before
    // the output.
    store_from(x, i + 1, ac, av);
    t_atom a;
    atom_setsym(&a, s);
    store(x->elems[i], a);
    if (i == 0)
        pack_output(x);
}

void pack_nth(t_pack *x, t_atom_long n)
{
    // n counts from 1, so nth 2 sends elems[1]; a number outside the row sends nothing. The inlet
    // does not matter here.
    if (n < 1 || n > x->count)
        return;
    const t_atom &e = x->elems[n - 1];
    if (e.a_type == ATOM_LONG)
        outlet_int(x->out, e.a_w.w_long);
    else if (e.a_type == ATOM_FLOAT)
        outlet_float(x->out, e.a_w.w_float);
    else
        outlet_anything(x->out, e.a_w.w_sym, 0, nullptr);
}

void pack_send(t_pack *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || av[0].a_type != ATOM_SYMBOL) {
        object_error(x, "missing or incorrect arguments to send");
        return;
    }
    if (current_inlet(x) != 0)
        return;
    void *to = av[0].a_w.w_sym->s_thing;
    if (!to)
        return;
    // The same split as in pack_output. For a list the count is widened to pointer size, since
    // object_method passes its arguments on untyped and a short would not fill the slot.
    if (x->elems[0].a_type == ATOM_SYMBOL)
        typedmess(to, x->elems[0].a_w.w_sym, static_cast<short>(x->count - 1), x->elems + 1);
    else
        object_method(to, _sym_list, _sym_list, reinterpret_cast<void *>(static_cast<t_ptr_int>(x->count)),
                      x->elems);
}

void pack_preset(t_pack *x)
{
    static t_symbol *const preset = gensym("_preset");
    auto *buf = static_cast<t_binbuf *>(preset->s_thing);
    if (!buf || !object_valid(buf))
        return;
    // Three leading atoms, for the object, its class name and the selector list, go before the
    // values: a row of 3 makes a record of 6. The vector is temporary and is gone after the
    // insert.
    std::vector<t_atom> record(static_cast<size_t>(x->count) + 3);
    atom_setobj(&record[0], x);
    atom_setsym(&record[1], object_classname(x));
    atom_setsym(&record[2], _sym_list);
    for (long k = 0; k < x->count; ++k)
        record[static_cast<size_t>(k) + 3] = x->elems[k];
    // binbuf_insert takes a short count, so for a row near SHRT_MAX the last values are left out.
    const long n = static_cast<long>(record.size());
    binbuf_insert(buf, nullptr, static_cast<short>(n > SHRT_MAX ? SHRT_MAX : n), record.data());
}

const char *type_name(const t_atom &e)
{
    switch (e.a_type) {
    case ATOM_LONG:
        return "int";
    case ATOM_FLOAT:
        return "float";
    case ATOM_SYMBOL:
        return "symbol";
    default:
        return "???";
    }
}

void pack_assist(t_pack *x, void *, long which, long index, char *text)
{
    if (which == kAssistOutlet)
        strncpy_zero(text, "Combined list from Inputs", kAssistSize);
    else if (index == 0)
        snprintf_zero(text, kAssistSize, "%s to be Element 1 In List, Causes Output", type_name(x->elems[0]));
    else if (index < x->count)
        snprintf_zero(text, kAssistSize, "%s to be Element %ld In List", type_name(x->elems[index]), index + 1);
}

}

extern "C" {

void pack_initclass(void)
{
    if (s_pack_class)
        return;
    t_class *c = class_new("pack", fn_cast<method>(pack_new), fn_cast<method>(pack_free), sizeof(t_pack), nullptr,
                           ATOM_VARARGS, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(pack_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(pack_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(pack_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(pack_send), "send", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pack_nth), "nth", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(pack_list), "set", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pack_symbol), "symbol", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(pack_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pack_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pack_preset), "preset", 0);
    class_addmethod(c, fn_cast<method>(pack_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    class_alias(c, gensym("list"));
    s_pack_class = c;
}

}
