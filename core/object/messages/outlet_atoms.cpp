/*
 * Builds compound sends on top of the basic outlet calls: messages answered by another object in
 * place of a source, messages filtered by class, and atoms or data objects sent in their natural
 * form. A substitution runs from outlet_fanmess or outlet_substmess through subst_frame to
 * substmess, which lends the source's connections to the receiver while one method runs. Data
 * objects travel by registered name, so the atom and object paths first find or make that name.
 * Connections are walked and swapped here without taking a lock.
 */
#include "core/object/messages/outlet_atoms.h"

#include "core/object/messages/inlet.h"
#include "core/object/messages/message_debug.h"
#include "core/object/messages/outlet.h"
#include "core/object/messages/outlet_send.h"
#include "core/object/instances/proxy.h"
#include "zov/dataobj.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <climits>

namespace {

t_symbol *sym_array()
{
    // Looked up on the first call and kept, so gensym does not run during static initialization.
    static t_symbol *const s = gensym("array");
    return s;
}

short short_count(long n)
{
    // A count of 40000 becomes 32767 and the atoms past it are not sent; a plain cast would wrap
    // it to a negative count.
    return static_cast<short>(n > SHRT_MAX ? SHRT_MAX : n);
}

t_ptr_uint class_flags_of(void *x)
{
    t_class *c = object_class(x);
    return c ? c->c_flags : 0;
}

// The part of the send frame that substitution shares with the other sends:
// overflow gate, proxy inlet number, message-stack entry and the debugger's
// look at each connection. each(connection, target) runs per connection;
// false stops the walk.
template <typename Each>
long subst_frame(t_outlet *x, t_symbol *s, short ac, t_atom *av, Each each)
{
    if (!x || (x->o_flags & OUTLET_FLAG_DISABLED))
        return 0;
    t_object *owner = x->o_owner;
    // The patcher is asked only while the overflow flag is set. The gate is tested before the
    // frame opens and again after each delivery, since a delivery may itself start an overflow.
    auto overflowing = [owner] {
        return s_outlet_insideoverflow.load(std::memory_order_relaxed) != 0 && object_patcher_outletsdisabled(owner);
    };
    if (overflowing())
        return 0;
    // Stays 0 for an owner without proxies. A nonzero value must be handed back to
    // proxy_exitoutlet_formaster on every way out.
    t_atom_long proxied = 0;
    if (owner && (class_flags_of(owner) & kClassFlagHasProxies))
        proxied = proxy_enteroutlet_formaster(owner);

    t_object *stack = nullptr;
    bool traced = false;
    if (g_zov_trace.load(std::memory_order_relaxed) && !s_outlet_traceoverride.load(std::memory_order_relaxed) &&
        systhread_ismainthread()) {
        // Nothing has been pushed on the message stack yet, so this exit undoes the proxy step
        // alone.
        if (s_msg_debug_wantabort.load() == 1) {
            if (proxied)
                proxy_exitoutlet_formaster(owner, proxied);
            return 0;
        }
        stack = msg_stack_current();
        message_debug_push_outlet(stack, x, s, ac, av);
        traced = true;
    }

    bool aborted = false;
    for (t_dll *c = x->o_connections; c;) {
        // Read before the delivery, because the receiver may remove c from the list.
        t_dll *next = c->d_next;
        if (void *target = c->d_x1) {
            if (traced) {
                message_debug_outlet_target(stack, nullptr, c);
                if (s_msg_debug_wantabort.load(std::memory_order_relaxed)) {
                    aborted = true;
                    break;
                }
            }
            if (!each(c, target) || overflowing())
                break;
        }
        c = next;
    }
    // An abort leaves the loop by break, not return, so the push above is still matched by this
    // pop.
    if (traced)
        message_debug_pop_outlet(stack, x);
    if (proxied)
        proxy_exitoutlet_formaster(owner, proxied);
    // The result is 1 even with no connections, or when the walk ended early on overflow; in the
    // walk, an abort alone turns it into 0.
    return aborted ? 0 : 1;
}

// The object a connection leads to: an inlet stands for its owner.
void *receiving_object(void *target)
{
    if (!inlet_isinlet(target))
        return target;
    // A target that is not an inlet was returned as it is; an inlet whose owner is no longer valid
    // gives null.
    t_object *owner = static_cast<t_inlet *>(target)->i_owner;
    return object_valid(owner) ? owner : nullptr;
}

enum class data_kind { none, dictionary, array, string };

data_kind kind_of(void *o)
{
    // Validity comes first because the class name is read from the object itself.
    if (!object_valid(o))
        return data_kind::none;
    t_symbol *c = object_classname(o);
    if (c == _sym_dictionary)
        return data_kind::dictionary;
    if (c == _sym_atomarray)
        return data_kind::array;
    if (c == _sym_string)
        return data_kind::string;
    return data_kind::none;
}

t_symbol *name_of(data_kind k, t_object *o)
{
    switch (k) {
    case data_kind::dictionary:
        return dictobj_namefromptr(reinterpret_cast<t_dictionary *>(o));
    case data_kind::array:
        return arrayobj_namefromptr(o);
    case data_kind::string:
        return stringobj_namefromptr(o);
    case data_kind::none:
        break;
    }
    return nullptr;
}

// True when o is registered under *name afterwards.
bool register_for_send(data_kind k, t_object *o, t_symbol **name)
{
    *name = nullptr;
    void *now = nullptr;
    if (k == data_kind::dictionary)
        now = dictobj_register(reinterpret_cast<t_dictionary *>(o), name);
    else if (k == data_kind::array)
        now = arrayobj_register(o, name);
    else
        now = stringobj_register(o, name);
    // Getting back a different object counts as failure, so send_wrapped sends nothing instead of
    // a name that may not lead to o.
    return now == o;
}

long send_by_name(void *x, data_kind k, t_symbol *name)
{
    if (k == data_kind::dictionary) {
        t_atom a;
        atom_setsym(&a, name);
        return outlet_anything(x, _sym_dictionary, 1, &a);
    }
    return k == data_kind::array ? outlet_array(x, name) : outlet_string(x, name);
}

// A data object by its registered name, registered for the send when it has
// none.
long send_wrapped(void *x, t_object *o)
{
    data_kind k = kind_of(o);
    if (k == data_kind::none)
        return 0;
    t_symbol *name = name_of(k, o);
    bool registered_here = false;
    if (!name) {
        if (!register_for_send(k, o, &name))
            return 0;
        registered_here = true;
    }
    // The reference keeps o alive if a receiver lets go of it during the send. It is released only
    // when the retain succeeded, which keeps the count balanced.
    const bool retained = object_retain(o) == ERR_NONE;
    long sent = send_by_name(x, k, name);
    // Unregistered while our reference still holds it: a receiver may have
    // freed it, and the release below may be the last.
    if (registered_here)
        object_unregister(o);
    if (retained)
        object_release(o);
    return sent;
}

}

extern "C" {

/* Substitution. */

void substmess(void *x, void *stop, void *source, t_symbol *s, short ac, t_atom *av)
{
    if (!s || !object_valid(x))
        return;
    t_outlet *theirs[kSubstMax];
    t_dll *given[kSubstMax];
    t_dll *saved_connections[kSubstMax];
    t_symbol *saved_types[kSubstMax];
    long n = 0;
    // Outlets are paired in order from outlet 0 of x and from source onward, until either side
    // runs out, stop is reached or kSubstMax pairs are made. With two outlets on x and three from
    // source, two pairs are made and the third source outlet is untouched.
    auto *mine = static_cast<t_outlet *>(outlet_nth(x, 0));
    auto *from = outlet_cast(source);
    while (mine && from && n < kSubstMax) {
        theirs[n] = from;
        saved_connections[n] = mine->o_connections;
        saved_types[n] = mine->o_type;
        // Keeps the borrowed list head, so a change made during the call can be told apart
        // afterwards.
        given[n] = from->o_connections;
        mine->o_connections = from->o_connections;
        mine->o_type = from->o_type;
        ++n;
        mine = mine->o_next;
        from = from->o_next;
        if (from == stop)
            break;
    }

    // With no method for s nothing is called, but the restore below still runs. A null av or a
    // negative count is passed on as 0 atoms.
    if (messlist *m = typedmess_lookup(x, s, 0))
        typedmess_fun(x, m, s, ac > 0 && av ? ac : 0, av);

    // The pairing loop moved mine along, so the walk starts over at outlet 0 to match each outlet
    // with its saved index.
    mine = static_cast<t_outlet *>(outlet_nth(x, 0));
    for (long i = 0; i < n && mine; ++i, mine = mine->o_next) {
        // A connection changed through the stand-in belongs to the source.
        if (mine->o_connections != given[i])
            theirs[i]->o_connections = mine->o_connections;
        // The outlet gets its own list and type back in either case; only the source keeps a
        // changed head.
        mine->o_connections = saved_connections[i];
        mine->o_type = saved_types[i];
    }
}

long outlet_substmess(void *x, void *source, t_symbol *s, short ac, t_atom *av)
{
    t_outlet *o = outlet_cast(x);
    if (!s)
        return 0;
    // The sending outlet goes along as stop, so the pairing ends before it reaches the outlet that
    // carries the message. A null outlet is turned away in subst_frame before this lambda can use
    // o.
    return subst_frame(o, s, ac, av, [&](t_dll *, void *target) {
        void *receiver = receiving_object(target);
        if (!receiver)
            object_error(o->o_owner, "grab: can only connect to leftmost inlet");
        else
            substmess(receiver, o, source, s, ac, av);
        return true;
    });
}

long outlet_fanmess(void *x, void *source, t_symbol *s, short ac, t_atom *av)
{
    if (!s)
        return 0;
    return subst_frame(outlet_cast(x), s, ac, av, [&](t_dll *, void *target) {
        // A connection that leads straight to an outlet uses that outlet alone. Otherwise the
        // message fans out through the receiving object: one with three outlets gives three
        // outlet_substmess calls.
        if (t_outlet *direct = outlet_cast(target)) {
            outlet_substmess(direct, source, s, ac, av);
            return true;
        }
        void *receiver = receiving_object(target);
        for (auto *out = static_cast<t_outlet *>(outlet_nth(receiver, 0)); out; out = out->o_next)
            outlet_substmess(out, source, s, ac, av);
        return true;
    });
}

/* Class-filtered messages. */

void outlet_msg(void *x, t_symbol *classname, t_symbol *s, void *a, void *b)
{
    t_outlet *o = outlet_cast(x);
    if (!o || !classname || !s)
        return;
    for (t_dll *c = o->o_connections; c;) {
        t_dll *next = c->d_next;
        void *target = c->d_x1;
        // Only inlets are considered, and the method is called directly on the inlet's owner. This
        // walk does not use subst_frame, so the disabled flag, overflow gate and message stack
        // play no part in it.
        if (target && inlet_isinlet(target)) {
            t_object *owner = static_cast<t_inlet *>(target)->i_owner;
            if (object_valid(owner) && object_classname(owner) == classname)
                object_method(owner, s, a, b);
        }
        c = next;
    }
}

/* Atoms and data values. */

long outlet_atoms_ext(void *x, short ac, t_atom *av, long wrap)
{
    if (ac <= 0 || !av)
        return 0;
    // A single atom goes out as its own type: 5 as an int, a symbol as a selector without
    // arguments. An object is sent only when wrap is set.
    if (ac == 1) {
        switch (av[0].a_type) {
        case ATOM_FLOAT:
            return outlet_float(x, av[0].a_w.w_float);
        case ATOM_LONG:
            return outlet_int(x, av[0].a_w.w_long);
        case ATOM_SYMBOL:
            return outlet_anything(x, av[0].a_w.w_sym, 0, nullptr);
        case ATOM_OBJECT:
            return wrap ? send_wrapped(x, static_cast<t_object *>(av[0].a_w.w_obj)) : 0;
        default:
            return 0;
        }
    }
    // The first atom decides: 1 2 3 leaves as a list of three, while foo 1 2 leaves as the
    // selector foo with two arguments. A leading object sends nothing.
    switch (av[0].a_type) {
    case ATOM_LONG:
    case ATOM_FLOAT:
        return outlet_list(x, _sym_list, ac, av);
    case ATOM_SYMBOL:
        return outlet_anything(x, av[0].a_w.w_sym, static_cast<short>(ac - 1), av + 1);
    default:
        return 0;
    }
}

long outlet_atoms(void *x, short ac, t_atom *av)
{
    return outlet_atoms_ext(x, ac, av, 0);
}

long outlet_atomarray(void *x, t_atomarray *a)
{
    if (!object_valid(a) || object_classname(a) != _sym_atomarray)
        return 0;
    // An empty array has no copy to make, yet still sends its empty list.
    if (atomarray_getsize(a) == 0)
        return outlet_list(x, _sym_list, 0, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    if (atomarray_copyatoms(a, &ac, &av) != ERR_NONE || !av)
        return 0;
    long sent = 0;
    // One number still leaves as a list of one here, where outlet_atoms would send an int or
    // float.
    if (ac > 0 && av[0].a_type == ATOM_SYMBOL)
        sent = outlet_anything(x, av[0].a_w.w_sym, short_count(ac - 1), av + 1);
    else
        sent = outlet_list(x, _sym_list, short_count(ac), av);
    // The copy belongs to this function and must outlive the send, since the receivers are handed
    // its atoms.
    sysmem_freeptr(av);
    return sent;
}

long outlet_atoms_prefix(void *x, t_symbol *s, short ac, t_atom *av)
{
    if (s && s != ps_)
        return outlet_anything(x, s, ac, av);
    // Without a usable selector, everything but a lone object atom takes the plain path.
    if (ac != 1 || !av || av[0].a_type != ATOM_OBJECT)
        return outlet_atoms(x, ac, av);
    void *o = av[0].a_w.w_obj;
    data_kind k = kind_of(o);
    t_symbol *name_space = nullptr;
    t_symbol *name = nullptr;
    // The object must already be registered; unlike send_wrapped, this path does not register it
    // for the send.
    if (k != data_kind::none && object_findregisteredbyptr(&name_space, &name, o) == ERR_NONE && name) {
        if (k == data_kind::dictionary) {
            t_atom message[2];
            atom_setsym(message, _sym_dictionary);
            atom_setsym(message + 1, name);
            // outlet_atoms splits the pair again, so the dictionary leaves as its selector with
            // the name as the one argument.
            return outlet_atoms(x, 2, message);
        }
        return k == data_kind::array ? outlet_array(x, name) : outlet_string(x, name);
    }
    // The class name is read only from a valid object; otherwise the post says NULL.
    t_symbol *classname = object_valid(o) ? object_classname(o) : nullptr;
    cpost("outlet_atoms_prefix: bad object: %s", classname && classname->s_name ? classname->s_name : "NULL");
    return 0;
}

long outlet_array(void *x, t_symbol *name)
{
    return outlet_object(x, sym_array(), name);
}

long outlet_string(void *x, t_symbol *name)
{
    return outlet_object(x, _sym_string, name);
}

}
