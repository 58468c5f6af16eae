/*
 * Times two jobs on a dependency graph: running a callback on its nodes with a number of workers,
 * and building the ordered list of its nodes. Each benchmark makes its graph and all the edges
 * before the timed loop, and the first graph made also starts the kernel. For the parallel run a
 * scheduler is made from the finished graph and an iterator from the scheduler; a pass is an
 * execute followed by a complete. They are released in the opposite order, the graph last as it
 * leaves scope.
 */
#include "core/containers/multigraph.h"

#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sysparallel.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct graph {
    t_multigraph *g;
    // Bare pointers in the order added, so that edge() can name a node by its index. The
    // destructor frees g alone.
    std::vector<t_multinode *> nodes;

    explicit graph(int n)
    {
        static const bool started = [] {
            zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
            return true;
        }();
        (void)started;
        g = multigraph_new(nullptr, 0);
        for (int i = 0; i < n; ++i) {
            nodes.push_back(multinode_new(2, 2, nullptr, 2));
            multigraph_add(g, nodes.back());
        }
    }
    ~graph() { object_free(g); }

    void edge(int from, int outlet, int to, int inlet)
    {
        multigraph_connect_relaxed(g, nodes[from], outlet, nodes[to], inlet, nullptr, 1);
    }
};

// 20 layers of 50 nodes; each takes two inputs from the layer above.
void make_layers(graph &x)
{
    // The fixed seed gives the same edges on every run, so timings can be compared.
    std::mt19937 random(7);
    const int width = 50;
    for (int i = width; i < static_cast<int>(x.nodes.size()); ++i) {
        // The first node of the layer above: for i = 120 it is (2 - 1) * 50 = 50, so the inputs
        // come from nodes 50 to 99. Edges run from a lower index to a higher one, which rules out
        // cycles.
        int above = (i / width - 1) * width;
        x.edge(above + static_cast<int>(random() % width), 0, i, 0);
        x.edge(above + static_cast<int>(random() % width), 1, i, 1);
    }
}

// A little work a node, so that workers have something to share.
void work(t_sysparallel_worker *, t_multinode *node, void *)
{
    // Volatile, so that the compiler has to carry out all 2,000 steps though the result is not
    // used.
    volatile double v = 1;
    for (int i = 0; i < 2000; ++i)
        v = v * 1.0000001 + static_cast<double>(node->m_numincoming);
}

void BM_run_1000_nodes(benchmark::State &state)
{
    graph x(1000);
    make_layers(x);
    t_multigraph_scheduler *sched = multigraph_scheduler_new(x.g);
    t_multigraph_parallel_iterator *it = multigraph_parallel_iterator_new(
        sched, nullptr, work, static_cast<long>(state.range(0)), SYSPARALLEL_PRIORITY_TASK_LOCAL);
    for (auto _ : state) {
        multigraph_parallel_iterator_execute(it);
        multigraph_scheduler_complete(sched);
    }
    multigraph_parallel_iterator_free(it);
    object_free(sched);
}
// The argument is the worker count. Real time is measured because the main thread's CPU time would
// miss what other workers do.
BENCHMARK(BM_run_1000_nodes)->Arg(1)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_order_1000_nodes(benchmark::State &state)
{
    graph x(1000);
    make_layers(x);
    for (auto _ : state) {
        t_linklist *order = multigraph_dependency_chain(x.g, nullptr);
        object_free(order);
    }
}
BENCHMARK(BM_order_1000_nodes)->Unit(benchmark::kMicrosecond);

// Rungs of two nodes, each feeding both nodes of the next rung: the literal
// ordering shifts 2^rungs - 2 times.
void BM_order_ladder(benchmark::State &state)
{
    const int rungs = static_cast<int>(state.range(0));
    graph x(2 * rungs);
    // Rung r holds nodes 2r and 2r + 1, and each inlet gets one edge. With r = 1, a = 0 and b = 1,
    // outlet 1 of node 2 feeds inlet 0 of node 5.
    for (int r = 0; r + 1 < rungs; ++r)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                x.edge(2 * r + a, b, 2 * (r + 1) + b, a);
    for (auto _ : state) {
        t_linklist *order = multigraph_dependency_chain(x.g, nullptr);
        object_free(order);
    }
}
BENCHMARK(BM_order_ladder)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

} // namespace
