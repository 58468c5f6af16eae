// Patcher domains: a node per box and an edge per patch cord in a graph
// registered in the boxes' patcher, and the port arrays of domain boxes.
#include "core/containers/multigraph.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/msg_stack.h"
#include "core/object/messages/outlet.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jpatchline.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>

namespace {

t_symbol *sym(const char *name)
{
    return gensym(name);
}

// "#P", else the "patcher" attribute of a box made outside a patcher load.
t_object *patcher_of(t_object *box)
{
    return box ? msg_stack_patcher_of(box) : nullptr;
}

// The patcher stands for its own name space of registered objects.
t_symbol *name_space_of(t_object *patcher)
{
    return reinterpret_cast<t_symbol *>(patcher);
}

t_multigraph *registered_graph(t_object *patcher, t_symbol *name)
{
    return patcher && name ? static_cast<t_multigraph *>(object_findregistered(name_space_of(patcher), name))
                           : nullptr;
}

// A domain object's typed answer, or an atom of type ATOM_NONE.
t_atom ask(t_object *o, const char *selector, long ac, t_atom *av)
{
    t_atom rv{};
    atom_setobj(&rv, nullptr);
    rv.a_type = ATOM_NONE;
    if (o && zgetfn(o, sym(selector)))
        object_method_typed(o, sym(selector), ac, av, &rv);
    return rv;
}

template <typename T>
T *object_answer(const t_atom &a)
{
    return a.a_type == ATOM_OBJECT ? static_cast<T *>(a.a_w.w_obj) : nullptr;
}

t_atom domain_of(t_object *src, long outlet)
{
    t_atom av[2];
    atom_setlong(av, 1);
    atom_setlong(av + 1, outlet);
    return ask(src, "patcherdomain_getdomain", 2, av);
}

t_multinode *node_of(t_object *o, const t_atom &domain, long direction, long port)
{
    t_atom av[3] = {domain};
    atom_setlong(av + 1, direction);
    atom_setlong(av + 2, port);
    return object_answer<t_multinode>(ask(o, "patcherdomain_getmultinode", 3, av));
}

t_multigraph *graph_of(t_object *o, const t_atom &domain)
{
    t_atom av[1] = {domain};
    return object_answer<t_multigraph>(ask(o, "patcherdomain_getmultigraph", 1, av));
}

void **new_array(long slots)
{
    return static_cast<void **>(sysmem_newptrclear(sizeof(void *) * static_cast<size_t>(slots)));
}

long array_length(void **array)
{
    long n = 0;
    while (array && array[n])
        ++n;
    return n;
}

// The type of outlet k (from 0 at the left) under the rules of
// patcherdomain_makeoutlets_with_types.
t_symbol *type_at(long k, long ntypes, t_symbol **types)
{
    if (!types)
        return nullptr;
    if (ntypes == -1)
        return types[0];
    return k < ntypes ? types[k] : nullptr;
}

void set_type(void *outlet, t_symbol *type)
{
    outlet_settype(outlet, type);
}

// Replaces *ports by a null-terminated array of count ports: the first ones
// kept (and passed to keep), new ones made for the positions beyond the old
// count, the ones beyond the new count dropped from the last. Without memory
// nothing changes.
template <typename Make, typename Drop, typename Keep>
void resize(void ***ports, long oldcount, long count, Make make, Drop drop, Keep keep)
{
    void **old = *ports;
    oldcount = std::min(std::max(oldcount, 0L), array_length(old));
    void **array = new_array(count + 1);
    if (!array)
        return;
    for (long k = 0; k < std::min(oldcount, count); ++k) {
        array[k] = old[k];
        keep(k, array[k]);
    }
    for (long k = oldcount; k < count; ++k)
        array[k] = make(k);
    for (long k = oldcount - 1; k >= count; --k)
        drop(old[k]);
    if (old)
        sysmem_freeptr(old);
    *ports = array;
}

} // namespace

extern "C" {

/* Nodes. */

t_multinode *patcherdomain_node_new(t_object *box, t_symbol *name, t_atom_long inlets, t_atom_long outlets,
                                    t_multigraph **graph)
{
    t_object *patcher = patcher_of(box);
    if (!patcher || !name)
        return nullptr;
    t_multigraph *g = registered_graph(patcher, name);
    bool made = false;
    if (!g) {
        g = multigraph_new(patcher, 1);
        if (!g)
            return nullptr;
        g = static_cast<t_multigraph *>(object_register(name_space_of(patcher), name, g));
        made = true;
    }
    t_multinode *node = multinode_new(inlets, outlets, box, 1);
    if (!node) {
        if (made)
            object_free(g);
        return nullptr;
    }
    multigraph_add(g, node);
    if (graph)
        *graph = g;
    return node;
}

long patcherdomain_node_free(t_object *box, t_symbol *name, t_multinode *node)
{
    if (t_multigraph *g = registered_graph(patcher_of(box), name); g && node) {
        multigraph_remove(g, node);
        if (linklist_getsize(g->m_nodes) == 0)
            object_free(g);
    }
    if (node)
        object_free(node);
    return 0;
}

/* Cords. */

long patcherdomain_simple_connectionaccept(t_object *src, t_object *dst, long outlet, long inlet)
{
    t_atom domain = domain_of(src, outlet);
    t_multinode *from = node_of(src, domain, 1, outlet);
    t_multinode *to = node_of(dst, domain, 0, inlet);
    // A node is not its own descendant, yet a cord to itself is a loop.
    return from && to && from != to && !multinode_hasdescendant(to, from) ? 1 : 0;
}

long patcherdomain_simple_patchlineupdate(t_object *box, t_object *cord, long kind, t_object *src, long outlet,
                                          t_object *dst, long inlet)
{
    if (!box || box != src || kind < 0 || kind > 2)
        return 0;
    t_atom domain = domain_of(src, outlet);
    t_multigraph *graph = graph_of(src, domain);
    t_multinode *from = node_of(src, domain, 1, outlet);
    t_multinode *to = node_of(dst, domain, 0, inlet);
    if (!graph || !from || !to)
        return 0;
    if (kind == 0) {
        multigraph_disconnect(graph, from, outlet, to, inlet);
        return 0;
    }
    if (kind == 1) {
        if (inlet == 0 && to->m_numinlets == 0)
            return -1;
        if (long err = multigraph_connect(graph, from, outlet, to, inlet, cord, 1)) {
            t_symbol *cls = object_classname(dst);
            object_error(box, "infinite loop connecting outlet %ld to (%s) inlet %ld", outlet,
                         cls ? cls->s_name : "", inlet);
            return err;
        }
    }
    if (outlet >= 0 && outlet < from->m_numoutlets && from->m_outlets &&
        linklist_getsize(from->m_outlets[outlet]) > 1)
        linklist_sort(from->m_outlets[outlet], fn_cast<method>(patcherdomain_patchline_cmpfn));
    return 0;
}

long patcherdomain_patchline_cmpfn(t_multiedge *a, t_multiedge *b)
{
    double ax = 0, ay = 0, bx = 0, by = 0;
    jpatchline_getendpoint(a ? static_cast<t_object *>(a->e_data) : nullptr, &ax, &ay);
    jpatchline_getendpoint(b ? static_cast<t_object *>(b->e_data) : nullptr, &bx, &by);
    return ax > bx || (ax == bx && ay > by) ? 1 : 0;
}

/* Ports. */

long patcherdomain_makeinlets(t_object *box, long count, void ***proxies, t_atom_long *stuffloc)
{
    if (!proxies)
        return 0;
    *proxies = nullptr;
    if (count < 2)
        return 0;
    void **array = new_array(count);
    if (!array)
        return 0;
    // Each proxy goes to the front of the inlets: the highest number first.
    for (long n = count - 1; n >= 1; --n)
        array[n - 1] = proxy_new(box, n, stuffloc);
    *proxies = array;
    return 0;
}

long patcherdomain_makeoutlets(t_object *box, long count, void ***outlets, t_symbol *type)
{
    return patcherdomain_makeoutlets_with_types(box, count, outlets, -1, type ? &type : nullptr);
}

long patcherdomain_makeoutlets_with_types(t_object *box, long count, void ***outlets, long ntypes, t_symbol **types)
{
    if (!outlets)
        return 0;
    *outlets = nullptr;
    if (count < 1)
        return 0;
    void **array = new_array(count + 1);
    if (!array)
        return 0;
    // Outlets are added at the front: the last one first.
    for (long k = count - 1; k >= 0; --k)
        array[k] = c_outlet_new(box, type_at(k, ntypes, types));
    *outlets = array;
    return 0;
}

long patcherdomain_inlets_resize(t_object *box, long newcount, void ***proxies, long oldcount)
{
    if (!proxies)
        return 0;
    t_class *c = box ? object_class(box) : nullptr;
    if (c && !c->c_noinlet) {
        --newcount;
        --oldcount;
    }
    resize(proxies, oldcount, std::max(newcount, 0L), [box](long k) { return proxy_append(box, k + 1, nullptr); },
           proxy_delete, [](long, void *) {});
    return 0;
}

long patcherdomain_outlets_resize_with_types(t_object *box, long newcount, void ***outlets, long oldcount,
                                             long ntypes, t_symbol **types)
{
    if (!outlets)
        return 0;
    if (newcount < 1) {
        for (long k = outlet_count(box) - 1; k >= 0; --k)
            outlet_delete(outlet_nth(box, k));
        if (*outlets)
            sysmem_freeptr(*outlets);
        *outlets = nullptr;
        return 0;
    }
    resize(
        outlets, oldcount, newcount, [&](long k) { return outlet_append(box, nullptr, type_at(k, ntypes, types)); },
        outlet_delete, [&](long k, void *outlet) {
            if (types)
                set_type(outlet, type_at(k, ntypes, types));
        });
    return 0;
}

long patcherdomain_outlets_resize(t_object *box, long newcount, void ***outlets, long oldcount,
                                  const char *type_name)
{
    if (!type_name) {
        // No type for any outlet: kept ones lose theirs too.
        t_symbol *none = nullptr;
        return patcherdomain_outlets_resize_with_types(box, newcount, outlets, oldcount, -1, &none);
    }
    t_symbol *type = gensym(type_name);
    return patcherdomain_outlets_resize_with_types(box, newcount, outlets, oldcount, -1, &type);
}

void patcherdomain_freeinlets(t_object *, void **proxies)
{
    for (long k = 0; proxies && proxies[k]; ++k)
        object_free(proxies[k]);
    if (proxies)
        sysmem_freeptr(proxies);
}

void patcherdomain_freeoutlets(t_object *, void **outlets)
{
    if (outlets)
        sysmem_freeptr(outlets);
}

/* Name spaces. */

long patcherdomain_namespace_init(t_symbol *name_space, t_symbol *factory)
{
    if (!name_space)
        return ERR_BAD_POINTER;
    t_symbol *factories = sym("jpatcher_classfactory");
    if (factory && !object_findregistered(factories, name_space)) {
        if (void *f = object_new(sym("nobox"), factories, name_space, factory))
            object_register(factories, name_space, f);
    }
    if (class_findbyname(name_space, sym("newobj")))
        return 0;
    long err = 0;
    for (const char *name : {"newobj", "comment"})
        err = class_copy(sym("box"), sym(name), name_space, sym(name));
    return err;
}

long patcherdomain_class_register(t_symbol *name_space, t_class *cls)
{
    if (!cls)
        return 0;
    cls->c_flags &= ~static_cast<t_ptr_uint>(CLASS_FLAG_BOX);
    class_register(name_space, cls);
    cls->c_flags |= CLASS_FLAG_BOX;
    return 0;
}

}
