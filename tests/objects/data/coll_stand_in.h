// A stand-in for the outside "coll" class: entries in order with integer
// or symbol keys, shared by every coll of one name; the name's symbol is
// bound to the first coll made with it. It answers "getname" and
// "getentries" (a new atom array of atom arrays, each led by its key) and
// "store" (key, atoms).
#pragma once

#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <map>
#include <string>
#include <vector>

namespace zov_test {

struct coll_entry {
    t_atom key;
    std::vector<t_atom> atoms;
};

inline std::map<t_symbol *, std::vector<coll_entry>> &coll_tables()
{
    static std::map<t_symbol *, std::vector<coll_entry>> tables;
    return tables;
}

struct coll_ob {
    t_object ob;
    t_symbol *name;
};

inline t_zov_err coll_getname(coll_ob *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setsym(rv, x->name);
    return ERR_NONE;
}

inline t_zov_err coll_getentries(coll_ob *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    t_atomarray *all = atomarray_newflags(0, nullptr, 1);
    for (const coll_entry &e : coll_tables()[x->name]) {
        std::vector<t_atom> row{e.key};
        row.insert(row.end(), e.atoms.begin(), e.atoms.end());
        t_atom a;
        atom_setobj(&a, atomarray_new(static_cast<long>(row.size()), row.data()));
        atomarray_appendatom(all, &a);
    }
    atom_setobj(rv, all);
    return ERR_NONE;
}

inline t_zov_err coll_store(coll_ob *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    if (ac < 1)
        return ERR_FAILED;
    auto &table = coll_tables()[x->name];
    for (coll_entry &e : table)
        if (e.key.a_type == av[0].a_type && e.key.a_w.w_long == av[0].a_w.w_long) {
            e.atoms.assign(av + 1, av + ac);
            return ERR_NONE;
        }
    table.push_back({av[0], std::vector<t_atom>(av + 1, av + ac)});
    return ERR_NONE;
}

inline void *coll_new(t_symbol *, long ac, t_atom *av)
{
    static t_class *c = [] { return class_findbyname(gensym("box"), gensym("coll")); }();
    auto *x = static_cast<coll_ob *>(object_alloc(c));
    x->name = ac > 0 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : gensym("");
    if (!x->name->s_thing)
        x->name->s_thing = &x->ob;
    return x;
}

inline void coll_free(coll_ob *x)
{
    if (x->name->s_thing == &x->ob)
        x->name->s_thing = nullptr;
}

inline void coll_initclass()
{
    if (class_findbyname(gensym("box"), gensym("coll")))
        return;
    t_class *c = class_new("coll", as_method(coll_new), as_method(coll_free), sizeof(coll_ob), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, as_method(coll_getname), "getname", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, as_method(coll_getentries), "getentries", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, as_method(coll_store), "store", ATOM_VARARGS_RESULT, 0);
    class_register(gensym("box"), c);
}

}
