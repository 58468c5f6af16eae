// Runs over a dependency graph: nodes are handed out once every node that
// feeds them has been released, to as many workers as there is work.
#include "core/containers/multigraph.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysparallel.h"
#include "zov/systhread.h"

#include <atomic>

namespace {

t_class *s_scheduler_class = nullptr;

std::atomic_ref<int32_t> completed(t_multinode *x)
{
    return std::atomic_ref<int32_t>(x->m_completed);
}

bool is_ready(t_multinode *x)
{
    return completed(x).load() >= x->m_numincoming;
}

t_linklist *unlocked_list(t_linklist *list)
{
    if (list) {
        linklist_flags(list, CONTAINER_FLAG_REF);
        linklist_readonly(list, 1);
    }
    return list;
}

// The ready count when a run starts: the graph's sources.
t_atom_long source_count(const t_multigraph_scheduler *x)
{
    return x->s_graph ? linklist_getsize(x->s_graph->m_sources) : 0;
}

void wake_one_if_needed(t_multigraph_scheduler *x, t_atom_long ready, t_atom_long active)
{
    if (ready > active)
        systhread_cond_signal(x->s_cond);
}

} // namespace

void multigraph_scheduler_initclass()
{
    s_scheduler_class = class_new("multigraph_scheduler", nullptr, fn_cast<method>(multigraph_scheduler_free),
                                  sizeof(t_multigraph_scheduler), nullptr, 0);
    if (s_scheduler_class)
        class_register(gensym("nobox"), s_scheduler_class);
}

extern "C" {

t_multigraph_scheduler *multigraph_scheduler_new(t_multigraph *graph)
{
    multinode_init();
    if (!graph || !s_scheduler_class)
        return nullptr;
    // Over a loop there is no order to run in.
    t_linklist *order = multigraph_dependency_chain(graph, nullptr);
    if (!order)
        return nullptr;
    auto *x = static_cast<t_multigraph_scheduler *>(object_alloc(s_scheduler_class));
    if (!x) {
        object_free(order);
        return nullptr;
    }
    x->s_graph = graph;
    x->s_pending = unlocked_list(order);
    x->s_done = unlocked_list(linklist_new());
    if (!x->s_done || systhread_mutex_new(&x->s_mutex, 0) != 0 || systhread_cond_new(&x->s_cond, 0) != 0) {
        object_free(x);
        return nullptr;
    }
    x->s_ready = source_count(x);
    return x;
}

t_multinode *multigraph_scheduler_acquire(t_multigraph_scheduler *x)
{
    if (!x)
        return nullptr;
    systhread_mutex_lock(x->s_mutex);
    --x->s_active;
    while (x->s_ready == 0)
        systhread_cond_wait(x->s_cond, x->s_mutex);
    ++x->s_active;
    t_multinode *node = nullptr;
    if (x->s_ready > 0) {
        for (linklistelem *e = x->s_pending->l_head; e; e = e->le_next) {
            auto *n = static_cast<t_multinode *>(e->le_item);
            if (n && is_ready(n)) {
                node = n;
                linklist_chuckptr(x->s_pending, e);
                linklist_append(x->s_done, n);
                --x->s_ready;
                break;
            }
        }
    }
    t_atom_long ready = x->s_ready;
    t_atom_long active = x->s_active;
    systhread_mutex_unlock(x->s_mutex);
    wake_one_if_needed(x, ready, active);
    return node;
}

long multigraph_scheduler_release(t_multigraph_scheduler *x, t_multinode *node)
{
    if (!x || !node)
        return 0;
    systhread_mutex_lock(x->s_mutex);
    long newly = 0;
    if (node->m_numoutgoing) {
        for (t_atom_long i = 0; node->m_outlets && i < node->m_numoutlets; ++i)
            multigraph_each_edge(node->m_outlets[i], [&](t_multiedge *e) {
                if (completed(e->e_dst).fetch_add(1) + 1 == e->e_dst->m_numincoming)
                    ++newly;
            });
    }
    x->s_ready += newly;
    completed(node).store(0);
    bool ended = x->s_ready == 0 && linklist_getsize(x->s_pending) == 0;
    if (ended) {
        x->s_ready = -1;
        systhread_cond_broadcast(x->s_cond);
    }
    t_atom_long ready = x->s_ready;
    t_atom_long active = x->s_active;
    systhread_mutex_unlock(x->s_mutex);
    if (!ended)
        wake_one_if_needed(x, ready, active);
    return newly;
}

void multigraph_scheduler_complete(t_multigraph_scheduler *x)
{
    if (!x)
        return;
    systhread_mutex_lock(x->s_mutex);
    // The nodes handed out come first, in the order they were handed out,
    // then those an unfinished run left: every node runs again.
    multigraph_each<t_multinode>(x->s_pending, [x](t_multinode *n) { linklist_append(x->s_done, n); });
    linklist_clear(x->s_pending);
    t_linklist *next = x->s_done;
    x->s_done = x->s_pending;
    x->s_pending = next;
    multigraph_each<t_multinode>(x->s_pending, [](t_multinode *n) { completed(n).store(0); });
    x->s_active = 0;
    x->s_ready = source_count(x);
    systhread_mutex_unlock(x->s_mutex);
}

void multigraph_scheduler_free(t_multigraph_scheduler *x)
{
    if (!x)
        return;
    for (t_linklist **list : {&x->s_pending, &x->s_done})
        if (*list) {
            object_free(*list);
            *list = nullptr;
        }
    if (x->s_cond)
        systhread_cond_free(x->s_cond);
    if (x->s_mutex)
        systhread_mutex_free(x->s_mutex);
    x->s_cond = nullptr;
    x->s_mutex = nullptr;
}

/* Parallel iteration. */

t_multigraph_parallel_iterator *multigraph_parallel_iterator_new(t_multigraph_scheduler *sched, void *data,
                                                                 multigraph_parallel_callback callback, long workers,
                                                                 long taskflags)
{
    auto *x = static_cast<t_multigraph_parallel_iterator *>(sysmem_newptrclear(sizeof(t_multigraph_parallel_iterator)));
    if (!x)
        return nullptr;
    x->i_sched = sched;
    x->i_data = data ? data : x;
    x->i_callback = callback;
    x->i_task = sysparallel_task_new(x, fn_cast<method>(multigraph_parallel_iterator_workerproc), workers);
    if (x->i_task)
        x->i_task->priority = static_cast<char>(taskflags);
    return x;
}

void multigraph_parallel_iterator_scheduler(t_multigraph_parallel_iterator *x, t_multigraph_scheduler *sched)
{
    if (x)
        x->i_sched = sched;
}

void multigraph_parallel_iterator_data(t_multigraph_parallel_iterator *x, void *data)
{
    if (x)
        x->i_data = data;
}

long multigraph_parallel_iterator_execute(t_multigraph_parallel_iterator *x)
{
    if (!x || !x->i_task || !x->i_sched)
        return 0;
    t_multigraph_scheduler *sched = x->i_sched;
    systhread_mutex_lock(sched->s_mutex);
    bool idle = sched->s_ready == 0 && linklist_getsize(sched->s_pending) == 0;
    // Workers count themselves in as they start: a task may run fewer
    // than it was made with, and one counted but never running would keep
    // the others from waking.
    sched->s_active = 0;
    systhread_mutex_unlock(sched->s_mutex);
    if (idle)
        return 0;
    x->i_task->cancel = 0;
    return sysparallel_task_execute(x->i_task);
}

void multigraph_parallel_iterator_workerproc(t_sysparallel_worker *worker)
{
    auto *x = worker ? static_cast<t_multigraph_parallel_iterator *>(worker->data) : nullptr;
    t_multigraph_scheduler *sched = x ? x->i_sched : nullptr;
    if (!sched)
        return;
    systhread_mutex_lock(sched->s_mutex);
    ++sched->s_active;
    systhread_mutex_unlock(sched->s_mutex);
    while (t_multinode *node = multigraph_scheduler_acquire(sched)) {
        if (x->i_callback)
            x->i_callback(worker, node, x->i_data);
        multigraph_scheduler_release(sched, node);
    }
    systhread_mutex_lock(sched->s_mutex);
    --sched->s_active;
    systhread_mutex_unlock(sched->s_mutex);
}

void multigraph_parallel_iterator_free(t_multigraph_parallel_iterator *x)
{
    if (!x)
        return;
    if (x->i_task)
        sysparallel_task_free(x->i_task);
    sysmem_freeptr(x);
}

}
