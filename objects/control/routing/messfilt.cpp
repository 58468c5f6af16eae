// messfilt: messages sent out of the outlet of every argument naming their
// selector, else out of the rejection outlet.
#include "objects/control/common/control_common.h"
#include "objects/control/routing/routing_objects.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

namespace {

// Compares a message's selector with up to ten symbols fixed at creation and forwards the message
// for each one that fits. The bang, int, float and list handlers restate their input as a selector
// with atoms, so messfilt_filter sees a single form; other messages reach it directly. A match
// goes on through send_arguments, while an unmatched message leaves whole by the rejection outlet.
// The entries sit inside the object, so the class needs no free method for them.
constexpr long kMaxEntries = 10;

struct messfilt_entry {
    void *out;
    t_symbol *selector; // null for an argument that is no symbol: it matches nothing
};

struct t_messfilt {
    t_object ob;
    long count;
    void *reject;
    messfilt_entry entries[kMaxEntries];
};

t_class *s_messfilt_class;

void *messfilt_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_messfilt *>(object_alloc(s_messfilt_class));
    if (!x)
        return nullptr;
    // Arguments past the tenth are ignored: 12 of them make 10 entries and, with the rejection
    // outlet, 11 outlets.
    x->count = ac < 0 ? 0 : (ac > kMaxEntries ? kMaxEntries : ac);
    // Made first, so it is the rightmost. The loop then runs downwards to give entry 0 the
    // leftmost outlet, as the indexes in the assist text expect.
    x->reject = outlet_new(x, nullptr);
    for (long k = x->count - 1; k >= 0; --k) {
        x->entries[k].selector = av[k].a_type == ATOM_SYMBOL ? av[k].a_w.w_sym : nullptr;
        x->entries[k].out = outlet_new(x, nullptr);
    }
    return x;
}

// A matched message's arguments.
void send_arguments(void *out, t_symbol *s, long ac, t_atom *av)
{
    // An int 5 arrives here as one atom, and route_send_rest turns it back into a plain int. The
    // message foo 1 2 leaves as the list 1 2, and foo alone as a bang.
    if (s == _sym_bang)
        outlet_bang(out);
    else if (s == _sym_list)
        outlet_list(out, nullptr, static_cast<short>(ac), av);
    else
        route_send_rest(out, ac, av);
}

// Tested right to left; every match sends.
void messfilt_filter(t_messfilt *x, t_symbol *s, long ac, t_atom *av)
{
    bool matched = false;
    for (long k = x->count - 1; k >= 0; --k) {
        // Comparing pointers is enough, as gensym yields one symbol per name. A selector named by
        // two arguments is sent twice.
        if (x->entries[k].selector != s)
            continue;
        send_arguments(x->entries[k].out, s, ac, av);
        matched = true;
    }
    if (!matched)
        outlet_anything(x->reject, s, static_cast<short>(ac), av);
}

void messfilt_bang(t_messfilt *x)
{
    messfilt_filter(x, _sym_bang, 0, nullptr);
}

void messfilt_int(t_messfilt *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    messfilt_filter(x, _sym_int, 1, &a);
}

void messfilt_float(t_messfilt *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    messfilt_filter(x, _sym_float, 1, &a);
}

void messfilt_list(t_messfilt *x, t_symbol *, long ac, t_atom *av)
{
    messfilt_filter(x, _sym_list, ac, av);
}

void messfilt_assist(t_messfilt *x, void *, long which, long index, char *text)
{
    if (which == kAssistInlet)
        strncpy_zero(text, "Message to be Routed", kAssistSize);
    else if (index >= x->count)
        strncpy_zero(text, "Input Message if Message Doesn't Match", kAssistSize);
    else
        snprintf_zero(text, kAssistSize, "Message Arguments if Message is %s",
                      x->entries[index].selector ? x->entries[index].selector->s_name : "?");
}

}

void messfilt_initclass()
{
    // The class pointer is set last, so after a failed class_new a later call tries again.
    if (s_messfilt_class)
        return;
    t_class *c = class_new("messfilt", fn_cast<method>(messfilt_new), nullptr, sizeof(t_messfilt), nullptr,
                           ATOM_VARARGS, 0);
    if (!c)
        return;
    c->c_flags |= kClassFlagObjectValue;
    class_addmethod(c, fn_cast<method>(messfilt_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(messfilt_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(messfilt_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(messfilt_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(messfilt_filter), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(messfilt_assist), "assist", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    s_messfilt_class = c;
}
