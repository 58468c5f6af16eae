// Inlets: the class "inlet", the constructors and the owner's inlet list,
// forwarding, the connection check and the list of feeding outlets.
#include "core/object/messages/inlet.h"

#include "core/object/messages/dispatch.h"
#include "core/object/classes/legacy_class.h"
#include "core/object/instances/obex.h"
#include "core/object/messages/outlet.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <string>

// Null until c_inlet first succeeds. Until then inlet_isinlet answers false for everything.
t_class *s_inlet_class = nullptr;

namespace {

messlist *s_inlet_messlist = nullptr;

struct inlet_symbols {
    t_symbol *fixfix = gensym("fixfix");
    t_symbol *checkin = gensym("checkin");
    t_symbol *freelinesconnectedto = gensym("freelinesconnectedto");
    t_symbol *pound_p = gensym("#P");
    t_symbol *pound_b = gensym("#B");
    // Indexed by inlet number, 1 to 9; slot 0 stays null. With i = 3 the loop below stores "in3"
    // and "ft3", the method names that intin and floatin look up. One digit is all it can spell,
    // which is why both refuse numbers above 9.
    t_symbol *in[10] = {};
    t_symbol *ft[10] = {};
    inlet_symbols()
    {
        for (int i = 1; i <= 9; ++i) {
            const char digit[2] = {static_cast<char>('0' + i), 0};
            in[i] = gensym((std::string("in") + digit).c_str());
            ft[i] = gensym((std::string("ft") + digit).c_str());
        }
    }
};

const inlet_symbols &syms()
{
    static const inlet_symbols s;
    return s;
}

using bang_fn = void *(*)(void *);
using long_fn = void *(*)(void *, t_atom_long);
using double_fn = void *(*)(void *, double);
using fixfix_fn = void *(*)(void *, t_atom_long, t_atom_long);
using varargs_fn = void *(*)(void *, t_symbol *, long, t_atom *);

const char *name_of(const t_symbol *s)
{
    // Gives "" for a missing symbol or name, so the result can go straight to a %s format.
    return s && s->s_name ? s->s_name : "";
}

// A placeholder is a container object that heads an owner's list to hold its obex table while
// there is no inlet to hold it. It is read through t_inlet, but must not be counted or handed out
// as an inlet.
bool is_placeholder(const void *x)
{
    t_class *ph = obex_container_class();
    return x && ph && object_class(const_cast<void *>(x)) == ph;
}

// The head of owner's list; null for a null, broken or compact owner, whose
// header has no inlet word.
t_inlet **list_of(void *owner)
{
    if (!object_valid(owner))
        return nullptr;
    t_class *c = object_class(owner);
    if (!c || c->c_small)
        return nullptr;
    // The address of the header word is returned, not its value, so callers can replace the head
    // as well as read it.
    return reinterpret_cast<t_inlet **>(&static_cast<t_object *>(owner)->o_inlet);
}

// The first real inlet of the list, or null when the placeholder heads it.
t_inlet *first_inlet(void *owner)
{
    t_inlet **head = list_of(owner);
    if (!head || !*head || is_placeholder(*head))
        return nullptr;
    return *head;
}

t_atom_long truncated(double f)
{
    // Goes through an atom so that the float becomes an integer by the atom code's own conversion.
    t_atom a;
    atom_setfloat(&a, f);
    return atom_getlong(&a);
}

// An unlinked inlet; null when the class cannot be built or memory ran out.
t_inlet *make_inlet(t_object *owner, t_object *receiver, t_symbol *selector, t_symbol *outgoing)
{
    // The class is built on demand, so the first inlet made by anyone sets it up.
    if (!c_inlet())
        return nullptr;
    auto *x = static_cast<t_inlet *>(object_alloc(s_inlet_class));
    if (!x)
        return nullptr;
    x->i_receiver = receiver;
    x->i_owner = owner;
    x->i_sym = selector;
    // The receiver's method is looked up once, here, and kept for typed messages. For intin(owner,
    // 3) the selector is int and the outgoing name "in3", so an arriving int calls the method
    // "in3". Without an outgoing name, nullfn keeps i_fn callable.
    x->i_fn = outgoing ? getfn(receiver, outgoing) : fn_cast<method>(nullfn);
    x->i_next = nullptr;
    x->i_connections = nullptr;
    x->i_position = 0;
    x->i_obex = nullptr;
    return x;
}

// Frees the placeholder heading the list, if any, and returns the table it
// held.
hashtab *drop_placeholder(t_inlet **head)
{
    t_inlet *ph = *head;
    if (!ph || !is_placeholder(ph))
        return nullptr;
    // The table is taken out before the placeholder is freed, so that it outlives its holder; the
    // caller must give it a new one.
    hashtab *t = ph->i_obex;
    ph->i_obex = nullptr;
    object_free(ph);
    if (*head == ph) // not unlinked: cut it off by hand
        *head = ph->i_next;
    return t;
}

// The pattern of all the forwarding methods: a typed inlet calls its stored method when the
// selector matches and reports an error when it does not. An untyped inlet looks the method up in
// the receiver at each message, and drops the message when there is no receiver.
void inlet_bang(t_inlet *x)
{
    t_object *r = x->i_receiver;
    if (x->i_sym == _sym_bang)
        fn_cast<bang_fn>(x->i_fn)(r);
    else if (x->i_sym)
        object_error(x->i_owner, "inlet: bang: wrong message %s", name_of(x->i_sym));
    else if (r)
        fn_cast<bang_fn>(getfn(r, _sym_bang))(r);
}

void inlet_int(t_inlet *x, t_atom_long v)
{
    t_object *r = x->i_receiver;
    if (x->i_sym == _sym_int)
        fn_cast<long_fn>(x->i_fn)(r, v);
    else if (x->i_sym == _sym_float)
        fn_cast<double_fn>(x->i_fn)(r, static_cast<double>(v));
    else if (x->i_sym)
        object_error(x->i_owner, "inlet: int: wrong message or type %s", name_of(x->i_sym));
    else if (r)
        fn_cast<long_fn>(getfn(r, _sym_int))(r, v);
}

void inlet_float(t_inlet *x, double f)
{
    t_object *r = x->i_receiver;
    if (x->i_sym == _sym_float)
        fn_cast<double_fn>(x->i_fn)(r, f);
    else if (x->i_sym == _sym_int)
        fn_cast<long_fn>(x->i_fn)(r, truncated(f));
    else if (x->i_sym)
        object_error(x->i_owner, "inlet: float: wrong message or type %s", name_of(x->i_sym));
    else if (r)
        fn_cast<double_fn>(getfn(r, _sym_float))(r, f);
}

void inlet_fixfix(t_inlet *x, t_atom_long a, t_atom_long b)
{
    t_object *r = x->i_receiver;
    const t_symbol *fixfix = syms().fixfix;
    if (x->i_sym == fixfix)
        fn_cast<fixfix_fn>(x->i_fn)(r, a, b);
    else if (x->i_sym)
        object_error(x->i_owner, "inlet: fixfix: wrong message or type %s", name_of(x->i_sym));
    else if (r)
        fn_cast<fixfix_fn>(getfn(r, syms().fixfix))(r, a, b);
}

// Variable-argument methods take the count as a long; what arrives here is
// a 16-bit count.
void inlet_list(t_inlet *x, t_symbol *, short ac, t_atom *av)
{
    t_object *r = x->i_receiver;
    if (x->i_sym == _sym_list) {
        fn_cast<varargs_fn>(x->i_fn)(r, _sym_list, ac, av);
    } else if (x->i_sym) {
        object_error(x->i_owner, "inlet: list: wrong message or type");
    } else if (r) {
        // With no typed method found for the list, nothing is sent and nothing is reported here.
        if (messlist *m = typedmess_lookup(r, _sym_list, 0))
            typedmess_fun(r, m, _sym_list, ac, av);
    }
}

void inlet_anything(t_inlet *x, t_symbol *s, short ac, t_atom *av)
{
    t_object *r = x->i_receiver;
    // The null test comes first, so an untyped inlet takes the last branch, which forwards the
    // message under its own name s.
    if (x->i_sym && x->i_sym == s) {
        fn_cast<varargs_fn>(x->i_fn)(r, s, ac, av);
    } else if (x->i_sym) {
        object_error(x->i_owner, "inlet: wrong message or type");
    } else if (r) {
        if (messlist *m = typedmess_lookup(r, s, 0))
            typedmess_fun(r, m, s, ac, av);
    }
}

bool is_number_type(const t_symbol *s)
{
    return s == _sym_int || s == _sym_float;
}

}

// Stands in for a method that was not named. It ignores whatever arguments it is called with and
// returns null.
extern "C" void *nullfn(void)
{
    return nullptr;
}

// Builds the inlet class on the first call and returns the stored one afterwards. The calls
// between c_setup and c_install name no class: they add to the one being set up, so they must stay
// together and in this order.
t_class *c_inlet()
{
    if (s_inlet_class)
        return s_inlet_class;
    syms();
    c_setup(nullptr, nullptr, 0, nullptr);
    // Names inlet_free as the free method, so object_free on an inlet also unlinks it and drops
    // its connections.
    c_new(_sym_inlet, fn_cast<method>(inlet_free), sizeof(t_inlet), 1, 0);
    addbang(fn_cast<method>(inlet_bang));
    addint(fn_cast<method>(inlet_int));
    addfloat(fn_cast<method>(inlet_float));
    c_addmess(fn_cast<method>(inlet_fixfix), syms().fixfix, ATOM_LONG, ATOM_LONG, 0);
    c_addmess(fn_cast<method>(inlet_list), _sym_list, ATOM_VARARGS, 0);
    c_addmess(fn_cast<method>(inlet_anything), _sym_anything, ATOM_VARARGS, 0);
    c_addmess(fn_cast<method>(inlet_checkin), syms().checkin, 0);
    s_inlet_class = c_install(&s_inlet_messlist);
    return s_inlet_class;
}

bool inlet_isinlet(const void *x)
{
    // The class must exist and x must be a valid object before its class is compared, so null and
    // other kinds of object give false.
    return s_inlet_class && object_valid(const_cast<void *>(x)) &&
           object_class(const_cast<void *>(x)) == s_inlet_class;
}

long inlet_number(const void *x)
{
    if (!inlet_isinlet(x))
        return 0;
    t_object *owner = static_cast<const t_inlet *>(x)->i_owner;
    if (!object_valid(owner))
        return 0;
    // An owner normally has an implied inlet 0, so the first listed inlet is number 1. With
    // c_noinlet set there is none, and the first listed inlet is number 0. The final 0 also
    // answers for an inlet missing from its owner's list.
    long n = object_class(owner)->c_noinlet ? 0 : 1;
    for (t_inlet *i = first_inlet(owner); i; i = i->i_next, ++n)
        if (i == x)
            return n;
    return 0;
}

void inletoutlet_init()
{
    // Creates these symbols ahead of their first use; the results are not needed here.
    for (const char *name : {"<empty>", "array", "emptyarray", "emptystring", "fixfix", "freelinesconnectedto",
                             "zovapplication", "outlet_root", "stack", "tracing"})
        gensym(name);
    syms();
}

// Adds the new inlet at the front, so an object makes its inlets from right to left: intin(x, 2)
// and then intin(x, 1) gives the order 1, 2. A null owner gives an unlinked inlet; an owner
// without an inlet list gives null.
t_inlet *c_inlet_new(void *owner, void *receiver, t_symbol *selector, t_symbol *outgoing)
{
    t_inlet **head = nullptr;
    if (owner && !(head = list_of(owner)))
        return nullptr;
    t_inlet *x = make_inlet(static_cast<t_object *>(owner), static_cast<t_object *>(receiver), selector, outgoing);
    if (!x || !head)
        return x;
    if (t_inlet *old = *head) {
        // The obex table belongs to the head of the list, so it moves to the new head. It must
        // leave the old head before a placeholder is dropped, or it would come back as a result
        // that nobody keeps here.
        x->i_obex = old->i_obex;
        old->i_obex = nullptr;
        drop_placeholder(head);
    }
    x->i_next = *head;
    *head = x;
    return x;
}

void inlet_chain(t_inlet *x)
{
    if (!inlet_isinlet(x))
        return;
    // Only when the inlet forwards straight into an outlet: that outlet then remembers the inlet
    // that feeds it.
    if (t_outlet *o = outlet_cast(x->i_receiver))
        o->o_chainedinlet = x;
}

void inlet_free(t_inlet *x)
{
    // Only a table still held here is freed. inlet_delete hands it on first, so the owner's table
    // survives the removal of one inlet.
    if (x->i_obex) {
        obex_table_free(x->i_obex);
        x->i_obex = nullptr;
    }
    // An outlet still feeding the inlet would send into freed memory.
    while (t_dll *d = x->i_connections) {
        outlet_rm(d->d_x2, x);
        // If outlet_rm has already taken the record off the list, the head has changed. If not, it
        // is removed here, so each pass shortens the list and the loop ends.
        if (x->i_connections == d) {
            x->i_connections = d->d_next;
            object_free(d);
        }
    }
    t_inlet **link = list_of(x->i_owner);
    if (!link)
        return;
    // link points at the pointer that leads to each inlet, so the head and later inlets are
    // unlinked by the same assignment.
    for (; *link; link = &(*link)->i_next) {
        if (*link == x) {
            *link = x->i_next;
            return;
        }
    }
    bug("inlet: %s: didn't find it", name_of(object_classname(x->i_owner)));
}

// Keeps the inlet's list of feeding outlets. A node means that the outlet has been connected; a
// null node means that it has been disconnected.
void inlet_notify(t_inlet *x, void *outlet, t_dll *node)
{
    if (node) {
        if (!outlet_cast(outlet)) {
            object_error(x->i_owner, "inlet: can only be connected to outlets");
            return;
        }
        for (t_dll *d = x->i_connections; d; d = d->d_next) {
            if (d->d_x2 == outlet) {
                // A duplicate is only reported: the break ends the search, and the connection is
                // still recorded below.
                bug("inlet_notify: already in table");
                break;
            }
        }
        t_dll *d = dll_new(nullptr);
        if (!d)
            return;
        // d_x1 holds the outlet's own node for this connection and d_x2 the outlet, which is what
        // disconnecting and inlet_free look at.
        d->d_x1 = node;
        d->d_x2 = outlet;
        d->d_next = x->i_connections;
        if (d->d_next)
            d->d_next->d_prev = d;
        x->i_connections = d;
        return;
    }
    for (t_dll *d = x->i_connections; d; d = d->d_next) {
        if (d->d_x2 == outlet) {
            // The head must move on before the record is freed, or the inlet would keep a pointer
            // to freed memory.
            if (x->i_connections == d)
                x->i_connections = d->d_next;
            object_free(d);
            return;
        }
    }
    bug("disconnect: not in inlet");
    // Lists the class names of the outlets still recorded, so that the report shows what the inlet
    // believes it is connected to.
    std::string listing = "inlet:";
    for (t_dll *d = x->i_connections; d; d = d->d_next)
        listing += std::string(" ") + (object_valid(d->d_x2) ? name_of(object_classname(d->d_x2)) : "");
    post("%s", listing.c_str());
}

// Returns 0 to accept a connection and nonzero to refuse it. A typed inlet decides by its
// selector, an untyped one by its receiver or owner.
long inlet_checkin(t_inlet *x, void *outlet, t_symbol *type)
{
    const bool exact = outlet && outlet_getexact(outlet);
    if (t_symbol *s = x->i_sym) {
        if (type == s)
            return 0;
        // An exact outlet matches its own type only, so the looser pairings below are for the
        // others: float or list into an int inlet is accepted, int into a list inlet is refused.
        if (exact)
            return 1;
        if (is_number_type(type) && is_number_type(s))
            return 0;
        if (type == _sym_list && is_number_type(s))
            return 0;
        return 1;
    }
    t_object *r = x->i_receiver;
    // A receiver with its own "checkin" method has the final say. When the receiver is itself an
    // inlet, this comes back to inlet_checkin for that inlet.
    if (r && zgetfn(r, syms().checkin))
        return reinterpret_cast<t_ptr_int>(object_method(r, syms().checkin, outlet, type));
    if (!exact)
        return 0;
    if (!x->i_owner)
        return 1;
    // For an exact outlet the owner must have a method for the very type; for any other outlet the
    // untyped inlet has already accepted.
    return zgetfn(x->i_owner, type) ? 0 : 1;
}

extern "C" {

void *inlet_new(void *owner, const char *name)
{
    if (!name)
        return c_inlet_new(owner, owner, nullptr, nullptr);
    t_symbol *s = gensym(name);
    // Selector and outgoing name are the same, so the message arrives at the owner's method of
    // that name. A null name makes an untyped inlet instead.
    return c_inlet_new(owner, owner, s, s);
}

void *inlet4(void *owner, void *receiver, const char *s1, const char *s2)
{
    // Messages named s1 call the receiver's method s2. With s1 but no s2 they end in nullfn;
    // without s1 the inlet is untyped and s2 has no part in forwarding.
    return c_inlet_new(owner, receiver, s1 ? gensym(s1) : nullptr, s2 ? gensym(s2) : nullptr);
}

void *intin(void *owner, short n)
{
    // Checked before n is used as an index, since only slots 1 to 9 hold names.
    if (n < 1 || n > 9) {
        error("- external object error:");
        error("inlet %ld out of range", static_cast<long>(n));
        return nullptr;
    }
    return c_inlet_new(owner, owner, _sym_int, syms().in[n]);
}

void *floatin(void *owner, short n)
{
    if (n < 1 || n > 9) {
        error("- external object error:");
        error("inlet %ld out of range", static_cast<long>(n));
        return nullptr;
    }
    return c_inlet_new(owner, owner, _sym_float, syms().ft[n]);
}

// Adds at the end, where c_inlet_new adds at the front, so inlets appended in turn run from left
// to right. The rules for a null owner and an owner without a list are the same.
void *inlet_append(void *owner, void *receiver, t_symbol *selector, t_symbol *outgoing)
{
    t_inlet **head = nullptr;
    if (owner && !(head = list_of(owner)))
        return nullptr;
    t_inlet *x = make_inlet(static_cast<t_object *>(owner), static_cast<t_object *>(receiver), selector, outgoing);
    if (!x || !head)
        return x;
    // A placeholder may only stand in an otherwise empty list, so it goes before the first real
    // inlet is added. Normally that leaves the list empty, and x takes the table because it is
    // about to become the head.
    if (is_placeholder(*head)) {
        if ((*head)->i_next)
            object_error(owner, "%s: inlet obex_container should be only inlet, but is not",
                         name_of(object_classname(owner)));
        hashtab *t = drop_placeholder(head);
        // The table stays with whatever heads the list now.
        (*head ? *head : x)->i_obex = t;
    }
    t_inlet **link = head;
    while (*link)
        link = &(*link)->i_next;
    *link = x;
    return x;
}

void *inlet_insert_after(void *owner, void *receiver, t_symbol *selector, t_symbol *outgoing, void *after)
{
    if (!after)
        return c_inlet_new(owner, receiver, selector, outgoing);
    t_inlet **link = list_of(owner);
    // after is looked for in the owner's own list, so an inlet of another object gives null
    // instead of being linked across two lists.
    while (link && *link && *link != after)
        link = &(*link)->i_next;
    if (!link || !*link || is_placeholder(after))
        return nullptr;
    t_inlet *x = make_inlet(static_cast<t_object *>(owner), static_cast<t_object *>(receiver), selector, outgoing);
    if (!x)
        return nullptr;
    auto *a = static_cast<t_inlet *>(after);
    // The head does not change here, so the obex table stays where it is.
    x->i_next = a->i_next;
    a->i_next = x;
    return x;
}

long inlet_count(void *owner)
{
    if (!object_valid(owner))
        return 0;
    // Counts the implied inlet too: two listed inlets give 3, or 2 when the class has c_noinlet. A
    // list headed by a placeholder adds nothing.
    long n = object_class(owner)->c_noinlet ? 0 : 1;
    for (t_inlet *x = first_inlet(owner); x; x = x->i_next)
        ++n;
    return n;
}

void *inlet_nth(void *owner, long n)
{
    // Inlet 0 is the owner itself. Number 1 is the first listed inlet, and n = 3 follows two links
    // from there; a number past the end gives null.
    if (n == 0)
        return owner;
    if (n < 0)
        return nullptr;
    t_inlet *x = first_inlet(owner);
    for (long i = 1; x && i < n; ++i)
        x = x->i_next;
    return x;
}

void inlet_to(void *x, void *receiver)
{
    if (inlet_isinlet(x))
        static_cast<t_inlet *>(x)->i_receiver = static_cast<t_object *>(receiver);
}

// Removes an inlet from a living object: its patch cords go first, then its obex table moves to
// another holder, and only then is it freed.
void inlet_delete(void *p)
{
    if (!inlet_isinlet(p))
        return;
    auto *x = static_cast<t_inlet *>(p);
    t_object *owner = x->i_owner;
    if (list_of(owner)) {
        const inlet_symbols &k = syms();
        t_object *patcher = nullptr;
        t_object *box = nullptr;
        // Needs both the patcher and the box, since the patcher is asked to remove the lines that
        // end at this inlet of that box. An owner outside a patcher skips this.
        if (object_obex_lookup(owner, k.pound_p, &patcher) == ERR_NONE &&
            object_obex_lookup(owner, k.pound_b, &box) == ERR_NONE && patcher)
            object_method(patcher, k.freelinesconnectedto, box, nullptr, x);
        if (x->i_obex) {
            // The next inlet becomes the head and takes the table. If this was the last one, a new
            // placeholder holds it; if none can be made, the table stays here and inlet_free frees
            // it.
            if (x->i_next) {
                x->i_next->i_obex = x->i_obex;
                x->i_obex = nullptr;
            } else if (auto *ph = reinterpret_cast<t_inlet *>(obex_container_new(owner))) {
                ph->i_obex = x->i_obex;
                x->i_obex = nullptr;
            }
        }
    }
    object_free(x);
}

void stdinletinfo(void *, void *, long index, char *t)
{
    // For index 0 nothing is written, so *t keeps the value that the caller gave it.
    if (index != 0 && t)
        *t = 1;
}

}
