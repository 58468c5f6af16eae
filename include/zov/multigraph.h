/* Dependency graphs: objects of the "nobox" class "graph" whose nodes have
   numbered inlets and outlets joined by edges. So far a graph is made and
   freed empty; nodes, edges, ordering and the parallel scheduler are yet to
   come. Valid C and C++. */
#ifndef ZOV_MULTIGRAPH_H
#define ZOV_MULTIGRAPH_H

#include "zov/linklist.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The layout is fixed; change it only through the functions. */
typedef struct multigraph {
    t_object m_ob;
    t_atom_long m_flags;  /* the user's; the graph does not read them */
    t_object *m_owner;    /* not owned */
    t_linklist *m_nodes;  /* owns its nodes */
    t_linklist *m_edges;  /* owns its edges */
    t_linklist *m_sources; /* nodes without incoming edges; not owned */
    t_linklist *m_sinks;  /* nodes without outgoing edges; not owned */
} multigraph;
typedef multigraph t_multigraph;

/* The node classes' start-up step; interns "add". */
ZOV_API void multinode_init(void);
/* An empty graph, or null when it or one of its lists cannot be had. Freed
   with object_free. */
ZOV_API t_multigraph *multigraph_new(t_object *owner, t_atom_long flags);
/* The destructor: the source and sink lists without their items, then the
   node and edge lists with theirs. */
ZOV_API void multigraph_free(t_multigraph *x);

ZOV_EXTERN_C_END

#endif
