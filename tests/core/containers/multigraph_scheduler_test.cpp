/*
 * Drives the scheduler by hand from one thread, then through the parallel iterator with several
 * worker counts. A scheduler is made once the graph has its edges; acquire hands out a ready node,
 * release counts it as a finished input of the nodes it feeds, and complete puts every node back
 * for the next run. s_ready is the number of ready nodes, and -1 once the run has ended. Tests
 * that get a scheduler free it before the fixture frees the graph.
 */
#include "core/containers/multigraph.h"

#include "support/kernel_fixture.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysparallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <vector>

namespace {

class MultigraphScheduler : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

struct graph_fixture {
    t_multigraph *graph = multigraph_new(nullptr, 0);
    std::vector<t_multinode *> nodes;

    explicit graph_fixture(int n, void *(*payload)(int) = nullptr)
    {
        for (int i = 0; i < n; ++i) {
            // The payload becomes m_object, where note finds the node's number.
            nodes.push_back(multinode_new(2, 2, payload ? payload(i) : nullptr, 2));
            multigraph_add(graph, nodes.back());
        }
    }
    ~graph_fixture() { object_free(graph); }

    void edge(int from, int outlet, int to, int inlet)
    {
        // This connect refuses an edge that would close a loop, so graphs built here are loop-free
        // unless a test goes around it.
        ASSERT_EQ(multigraph_connect(graph, nodes[from], outlet, nodes[to], inlet, nullptr, 1), 0);
    }
};

// Runs one thread's acquire and release until the run ends.
std::vector<t_multinode *> run_alone(t_multigraph_scheduler *s)
{
    std::vector<t_multinode *> out;
    // Each node is released before the next acquire, since release is what readies the nodes it
    // feeds and no other thread would do it.
    while (t_multinode *n = multigraph_scheduler_acquire(s)) {
        out.push_back(n);
        multigraph_scheduler_release(s, n);
    }
    return out;
}

TEST_F(MultigraphScheduler, a_run_of_sources_hands_out_every_node_then_ends)
{
    graph_fixture g(3);
    t_multigraph_scheduler *s = multigraph_scheduler_new(g.graph);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(object_classname(s), gensym("multigraph_scheduler"));
    EXPECT_EQ(s->s_ready, 3);
    EXPECT_EQ(run_alone(s).size(), 3u);
    EXPECT_EQ(s->s_ready, -1);
    EXPECT_EQ(multigraph_scheduler_acquire(s), nullptr) << "still ended";
    multigraph_scheduler_complete(s);
    EXPECT_EQ(run_alone(s).size(), 3u) << "the next run starts again with every node";
    object_free(s);
}

TEST_F(MultigraphScheduler, a_node_fed_twice_by_one_source_waits_for_its_release)
{
    graph_fixture g(2);
    g.edge(0, 0, 1, 0);
    g.edge(0, 1, 1, 1);
    t_multigraph_scheduler *s = multigraph_scheduler_new(g.graph);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->s_ready, 1);
    EXPECT_EQ(multigraph_scheduler_acquire(s), g.nodes[0]);
    // 0 is not the end: node 0 is still out, and its release will ready node 1.
    EXPECT_EQ(s->s_ready, 0);
    EXPECT_EQ(multigraph_scheduler_release(s, g.nodes[0]), 1) << "ready once, after both edges";
    EXPECT_EQ(multigraph_scheduler_acquire(s), g.nodes[1]);
    EXPECT_EQ(multigraph_scheduler_release(s, g.nodes[1]), 0);
    EXPECT_EQ(multigraph_scheduler_acquire(s), nullptr);
    object_free(s);
}

TEST_F(MultigraphScheduler, an_unfinished_run_keeps_its_pending_nodes)
{
    graph_fixture g(3);
    g.edge(0, 0, 1, 0);
    g.edge(1, 0, 2, 0);
    t_multigraph_scheduler *s = multigraph_scheduler_new(g.graph);
    ASSERT_NE(s, nullptr);
    t_multinode *first = multigraph_scheduler_acquire(s);
    multigraph_scheduler_release(s, first); // node 1 has one finished input
    multigraph_scheduler_complete(s);
    // Node 0 had run and is pending again. The input already counted for node 1 must be forgotten
    // too, as the next run has to go 0, 1, 2 from the start.
    EXPECT_EQ(linklist_getsize(s->s_pending), 3);
    EXPECT_EQ(linklist_getsize(s->s_done), 0);
    EXPECT_EQ(run_alone(s), g.nodes);
    object_free(s);
}

TEST_F(MultigraphScheduler, a_graph_with_a_loop_has_no_scheduler)
{
    graph_fixture g(3);
    g.edge(0, 0, 1, 0);
    g.edge(1, 0, 2, 0);
    // Needs the relaxed connect, as the other one would refuse the way back from 1 to 0.
    ASSERT_EQ(multigraph_connect_relaxed(g.graph, g.nodes[1], 1, g.nodes[0], 0, nullptr, 1), 0);
    EXPECT_EQ(multigraph_scheduler_new(g.graph), nullptr);
    EXPECT_EQ(multigraph_scheduler_new(nullptr), nullptr);
}

// Each node notes when it started and finished, on one shared clock.
struct stamps {
    std::atomic<long> clock{0};
    std::vector<std::atomic<long>> start, finish;
    std::atomic<long> calls{0};

    // Atomics can be neither copied nor moved, so both vectors get their full size here.
    explicit stamps(size_t n) : start(n), finish(n) {}
};

void *index_payload(int i)
{
    // The pointer holds the number itself and must not be followed; node 0 carries null.
    return reinterpret_cast<void *>(static_cast<intptr_t>(i));
}

void note(t_sysparallel_worker *, t_multinode *node, void *data)
{
    auto *s = static_cast<stamps *>(data);
    auto i = reinterpret_cast<intptr_t>(node->m_object);
    // Each stamp takes a clock value that no other stamp takes, and each node writes only its own
    // slots.
    s->start[i] = ++s->clock;
    s->finish[i] = ++s->clock;
    ++s->calls;
}

// Layers of 50 nodes; each node takes two random inputs from the layer above.
void make_layers(graph_fixture &g, unsigned seed)
{
    std::mt19937 random(seed);
    const int width = 50;
    // The first 50 nodes get no inputs and are sources. Node 120 has above = (120 / 50 - 1) * 50 =
    // 50 and draws from nodes 50 to 99; both draws may hit the same node.
    for (int i = width; i < static_cast<int>(g.nodes.size()); ++i) {
        int above = (i / width - 1) * width;
        g.edge(above + static_cast<int>(random() % width), 0, i, 0);
        g.edge(above + static_cast<int>(random() % width), 1, i, 1);
    }
}

TEST_F(MultigraphScheduler, parallel_runs_start_each_node_after_its_feeders_finish)
{
    graph_fixture g(1000, index_payload);
    make_layers(g, 7);
    t_multigraph_scheduler *sched = multigraph_scheduler_new(g.graph);
    ASSERT_NE(sched, nullptr);
    for (long workers : {1L, 4L, 8L}) {
        SCOPED_TRACE(workers);
        stamps s(g.nodes.size());
        t_multigraph_parallel_iterator *it =
            multigraph_parallel_iterator_new(sched, &s, note, workers, SYSPARALLEL_PRIORITY_TASK_LOCAL);
        ASSERT_NE(it, nullptr);
        for (int run = 0; run < 2; ++run) {
            s.calls = 0;
            EXPECT_EQ(multigraph_parallel_iterator_execute(it), 0);
            EXPECT_EQ(s.calls.load(), 1000);
            for (size_t i = 0; i < g.nodes.size(); ++i)
                multigraph_each_incoming(g.nodes[i], [&](t_multiedge *e) {
                    auto from = reinterpret_cast<intptr_t>(e->e_src->m_object);
                    EXPECT_GT(s.start[i].load(), s.finish[from].load());
                });
            // An ended run hands out nothing more, so the scheduler, shared by all worker counts,
            // is reset before the next execute.
            multigraph_scheduler_complete(sched);
        }
        // Freed while s still exists, since the iterator was given its address.
        multigraph_parallel_iterator_free(it);
    }
    object_free(sched);
}

TEST_F(MultigraphScheduler, the_iterator_is_its_own_data_when_given_none)
{
    graph_fixture g(1);
    t_multigraph_scheduler *sched = multigraph_scheduler_new(g.graph);
    t_multigraph_parallel_iterator *it = multigraph_parallel_iterator_new(sched, nullptr, nullptr, 2, 0x20);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->i_data, it);
    ASSERT_NE(it->i_task, nullptr);
    EXPECT_EQ(it->i_task->priority, 0x20);
    EXPECT_EQ(multigraph_parallel_iterator_execute(it), 0);
    EXPECT_EQ(sched->s_ready, -1) << "the node was handed out without a callback";
    multigraph_parallel_iterator_free(it);
    object_free(sched);
}

} // namespace
