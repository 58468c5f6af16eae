/*
 * Turns the state of a router with at most one open path into a connection dictionary, and turns
 * "set" arguments or such a dictionary back into a plain request. The owning class passes its
 * sizes and open path to write, and acts itself on the request that from_set or from_dictionary
 * fills in. Nothing is kept here between calls. add_methods installs the class's handlers from one
 * table.
 */
#include "objects/control/routing/router_connections.h"

#include "core/object/messages/outlet_send.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace router {

void write(t_dictionary *d, t_atom_long numins, t_atom_long numouts, bool open, t_atom_long open_in,
           t_atom_long open_out)
{
    if (!d)
        return;
    dictionary_appendlong(d, gensym("numins"), numins);
    dictionary_appendlong(d, gensym("numouts"), numouts);
    dictionary_appendlong(d, gensym("exclusive"), 3);
    dictionary_appendlong(d, gensym("offset"), 1);
    dictionary_appendlong(d, gensym("enablegain"), 0);
    // A closed router still reports its sizes and flags; only the "connections" key is absent,
    // which from_dictionary reads back as close.
    if (!open)
        return;
    t_dictionary *entry = dictionary_new();
    dictionary_appendlong(entry, gensym("in"), open_in);
    dictionary_appendlong(entry, gensym("out"), open_out);
    dictionary_appendfloat(entry, gensym("gain"), 1.0);
    t_atom a;
    atom_setobj(&a, entry);
    t_atomarray *list = atomarray_newflags(1, &a, ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(d, gensym("connections"), reinterpret_cast<t_object *>(list));
}

bool from_set(long ac, const t_atom *av, request *r)
{
    // On false the request is left untouched, so the caller must not read it. "set 1 0 0.5" gives
    // in 1, out 0, gain 0.5.
    if (ac < 3 || !av)
        return false;
    r->close = false;
    r->in = atom_getlong(av);
    r->out = atom_getlong(av + 1);
    r->gain = atom_getfloat(av + 2);
    return true;
}

void from_dictionary(t_dictionary *d, request *r)
{
    *r = request{true, 0, 0, 1.0};
    long ac = 0;
    t_atom *av = nullptr;
    // Each early return leaves the request at its preset of close, so a malformed dictionary reads
    // as "no connection".
    if (!d || dictionary_getatoms(d, gensym("connections"), &ac, &av) != ERR_NONE || ac < 1 || !av)
        return;
    void *first = atom_getobj(av);
    // The atom may hold some other kind of object, so the class name is checked before the cast.
    if (!first || object_classname(first) != gensym("dictionary"))
        return;
    auto *entry = static_cast<t_dictionary *>(first);
    r->close = false;
    dictionary_getdeflong(entry, gensym("in"), &r->in, 0);
    dictionary_getdeflong(entry, gensym("out"), &r->out, 0);
    dictionary_getdeffloat(entry, gensym("gain"), &r->gain, 1.0);
}

void add_methods(t_class *c, const methods &m)
{
    class_addmethod(c, m.int_fn, "int", ATOM_LONG, 0);
    class_sticky(c, _sym_sticky_method, gensym("undocumented"), attribute_new_long("undocumented", _sym_long, 0, 1));
    class_addmethod(c, m.set_fn, "set", ATOM_VARARGS, 0);
    // Sticky attributes apply to each method added while they are set, so this must come before
    // "float" is added.
    class_sticky_clear(c, _sym_sticky_method, gensym("undocumented"));
    class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(stdfloat)), "float", ATOM_FLOAT, 0);
    class_addmethod(c, m.bang_fn, "bang", 0);
    class_addmethod(c, m.next_fn, "next", 0);
    class_addmethod(c, m.assist_fn, "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, m.inletinfo_fn, "inletinfo", ATOM_PRIVATE, 0);
    class_addmethod(c, m.getconnections_fn, "getconnections", ATOM_PRIVATE, 0);
    class_addmethod(c, m.setdictionary_fn, "setdictionary", ATOM_PRIVATE, 0);
}

void notify(void *x)
{
    object_notify(x, gensym("connectionschanged"), nullptr);
}

}
