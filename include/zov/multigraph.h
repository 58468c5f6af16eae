/* Dependency graphs: objects of the "nobox" class "graph" whose nodes have
   numbered inlets and outlets joined by edges. A graph answers whether a new
   edge would close a loop, orders its nodes so that every node follows the
   nodes that feed it, and drives runs in which a node is handed to a worker
   once all its inputs have finished. Valid C and C++. */
#ifndef ZOV_MULTIGRAPH_H
#define ZOV_MULTIGRAPH_H

#include "zov/linklist.h"
#include "zov/sysparallel.h"
#include "zov/systhread.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct zovclass;

/* The layouts are fixed; change them only through the functions. */

typedef struct multinode {
    t_object m_ob;
    t_atom_long m_flags;        /* 1 or 2: object not owned; 4: a memory block; else an object */
    void *m_object;
    t_atom_long m_numinlets;
    t_linklist **m_inlets;      /* one list of arriving edges per inlet */
    t_atom_long m_numincoming;
    t_atom_long m_numoutlets;
    t_linklist **m_outlets;     /* one list of leaving edges per outlet */
    t_atom_long m_numoutgoing;
    int32_t m_completed;        /* inputs finished in the current run; changed atomically */
} multinode;
typedef multinode t_multinode;

typedef struct multiedge {
    t_object e_ob;
    t_atom_long e_flags;        /* ownership of the data, as for a node's object */
    void *e_data;
    t_multinode *e_src;
    t_atom_long e_outlet;
    t_multinode *e_dst;
    t_atom_long e_inlet;
} multiedge;
typedef multiedge t_multiedge;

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

typedef struct multigraph_scheduler {
    t_object s_ob;
    t_systhread_mutex s_mutex;
    t_systhread_cond s_cond;
    t_multigraph *s_graph;
    t_linklist *s_pending;      /* not yet handed out, in dependency order */
    t_linklist *s_done;         /* handed out in this run */
    t_atom_long s_active;       /* workers not waiting */
    t_atom_long s_ready;        /* ready nodes waiting; -1 once the run has ended */
} multigraph_scheduler;
typedef multigraph_scheduler t_multigraph_scheduler;

/* callback(worker, node, data) */
typedef void (*multigraph_parallel_callback)(t_sysparallel_worker *worker, t_multinode *node, void *data);

typedef struct multigraph_parallel_iterator {
    t_sysparallel_task *i_task;
    t_multigraph_scheduler *i_sched;
    void *i_data;
    multigraph_parallel_callback i_callback;
} multigraph_parallel_iterator;
typedef multigraph_parallel_iterator t_multigraph_parallel_iterator;

/* Walk flags of multinode_iterfun. */
enum {
    MULTINODE_ITER_UPSTREAM = 1,
    MULTINODE_ITER_EDGES = 2,
    MULTINODE_ITER_OBJECTS = 4,
    MULTINODE_ITER_ONCE = 8,
    MULTINODE_ITER_STOP = 0x10,
    MULTINODE_ITER_NEIGHBOURS = 0x20,
    MULTINODE_ITER_START = 0x40
};

/* The search record of multinode_findfn: with a callback, its answer for
   (item, target) decides; without, the item must be the target. */
typedef struct multinode_search {
    method callback;
    void *target;
    void *found;
} t_multinode_search;

/* The node classes' start-up step; interns "add". */
ZOV_API void multinode_init(void);

ZOV_API t_multinode *multinode_new(t_atom_long inlets, t_atom_long outlets, void *object, t_atom_long flags);
/* A node must leave its graph before it is freed. */
ZOV_API void multinode_free(t_multinode *x);
ZOV_API t_multiedge *multinode_connect(t_multinode *src, t_atom_long outlet, t_multinode *dst, t_atom_long inlet,
                                       void *data, t_atom_long flags);
ZOV_API t_multiedge *multiedge_new(t_multinode *src, t_atom_long outlet, t_multinode *dst, t_atom_long inlet,
                                   void *data, t_atom_long flags);
/* The edge found is removed from both lists but not freed. */
ZOV_API t_multiedge *multinode_disconnect(t_multinode *src, t_atom_long outlet, t_multinode *dst, t_atom_long inlet);
/* 1 when edge joins the same ports as key. */
ZOV_API long multinode_edgecmpfn(t_multiedge *edge, t_multiedge *key);
ZOV_API void multiedge_disconnect(t_multiedge *edge, t_multinode *node);
ZOV_API void multiedge_free(t_multiedge *x);
ZOV_API long multinode_resizeio(t_multinode *x, t_atom_long inlets, t_atom_long outlets);
/* fn(item, arg) */
ZOV_API void multinode_iterfun(t_multinode *x, long flags, method fn, void *arg);
ZOV_API long multinode_hasdescendant(t_multinode *x, t_multinode *other);
ZOV_API long multinode_findfn(void *item, t_multinode_search *search, void *a2, void *a3);
/* The node and everything upstream of it, every node after the nodes that
   feed it; null over a loop, with loop set to where it closed. The list does
   not own its items. */
ZOV_API t_linklist *multinode_dependency_chain(t_multinode *x, t_multinode **loop);

/* An empty graph, or null when it or one of its lists cannot be had. Freed
   with object_free. */
ZOV_API t_multigraph *multigraph_new(t_object *owner, t_atom_long flags);
/* The destructor: the source and sink lists without their items, then the
   node and edge lists with theirs. */
ZOV_API void multigraph_free(t_multigraph *x);
ZOV_API t_atom_long multigraph_add(t_multigraph *x, t_multinode *node);
ZOV_API t_atom_long multigraph_remove(t_multigraph *x, t_multinode *node);
ZOV_API long multigraph_disconnectnode(t_multigraph *x, t_multinode *node);
/* -1 for a missing argument, a bad port or an edge that would close a loop. */
ZOV_API long multigraph_connect(t_multigraph *x, t_multinode *src, t_atom_long outlet, t_multinode *dst,
                                t_atom_long inlet, void *data, t_atom_long flags);
ZOV_API long multigraph_connect_relaxed(t_multigraph *x, t_multinode *src, t_atom_long outlet, t_multinode *dst,
                                        t_atom_long inlet, void *data, t_atom_long flags);
ZOV_API long multigraph_disconnect(t_multigraph *x, t_multinode *src, t_atom_long outlet, t_multinode *dst,
                                   t_atom_long inlet);
ZOV_API t_atom_long multigraph_updatefast(t_multigraph *x, t_multinode *node, const t_multinode *before);
ZOV_API t_linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **loop);

/* Null over a graph with a loop. */
ZOV_API t_multigraph_scheduler *multigraph_scheduler_new(t_multigraph *graph);
ZOV_API t_multinode *multigraph_scheduler_acquire(t_multigraph_scheduler *x);
ZOV_API long multigraph_scheduler_release(t_multigraph_scheduler *x, t_multinode *node);
ZOV_API void multigraph_scheduler_complete(t_multigraph_scheduler *x);
ZOV_API void multigraph_scheduler_free(t_multigraph_scheduler *x);

ZOV_API t_multigraph_parallel_iterator *multigraph_parallel_iterator_new(t_multigraph_scheduler *sched, void *data,
                                                                         multigraph_parallel_callback callback,
                                                                         long workers, long taskflags);
ZOV_API void multigraph_parallel_iterator_scheduler(t_multigraph_parallel_iterator *x,
                                                    t_multigraph_scheduler *sched);
ZOV_API void multigraph_parallel_iterator_data(t_multigraph_parallel_iterator *x, void *data);
ZOV_API long multigraph_parallel_iterator_execute(t_multigraph_parallel_iterator *x);
ZOV_API void multigraph_parallel_iterator_workerproc(t_sysparallel_worker *worker);
ZOV_API void multigraph_parallel_iterator_free(t_multigraph_parallel_iterator *x);

/* Patcher domains: boxes of one patcher that form a graph of their own,
   one node per box, one edge per patch cord between such boxes. Objects of
   a domain call these from their box methods. The graph is registered in
   the box's patcher (the patcher is the name space) under the domain's
   name and goes with its last node.

   A domain object answers, by typed call with a result atom:
   "patcherdomain_getdomain" (direction, port): the domain of a port
   (direction 1 an outlet, 0 an inlet); "patcherdomain_getmultigraph"
   (domain): its graph; "patcherdomain_getmultinode" (domain, direction,
   port): the node serving the port. */

/* A node for the box, added to the patcher's graph of that name (made
   when there is none); *graph (may be null) receives the graph. Null when
   the box has no patcher or the node cannot be made. */
ZOV_API t_multinode *patcherdomain_node_new(t_object *box, t_symbol *name, t_atom_long inlets, t_atom_long outlets,
                                            t_multigraph **graph);
/* Removes and frees the node; the graph goes with its last node. 0. */
ZOV_API long patcherdomain_node_free(t_object *box, t_symbol *name, t_multinode *node);
/* A "connectionaccept" answer: 1 when both nodes exist and the cord would
   close no loop, else 0. */
ZOV_API long patcherdomain_simple_connectionaccept(t_object *src, t_object *dst, long outlet, long inlet);
/* A "patchlineupdate" answer, acting only when box is src: kind 0 removes
   the cord's edge, 1 adds it (the failure code, with a console error, when
   it would close a loop), 2 re-sorts the outlet's edges. */
ZOV_API long patcherdomain_simple_patchlineupdate(t_object *box, t_object *cord, long kind, t_object *src,
                                                  long outlet, t_object *dst, long inlet);
/* 1 when a's cord ends right of b's, or at the same x lower down: sorted
   with it, the greatest x comes first, as the outlet sends. */
ZOV_API long patcherdomain_patchline_cmpfn(t_multiedge *a, t_multiedge *b);

/* Port arrays are null-terminated blocks from sysmem_newptr; the proxies
   and outlets in them belong to the box. */
/* Proxies for inlets 1 to count - 1 and a null, or a null array for a
   count below 2. 0. */
ZOV_API long patcherdomain_makeinlets(t_object *box, long count, void ***proxies, t_atom_long *stuffloc);
/* count outlets of the type, left to right, and a null; a null array for a
   count below 1. 0. */
ZOV_API long patcherdomain_makeoutlets(t_object *box, long count, void ***outlets, t_symbol *type);
/* The same with outlet k of types[k]: types null, no type; ntypes -1, the
   first type for all; else types[k] when k < ntypes and it is not null. */
ZOV_API long patcherdomain_makeoutlets_with_types(t_object *box, long count, void ***outlets, long ntypes,
                                                  t_symbol **types);
/* Grows or shrinks the proxies to newcount inlets (the first inlet is no
   proxy unless the class has none of its own); replaces the array. 0. */
ZOV_API long patcherdomain_inlets_resize(t_object *box, long newcount, void ***proxies, long oldcount);
/* Grows or shrinks the outlets, kept ones retyped as for
   patcherdomain_makeoutlets_with_types (unchanged with types null); below
   1 deletes every outlet and leaves a null array. 0. */
ZOV_API long patcherdomain_outlets_resize_with_types(t_object *box, long newcount, void ***outlets, long oldcount,
                                                     long ntypes, t_symbol **types);
/* One type for every outlet, or none (kept outlets lose theirs) for a null
   type name. */
ZOV_API long patcherdomain_outlets_resize(t_object *box, long newcount, void ***outlets, long oldcount,
                                          const char *type_name);
/* Frees the proxies, then the array. */
ZOV_API void patcherdomain_freeinlets(t_object *box, void **proxies);
/* Frees the array only. */
ZOV_API void patcherdomain_freeoutlets(t_object *box, void **outlets);
/* Gives the name space the classes "newobj" and "comment" of "box" (and,
   with a factory, a "jpatcher_classfactory" object registered under the
   name space's name): 0 when it has "newobj" already, else the last copy's
   result. */
ZOV_API long patcherdomain_namespace_init(t_symbol *name_space, t_symbol *factory);
/* Registers the class in the name space without what box classes get. 0. */
ZOV_API long patcherdomain_class_register(t_symbol *name_space, struct zovclass *cls);

ZOV_EXTERN_C_END

#endif
