// Dependency graphs: the classes and the helpers their files share.
#pragma once

#include "zov/multigraph.h"

#include <cstddef>

// Makes and registers the class "graph" in "nobox"; later calls do nothing.
void multigraph_initclass();

// Makes the class "multigraph_scheduler"; part of multinode_init.
void multigraph_scheduler_initclass();

// Calls f(item) for every item of a graph's list, in order. Graphs are
// edited on one thread and a scheduler's lists are guarded by its mutex, so
// the elements are read without the list's lock.
template <typename T, typename F>
void multigraph_each(t_linklist *list, F &&f)
{
    if (!list)
        return;
    for (linklistelem *e = list->l_head; e; e = e->le_next)
        if (e->le_item && !e->le_removed)
            f(static_cast<T *>(e->le_item));
}

template <typename F>
void multigraph_each_edge(t_linklist *list, F &&f)
{
    multigraph_each<t_multiedge>(list, f);
}

// Calls f(edge) for every edge arriving at the node, inlet by inlet.
template <typename F>
void multigraph_each_incoming(const t_multinode *x, F &&f)
{
    for (t_atom_long i = 0; x->m_inlets && i < x->m_numinlets; ++i)
        multigraph_each_edge(x->m_inlets[i], f);
}

// The dependency order from the given start nodes, visited in turn; null
// over a loop, with *loop set to the node where it closed.
t_linklist *multigraph_order(t_multinode *const *starts, size_t count, t_multinode **loop);
