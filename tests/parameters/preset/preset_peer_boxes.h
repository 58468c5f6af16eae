// Stand-ins for the objects a preset box works with that the system does
// not define: a storage object ("pattrstorage"), a node view ("nodes") and
// a menu ("umenu"). Each records the messages it gets as "selector atoms".
#pragma once

#include "core/object/messages/dispatch.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace zov_test {

// The box comes first so that as_peer can cast between the two. The containers are pointers
// because the memory comes from object_alloc, and they are public so that tests can fill in
// answers and read the log.
struct peer_box {
    t_jbox box;
    std::vector<std::string> *got;
    std::vector<t_atom_long> *used;         // the storage's used slots
    std::map<long, std::string> *names;     // the storage's slot names
    std::vector<t_atom> *value;             // the storage's value
    // Count how often the two queries were made, so a test can tell a fresh question from a
    // remembered answer.
    long asked_used, asked_names;
    // node attributes
    t_atom_long maxdynamicnodes, nodenumber, dynamic, filternodeschanges, silent, displayknob, candycane;
};

// Writes the selector and then each atom with its type: enableitem with 1 and 0 becomes
// "enableitem i1 i0", a float 0.75 shows as "d0.75" and a symbol Soft as "s:Soft".
inline void peer_record(peer_box *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; ++i)
        line += " " + atom_text_of(av[i]);
    x->got->push_back(line);
}

inline void peer_int(peer_box *x, t_atom_long v)
{
    // The typed method receives a plain number, so it is wrapped in an atom to be logged in the
    // same form as the rest: 5 gives "int i5".
    t_atom a;
    atom_setlong(&a, v);
    peer_record(x, gensym("int"), 1, &a);
}

inline void peer_float(peer_box *x, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    peer_record(x, gensym("float"), 1, &a);
}

inline t_zov_err peer_usedslotlist(peer_box *x, long *ac, t_atom **av)
{
    // The list is handed over in fresh memory that this object does not keep or free. The one
    // extra atom means an empty list still gets a real block, with a count of 0.
    ++x->asked_used;
    *ac = static_cast<long>(x->used->size());
    *av = static_cast<t_atom *>(sysmem_newptr(static_cast<long>(sizeof(t_atom) * (x->used->size() + 1))));
    for (size_t i = 0; i < x->used->size(); ++i)
        atom_setlong(*av + i, (*x->used)[i]);
    return ERR_NONE;
}

inline t_symbol *peer_slotname_get(peer_box *x, long n)
{
    ++x->asked_names;
    auto it = x->names->find(n);
    // A slot without a name answers null, not an empty symbol.
    return it == x->names->end() ? nullptr : gensym(it->second.c_str());
}

inline t_zov_err peer_getvalueof(peer_box *x, long *ac, t_atom **av)
{
    *ac = static_cast<long>(x->value->size());
    *av = static_cast<t_atom *>(sysmem_newptr(static_cast<long>(sizeof(t_atom) * (x->value->size() + 1))));
    // Copies whole atoms, so the value may mix integers, floats and symbols.
    for (size_t i = 0; i < x->value->size(); ++i)
        (*av)[i] = (*x->value)[i];
    return ERR_NONE;
}

inline void *peer_new(t_symbol *s, long argc, t_atom *argv)
{
    // One constructor serves the classes made by peer_class; the name it is called with decides
    // which one is allocated.
    auto *x = static_cast<peer_box *>(object_alloc(class_findbyname(_sym_box, s)));
    // The containers exist before jbox_new can fail, because freeing the object then runs
    // peer_free, which deletes them.
    x->got = new std::vector<std::string>;
    x->used = new std::vector<t_atom_long>;
    x->names = new std::map<long, std::string>;
    x->value = new std::vector<t_atom>;
    if (jbox_new(&x->box, 0, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    outlet_append(x, nullptr, nullptr);
    jbox_ready(&x->box);
    return x;
}

inline void peer_free(peer_box *x)
{
    // The box part is taken down first, while the containers still exist, in case a message is
    // logged on the way.
    jbox_free(&x->box);
    delete x->got;
    delete x->used;
    delete x->names;
    delete x->value;
}

// The class of that name, made once.
inline t_class *peer_class(const char *name)
{
    // Tests may ask for the same name repeatedly; an existing class is returned, since classes
    // stay registered for the whole run.
    if (t_class *c = class_findbyname(_sym_box, gensym(name)))
        return c;
    t_class *c = class_new(name, fn_cast<method>(peer_new), fn_cast<method>(peer_free), sizeof(peer_box), nullptr,
                           ATOM_VARARGS, 0);
    jbox_initclass(c, 0);
    // Catches selectors that have no entry of their own. Those in the list below also get a method
    // under their own name, so a look-up by name finds them.
    class_addmethod(c, fn_cast<method>(peer_record), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(peer_record), "list", ATOM_VARARGS, 0);
    for (const char *m : {"clear", "append", "enableitem", "set", "store", "delete", "recallmulti", "read", "write",
                          "setnodead", "setsize", "setnodename", "active"})
        class_addmethod(c, fn_cast<method>(peer_record), m, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(peer_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(peer_float), "float", ATOM_FLOAT, 0);
    // These three are called with plain C pointers and no type checks, so each signature must
    // match its caller exactly.
    class_addmethod(c, fn_cast<method>(peer_usedslotlist), "usedslotlist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(peer_slotname_get), "slotname_get", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(peer_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    // The node settings are ordinary long attributes stored straight in the struct. A test can set
    // maxdynamicnodes as a field, and what the preset box writes by name can be read back the same
    // way.
    const struct {
        const char *name;
        size_t offset;
    } attrs[] = {
        {"maxdynamicnodes", offsetof(peer_box, maxdynamicnodes)},
        {"nodenumber", offsetof(peer_box, nodenumber)},
        {"dynamic", offsetof(peer_box, dynamic)},
        {"filternodeschanges", offsetof(peer_box, filternodeschanges)},
        {"silent", offsetof(peer_box, silent)},
        {"displayknob", offsetof(peer_box, displayknob)},
        {"candycane", offsetof(peer_box, candycane)},
    };
    for (const auto &a : attrs)
        class_addattr(c, attr_offset_new(a.name, _sym_long, 0, nullptr, nullptr, static_cast<long>(a.offset)));
    // Comes after the methods and attributes are added, so the class is complete once it can be
    // found by name.
    class_register(_sym_box, c);
    return c;
}

inline peer_box *as_peer(t_jbox *b)
{
    return reinterpret_cast<peer_box *>(b);
}

}
