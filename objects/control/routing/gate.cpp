// The box object "gate": the right inlet passes straight to the open outlet
// (the inlet points at it), so a routed message costs what a patch cord does.
#include "objects/control/routing/gate.h"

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

// Keeps one outlet open, or none, and has the right inlet deliver directly to it, so no handler
// here runs for a gated message. Changes of state, whether from an int, next, set or a dictionary,
// end in route_to, which keeps the stored number and the inlet's target in step. The stored number
// counts from 1, with 0 for closed, while the outlet array and the router requests count from 0.
constexpr t_atom_long kMaxOutlets = 100;

struct t_gate {
    t_object ob;
    void **outlets;
    void *inlet;
    t_atom_long count;
    t_atom_long open; // 0 closed, else 1 to count
};

t_class *s_gate_class = nullptr;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void route_to(t_gate *x, t_atom_long open)
{
    x->open = open;
    // A null target is the closed state. Any other value indexes the array, so callers must first
    // bring it into 1 to count.
    inlet_to(x->inlet, open ? x->outlets[open - 1] : nullptr);
}

void gate_int(t_gate *x, t_atom_long n)
{
    // With 4 outlets, -3 opens outlet 1 and 9 opens outlet 4; only an exact 0 closes.
    if (n == 0)
        route_to(x, 0);
    else
        route_to(x, n < 0 ? 1 : n > x->count ? x->count : n);
    router::notify(x);
}

void gate_next(t_gate *x)
{
    // With 3 outlets, repeated calls on a closed gate open 1, 2, 3 and then 1 again; stepping
    // never closes it.
    route_to(x, x->open == 0 || x->open >= x->count ? 1 : x->open + 1);
    router::notify(x);
}

void gate_bang(t_gate *x)
{
    // The report leaves by the leftmost outlet whichever outlet is open, and is 0 for a closed
    // gate.
    outlet_int(x->outlets[0], x->open);
}

// Opens outlet out + 1 (0-based out; -1 closes, below it opens outlet 1).
void open_request(t_gate *x, const router::request &r)
{
    if (r.in != 0 || r.out >= x->count)
        return;
    if (r.gain == 0.0 || r.out == -1)
        route_to(x, 0);
    else
        route_to(x, r.out < -1 ? 1 : r.out + 1);
}

void gate_set(t_gate *x, t_symbol *, long ac, t_atom *av)
{
    router::request r;
    if (router::from_set(ac, av, &r))
        open_request(x, r);
}

void gate_setdictionary(t_gate *x, t_dictionary *d)
{
    router::request r;
    router::from_dictionary(d, &r);
    if (r.close)
        route_to(x, 0);
    else
        open_request(x, r);
}

void gate_getconnections(t_gate *x, t_dictionary *d)
{
    // When closed, the last value is -1, the same number that open_request takes as a request to
    // close.
    router::write(d, 1, x->count, x->open != 0, 0, x->open - 1);
}

void gate_inletinfo(t_gate *, void *, long index, char *t)
{
    *t = index == 0 ? 1 : 0;
}

void gate_assist(t_gate *x, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, "Gate Output %ld (Currently %s)", index + 1,
                              index + 1 == x->open ? "Open" : "Closed");
    else if (index == 0)
        control_assist::write(dst, " 0 Closes gate, Non-zero Opens Gate Outlet");
    else
        control_assist::write(dst, " Incoming Gated Messages");
}

void gate_free(t_gate *x)
{
    if (x->outlets)
        sysmem_freeptr(x->outlets);
}

void *gate_new(t_atom_long n, t_atom_long o)
{
    auto *x = static_cast<t_gate *>(object_alloc(s_gate_class));
    if (!x)
        return nullptr;
    x->count = n < 2 ? 1 : n >= kMaxOutlets ? kMaxOutlets : n;
    x->outlets = static_cast<void **>(sysmem_newptrclear(static_cast<long>(x->count * sizeof(void *))));
    if (!x->outlets) {
        object_free(x);
        return nullptr;
    }
    // Made from last to first, so outlets[0] is the leftmost and the array follows the visible
    // order.
    for (t_atom_long k = x->count - 1; k >= 0; --k)
        x->outlets[k] = outlet_new(x, nullptr);
    x->inlet = inlet4(x, nullptr, nullptr, nullptr);
    // Must come after the outlets and the inlet exist, since it links them. Omitted arguments
    // arrive as 0, giving one outlet and a closed gate.
    route_to(x, o <= 0 ? 0 : o > x->count ? x->count : o);
    router::notify(x);
    return x;
}

}

extern "C" void gate_initclass(void)
{
    t_class *c = class_new("gate", as_method(gate_new), as_method(gate_free), sizeof(t_gate), nullptr,
                           ATOM_DEFAULT_LONG, ATOM_DEFAULT_LONG, 0);
    // Named strings and arrays leave as the objects themselves.
    c->c_flags |= kClassFlagObjectValue;
    router::add_methods(c, {as_method(gate_int), as_method(gate_set), as_method(gate_bang), as_method(gate_next),
                            as_method(gate_assist), as_method(gate_inletinfo), as_method(gate_getconnections),
                            as_method(gate_setdictionary)});
    class_register(gensym("box"), c);
    s_gate_class = c;
}
