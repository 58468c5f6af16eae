// Dependency graphs: the graph record and its class.
#include "core/containers/multigraph.h"

#include "core/object/dispatch.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <mutex>

namespace {

std::once_flag s_class_once;
t_class *s_graph_class = nullptr;

void make_class()
{
    t_class *c = class_new("graph", fn_cast<method>(multigraph_new), fn_cast<method>(multigraph_free),
                           sizeof(t_multigraph), nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    class_register(gensym("nobox"), c);
    s_graph_class = c;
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

} // namespace

void multigraph_initclass()
{
    std::call_once(s_class_once, make_class);
}

extern "C" {

void multinode_init(void)
{
    gensym("add");
}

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
    // The source and sink lists refer to nodes the node list owns.
    free_list(&x->m_sources);
    free_list(&x->m_sinks);
    free_list(&x->m_nodes);
    free_list(&x->m_edges);
}

}
