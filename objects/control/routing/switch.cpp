// The box object "switch": the open data inlet points at the outlet, the
// others point nowhere, so routed messages pass no method of the object.
#include "objects/control/routing/switch.h"

#include "objects/control/common/assist_text.h"
#include "objects/control/common/control_common.h"
#include "objects/control/routing/router_connections.h"
#include "zov/atom.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Upper limit for the first box argument; switch_new cuts anything larger down to it.
constexpr t_atom_long kMaxInputs = 100;

struct t_switch {
    // The inlets array holds count inlet pointers, left to right. The open field is one-based, so
    // open 3 means inlets[2], and 0 can stand for no inlet at all.
    t_object ob;
    void **inlets;
    t_atom_long open; // 0 none, else 1 to count
    t_atom_long count;
    void *outlet;
};

t_class *s_switch_class = nullptr;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The old inlet is cut off before the new one is joined, so at most one inlet leads to the outlet.
// The caller must pass 0 to count, since the value indexes the array unchecked. No notification is
// sent from here.
void route_from(t_switch *x, t_atom_long open)
{
    if (x->open)
        inlet_to(x->inlets[x->open - 1], nullptr);
    x->open = open;
    if (open)
        inlet_to(x->inlets[open - 1], x->outlet);
}

void change_to(t_switch *x, t_atom_long open)
{
    // Choosing the input that is already open changes nothing and so notifies nobody.
    if (open == x->open)
        return;
    route_from(x, open);
    router::notify(x);
}

void switch_int(t_switch *x, t_atom_long n)
{
    // The magnitude of the most negative value does not fit: it is past the count anyway.
    const t_atom_ulong m = n < 0 ? 0 - static_cast<t_atom_ulong>(n) : static_cast<t_atom_ulong>(n);
    // The sign is dropped and the result held to count: with 4 inputs, -3 opens input 3, 9 opens
    // input 4 and 0 closes the switch.
    change_to(x, m > static_cast<t_atom_ulong>(x->count) ? x->count : static_cast<t_atom_long>(m));
}

void switch_next(t_switch *x)
{
    // Wraps from the last input to the first and never lands on 0; a closed switch goes to input
    // 1.
    change_to(x, x->open >= x->count ? 1 : x->open + 1);
}

void switch_bang(t_switch *x)
{
    outlet_int(x->outlet, x->open);
}

// Requests count inputs from 0, the object from 1. They go to route_from directly, so unlike int
// and next they send no notification.
void open_request(t_switch *x, const router::request &r)
{
    if (r.out != 0 || r.in >= x->count)
        return;
    if (r.gain == 0.0 || r.in == -1) {
        route_from(x, 0);
        return;
    }
    // Adding one before negating keeps even the lowest integer in range. An input of -3 becomes -2
    // and opens input 2; with 4 inputs, -9 gives 8, which is held to 4.
    const t_atom_long k = r.in + 1 < 0 ? -(r.in + 1) : r.in + 1;
    route_from(x, k > x->count ? x->count : k);
}

void switch_set(t_switch *x, t_symbol *, long ac, t_atom *av)
{
    router::request r;
    if (router::from_set(ac, av, &r))
        open_request(x, r);
}

void switch_setdictionary(t_switch *x, t_dictionary *d)
{
    router::request r;
    router::from_dictionary(d, &r);
    if (r.close)
        route_from(x, 0);
    else
        open_request(x, r);
}

void switch_getconnections(t_switch *x, t_dictionary *d)
{
    // While closed the input passed is -1, with the connected argument false.
    router::write(d, x->count, 1, x->open != 0, x->open - 1, 0);
}

void switch_inletinfo(t_switch *, void *, long index, char *t)
{
    *t = index == 0 ? 1 : 0;
}

void switch_assist(t_switch *x, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, "Output if Open Input Receives Anything");
    else if (index == 0)
        control_assist::write(dst, "0 Turns switch Off, Non-zero Selects Input");
    else
        control_assist::write(dst, "Switch Input %ld (Currently %s)", index, index == x->open ? "Open" : "Closed");
}

void switch_free(t_switch *x)
{
    if (x->inlets)
        sysmem_freeptr(x->inlets);
}

void *switch_new(t_atom_long n, t_atom_long o)
{
    auto *x = static_cast<t_switch *>(object_alloc(s_switch_class));
    if (!x)
        return nullptr;
    // At least two inputs: 0 or 1 gives 2, 5 stays 5, 250 gives 100.
    x->count = n > kMaxInputs ? kMaxInputs : n < 3 ? 2 : n;
    x->inlets = static_cast<void **>(sysmem_newptrclear(static_cast<long>(x->count * sizeof(void *))));
    if (!x->inlets) {
        object_free(x);
        return nullptr;
    }
    // Made from the last to the first, so that inlets[0] is the leftmost data inlet. Their null
    // target leaves them closed until route_from joins one.
    for (t_atom_long k = x->count - 1; k >= 0; --k)
        x->inlets[k] = inlet4(x, nullptr, nullptr, nullptr);
    x->outlet = outlet_new(x, nullptr);
    // A negative argument starts the switch closed here, whereas a negative int message opens the
    // input of its magnitude.
    const t_atom_long open = o < 0 ? 0 : o > x->count ? x->count : o;
    if (open) {
        route_from(x, open);
        router::notify(x);
    }
    return x;
}

}

extern "C" void switch_initclass(void)
{
    t_class *c = class_new("switch", as_method(switch_new), as_method(switch_free), sizeof(t_switch), nullptr,
                           ATOM_DEFAULT_LONG, ATOM_DEFAULT_LONG, 0);
    // Named strings and arrays leave as the objects themselves.
    c->c_flags |= kClassFlagObjectValue;
    router::add_methods(c, {as_method(switch_int), as_method(switch_set), as_method(switch_bang),
                            as_method(switch_next), as_method(switch_assist), as_method(switch_inletinfo),
                            as_method(switch_getconnections), as_method(switch_setdictionary)});
    class_register(gensym("box"), c);
    s_switch_class = c;
}
