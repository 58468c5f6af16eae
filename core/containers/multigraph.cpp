// Dependency graphs: nodes, edges, graphs, walks and their classes.
#include "core/containers/multigraph.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <mutex>
#include <unordered_set>
#include <vector>

namespace {

std::once_flag s_graph_once;
std::once_flag s_node_once;
t_class *s_graph_class = nullptr;
t_class *s_node_class = nullptr;
t_class *s_edge_class = nullptr;

void make_graph_class()
{
    t_class *c = class_new("graph", fn_cast<method>(multigraph_new), fn_cast<method>(multigraph_free),
                           sizeof(t_multigraph), nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    class_register(gensym("nobox"), c);
    s_graph_class = c;
}

t_class *registered(t_class *c)
{
    if (c)
        class_register(gensym("nobox"), c);
    return c;
}

void make_node_classes()
{
    s_node_class = registered(class_new("multinode", nullptr, fn_cast<method>(multinode_free), sizeof(t_multinode),
                                        nullptr, 0));
    s_edge_class = registered(class_new("multiedge", nullptr, fn_cast<method>(multiedge_free), sizeof(t_multiedge),
                                        nullptr, 0));
    multigraph_scheduler_initclass();
    gensym("add");
}

t_linklist *list_with(t_atom_long flags)
{
    t_linklist *list = linklist_new();
    if (list)
        linklist_flags(list, flags);
    return list;
}

void free_list(t_linklist **list)
{
    if (*list)
        object_free(*list);
    *list = nullptr;
}

// What a node or edge owns, freed as its flags say.
void release_owned(void *item, t_atom_long flags)
{
    if (!item || flags == CONTAINER_FLAG_REF || flags == CONTAINER_FLAG_DATA)
        return;
    if (flags == CONTAINER_FLAG_MEMORY)
        sysmem_freeptr(item);
    else
        object_free(item);
}

// Port lists kept by number: those below count stay, new ones are empty.
// False when a list cannot be had; the old array is then left as it was.
bool resize_ports(t_linklist ***ports, t_atom_long old_count, t_atom_long count)
{
    t_linklist **fresh = nullptr;
    if (count > 0) {
        fresh = static_cast<t_linklist **>(sysmem_newptrclear(sizeof(t_linklist *) * count));
        if (!fresh)
            return false;
    }
    for (t_atom_long i = 0; i < count; ++i) {
        fresh[i] = i < old_count && *ports ? (*ports)[i] : list_with(CONTAINER_FLAG_REF);
        if (!fresh[i]) {
            for (t_atom_long j = old_count; j < i; ++j)
                object_free(fresh[j]);
            sysmem_freeptr(fresh);
            return false;
        }
    }
    for (t_atom_long i = count; *ports && i < old_count; ++i)
        if ((*ports)[i])
            object_free((*ports)[i]);
    if (*ports)
        sysmem_freeptr(*ports);
    *ports = fresh;
    return true;
}

bool port_ok(t_linklist **ports, t_atom_long count, t_atom_long n)
{
    return ports && n >= 0 && n < count && ports[n];
}

struct walk {
    long flags;
    method fn;
    void *arg;
    std::unordered_set<void *> passed; // with the visit-once flag
    bool stopped = false;

    // False when the walk is to end.
    bool pass(void *item)
    {
        if ((flags & MULTINODE_ITER_ONCE) && !passed.insert(item).second)
            return false;
        void *r = fn_cast<void *(*)(void *, void *)>(fn)(item, arg);
        if (r && (flags & MULTINODE_ITER_STOP))
            stopped = true;
        return true;
    }

    void from(t_multinode *x)
    {
        bool upstream = flags & MULTINODE_ITER_UPSTREAM;
        t_linklist **ports = upstream ? x->m_inlets : x->m_outlets;
        t_atom_long count = upstream ? x->m_numinlets : x->m_numoutlets;
        if (!(upstream ? x->m_numincoming : x->m_numoutgoing))
            return;
        for (t_atom_long i = 0; ports && i < count && !stopped; ++i) {
            // The port lists are copied first: fn may edit the graph.
            std::vector<t_multiedge *> edges;
            multigraph_each_edge(ports[i], [&](t_multiedge *e) { edges.push_back(e); });
            for (t_multiedge *e : edges) {
                if (stopped)
                    return;
                t_multinode *next = upstream ? e->e_src : e->e_dst;
                void *item = flags & MULTINODE_ITER_EDGES ? static_cast<void *>(e)
                             : flags & MULTINODE_ITER_OBJECTS ? next->m_object
                                                              : static_cast<void *>(next);
                if (!pass(item) || stopped)
                    continue;
                if (!(flags & MULTINODE_ITER_NEIGHBOURS) && next)
                    from(next);
            }
        }
    }
};

void notify(t_multigraph *x, const char *what, void *data)
{
    object_notify(x, gensym(what), data);
}

} // namespace

void multigraph_initclass()
{
    std::call_once(s_graph_once, make_graph_class);
}

extern "C" {

void multinode_init(void)
{
    std::call_once(s_node_once, make_node_classes);
}

/* Nodes and edges. */

t_multinode *multinode_new(t_atom_long inlets, t_atom_long outlets, void *object, t_atom_long flags)
{
    multinode_init();
    auto *x = static_cast<t_multinode *>(s_node_class ? object_alloc(s_node_class) : nullptr);
    if (!x)
        return nullptr;
    x->m_flags = flags;
    multinode_resizeio(x, inlets, outlets);
    if ((inlets > 0 && !x->m_inlets) || (outlets > 0 && !x->m_outlets)) {
        object_free(x);
        return nullptr;
    }
    x->m_object = object;
    return x;
}

void multinode_free(t_multinode *x)
{
    if (!x)
        return;
    resize_ports(&x->m_inlets, x->m_numinlets, 0);
    resize_ports(&x->m_outlets, x->m_numoutlets, 0);
    x->m_numinlets = x->m_numoutlets = 0;
    release_owned(x->m_object, x->m_flags);
    x->m_object = nullptr;
}

long multinode_resizeio(t_multinode *x, t_atom_long inlets, t_atom_long outlets)
{
    if (!x)
        return -1;
    inlets = inlets < 0 ? 0 : inlets;
    outlets = outlets < 0 ? 0 : outlets;
    if (resize_ports(&x->m_inlets, x->m_numinlets, inlets))
        x->m_numinlets = inlets;
    if (resize_ports(&x->m_outlets, x->m_numoutlets, outlets))
        x->m_numoutlets = outlets;
    return -1;
}

t_multiedge *multiedge_new(t_multinode *src, t_atom_long outlet, t_multinode *dst, t_atom_long inlet, void *data,
                           t_atom_long flags)
{
    multinode_init();
    if (!src || !dst || !port_ok(src->m_outlets, src->m_numoutlets, outlet) ||
        !port_ok(dst->m_inlets, dst->m_numinlets, inlet))
        return nullptr;
    auto *e = static_cast<t_multiedge *>(s_edge_class ? object_alloc(s_edge_class) : nullptr);
    if (!e)
        return nullptr;
    e->e_flags = flags;
    e->e_data = data;
    e->e_src = src;
    e->e_outlet = outlet;
    e->e_dst = dst;
    e->e_inlet = inlet;
    linklist_append(src->m_outlets[outlet], e);
    linklist_append(dst->m_inlets[inlet], e);
    return e;
}

t_multiedge *multinode_connect(t_multinode *src, t_atom_long outlet, t_multinode *dst, t_atom_long inlet,
                               void *data, t_atom_long flags)
{
    t_multiedge *e = multiedge_new(src, outlet, dst, inlet, data, flags);
    if (e) {
        ++src->m_numoutgoing;
        ++dst->m_numincoming;
    }
    return e;
}

long multinode_edgecmpfn(t_multiedge *edge, t_multiedge *key)
{
    return edge && key && edge->e_src == key->e_src && edge->e_outlet == key->e_outlet &&
           edge->e_dst == key->e_dst && edge->e_inlet == key->e_inlet;
}

t_multiedge *multinode_disconnect(t_multinode *src, t_atom_long outlet, t_multinode *dst, t_atom_long inlet)
{
    if (!src || !dst || !port_ok(src->m_outlets, src->m_numoutlets, outlet))
        return nullptr;
    t_multiedge key{};
    key.e_src = src;
    key.e_outlet = outlet;
    key.e_dst = dst;
    key.e_inlet = inlet;
    void *found = nullptr;
    linklist_findfirst(src->m_outlets[outlet], &found, fn_cast<method>(multinode_edgecmpfn), &key);
    auto *e = static_cast<t_multiedge *>(found);
    if (!e)
        return nullptr;
    --src->m_numoutgoing;
    --dst->m_numincoming;
    multiedge_disconnect(e, nullptr);
    return e;
}

void multiedge_disconnect(t_multiedge *edge, t_multinode *node)
{
    if (!edge)
        return;
    if (edge->e_src && edge->e_src != node && port_ok(edge->e_src->m_outlets, edge->e_src->m_numoutlets, edge->e_outlet))
        linklist_chuckobject(edge->e_src->m_outlets[edge->e_outlet], edge);
    if (edge->e_dst && edge->e_dst != node && port_ok(edge->e_dst->m_inlets, edge->e_dst->m_numinlets, edge->e_inlet))
        linklist_chuckobject(edge->e_dst->m_inlets[edge->e_inlet], edge);
}

void multiedge_free(t_multiedge *x)
{
    if (!x)
        return;
    release_owned(x->e_data, x->e_flags);
    x->e_data = nullptr;
}

void multinode_iterfun(t_multinode *x, long flags, method fn, void *arg)
{
    if (!x || !fn)
        return;
    walk w{flags, fn, arg, {}};
    if ((flags & MULTINODE_ITER_START) && !(flags & MULTINODE_ITER_EDGES)) {
        void *item = flags & MULTINODE_ITER_OBJECTS ? x->m_object : static_cast<void *>(x);
        w.pass(item);
        if (w.stopped)
            return;
    }
    w.from(x);
}

long multinode_findfn(void *item, t_multinode_search *search, void *a2, void *a3)
{
    if (!search)
        return 0;
    bool match = search->callback
                     ? fn_cast<long (*)(void *, void *, void *, void *)>(search->callback)(item, search->target, a2,
                                                                                            a3) != 0
                     : item == search->target;
    if (match)
        search->found = item;
    return match ? 1 : 0;
}

long multinode_hasdescendant(t_multinode *x, t_multinode *other)
{
    if (!x || !other)
        return 0;
    t_multinode_search search{nullptr, other, nullptr};
    multinode_iterfun(x, MULTINODE_ITER_ONCE | MULTINODE_ITER_STOP, fn_cast<method>(multinode_findfn), &search);
    return search.found ? 1 : 0;
}

t_linklist *multinode_dependency_chain(t_multinode *x, t_multinode **loop)
{
    return multigraph_order(&x, 1, loop);
}

/* Graphs. */

t_multigraph *multigraph_new(t_object *owner, t_atom_long flags)
{
    multigraph_initclass();
    auto *x = static_cast<t_multigraph *>(s_graph_class ? object_alloc(s_graph_class) : nullptr);
    if (!x)
        return nullptr;
    x->m_flags = flags;
    x->m_owner = owner;
    x->m_nodes = list_with(CONTAINER_FLAG_OBJ);
    x->m_edges = list_with(CONTAINER_FLAG_OBJ);
    x->m_sources = list_with(CONTAINER_FLAG_REF);
    x->m_sinks = list_with(CONTAINER_FLAG_REF);
    if (!x->m_nodes || !x->m_edges || !x->m_sources || !x->m_sinks) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void multigraph_free(t_multigraph *x)
{
    if (!x)
        return;
    // The source and sink lists refer to nodes the node list owns; the
    // nodes go before the edges, which their port lists still name.
    free_list(&x->m_sources);
    free_list(&x->m_sinks);
    free_list(&x->m_nodes);
    free_list(&x->m_edges);
}

t_atom_long multigraph_add(t_multigraph *x, t_multinode *node)
{
    if (!x || !node)
        return 0;
    linklist_append(x->m_nodes, node);
    if (!node->m_numincoming)
        linklist_append(x->m_sources, node);
    if (!node->m_numoutgoing)
        linklist_append(x->m_sinks, node);
    notify(x, "add", node);
    return linklist_getsize(x->m_nodes);
}

long multigraph_disconnectnode(t_multigraph *x, t_multinode *node)
{
    if (!x || !node)
        return 0;
    auto drop_all = [x](t_linklist **ports, t_atom_long count) {
        for (t_atom_long i = 0; ports && i < count; ++i)
            while (auto *e = static_cast<t_multiedge *>(linklist_getindex(ports[i], 0)))
                if (multigraph_disconnect(x, e->e_src, e->e_outlet, e->e_dst, e->e_inlet) != 0)
                    break;
    };
    drop_all(node->m_inlets, node->m_numinlets);
    drop_all(node->m_outlets, node->m_numoutlets);
    return 0;
}

t_atom_long multigraph_remove(t_multigraph *x, t_multinode *node)
{
    if (!x || !node)
        return 0;
    multigraph_disconnectnode(x, node);
    linklist_chuckobject(x->m_nodes, node);
    if (!node->m_numincoming)
        linklist_chuckobject(x->m_sources, node);
    if (!node->m_numoutgoing)
        linklist_chuckobject(x->m_sinks, node);
    notify(x, "remove", node);
    return linklist_getsize(x->m_nodes);
}

long multigraph_connect(t_multigraph *x, t_multinode *src, t_atom_long outlet, t_multinode *dst, t_atom_long inlet,
                        void *data, t_atom_long flags)
{
    // An edge from a node to itself closes a loop too, though no walk from
    // the node passes the node again.
    if (!x || !src || !dst || src == dst || multinode_hasdescendant(dst, src))
        return -1;
    return multigraph_connect_relaxed(x, src, outlet, dst, inlet, data, flags);
}

long multigraph_connect_relaxed(t_multigraph *x, t_multinode *src, t_atom_long outlet, t_multinode *dst,
                                t_atom_long inlet, void *data, t_atom_long flags)
{
    if (!x || !src || !dst)
        return -1;
    t_multinode src_before = *src;
    t_multinode dst_before = *dst;
    t_multiedge *e = multinode_connect(src, outlet, dst, inlet, data, flags);
    if (!e)
        return -1;
    linklist_append(x->m_edges, e);
    multigraph_updatefast(x, src, &src_before);
    if (dst != src)
        multigraph_updatefast(x, dst, &dst_before);
    notify(x, "connect", e);
    return 0;
}

long multigraph_disconnect(t_multigraph *x, t_multinode *src, t_atom_long outlet, t_multinode *dst,
                           t_atom_long inlet)
{
    if (!x || !src || !dst)
        return 0;
    t_multinode src_before = *src;
    t_multinode dst_before = *dst;
    t_multiedge *e = multinode_disconnect(src, outlet, dst, inlet);
    if (!e)
        return -1;
    notify(x, "disconnect", e);
    linklist_chuckobject(x->m_edges, e);
    object_free(e);
    multigraph_updatefast(x, src, &src_before);
    if (dst != src)
        multigraph_updatefast(x, dst, &dst_before);
    return 0;
}

t_atom_long multigraph_updatefast(t_multigraph *x, t_multinode *node, const t_multinode *before)
{
    if (!x || !node || !before)
        return 0;
    auto update = [node](t_linklist *list, t_atom_long was, t_atom_long now) {
        if (!was && now)
            linklist_chuckobject(list, node);
        else if (was && !now)
            linklist_append(list, node);
    };
    update(x->m_sources, before->m_numincoming, node->m_numincoming);
    update(x->m_sinks, before->m_numoutgoing, node->m_numoutgoing);
    return linklist_getsize(x->m_sources) + linklist_getsize(x->m_sinks);
}

t_linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **loop)
{
    if (loop)
        *loop = nullptr;
    if (!x)
        return nullptr;
    std::vector<t_multinode *> sinks;
    multigraph_each<t_multinode>(x->m_sinks, [&](t_multinode *n) { sinks.push_back(n); });
    return multigraph_order(sinks.data(), sinks.size(), loop);
}

}
