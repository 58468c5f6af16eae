/*
 * Checks the graph container from its class registration down to walks over its nodes. Nodes are
 * made alone, then given to a graph, which owns them from then on and keeps its source and sink
 * lists in step as edges come and go. Connecting at the graph level updates those lists and tells
 * observers, while connecting at the node level needs no graph at all. Tests free the graph, and
 * free by hand the nodes and edges that no graph holds.
 */
#include "core/containers/multigraph.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

class Multigraph : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(Multigraph, start_up_registers_the_graph_class)
{
    t_class *c = class_findbyname(gensym("nobox"), gensym("graph"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_newmess->m_fun, fn_cast<method>(multigraph_new));
    EXPECT_EQ(c->c_newmess->m_type[0], ATOM_VARARGS);
    EXPECT_EQ(c->c_freefun, fn_cast<method>(multigraph_free));
    EXPECT_NE(gensym("add"), nullptr);
    multigraph_initclass();
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("graph")), c) << "made once";
}

TEST_F(Multigraph, a_new_graph_is_empty_and_keeps_its_owner_and_flags)
{
    // Lives on the stack, so a graph that freed its owner would break here in both rounds.
    t_object owner{};
    for (bool through_class : {false, true}) {
        SCOPED_TRACE(through_class ? "object_new" : "multigraph_new");
        auto *g = static_cast<t_multigraph *>(
            through_class ? object_new(gensym("nobox"), gensym("graph"), &owner, static_cast<t_atom_long>(7))
                          : multigraph_new(&owner, 7));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(object_classname(g), gensym("graph"));
        EXPECT_EQ(g->m_owner, &owner);
        EXPECT_EQ(g->m_flags, 7);
        for (t_linklist *list : {g->m_nodes, g->m_edges, g->m_sources, g->m_sinks}) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(linklist_getsize(list), 0);
        }
        object_free(g);
    }
}

int s_node_frees = 0;

void count_free(t_object *)
{
    ++s_node_frees;
}

TEST_F(Multigraph, freeing_a_graph_frees_the_nodes_it_holds_but_not_its_owner)
{
    // Until there are nodes, an object of a class of its own stands in for one.
    static t_class *node_class = class_new("mg_test_node", nullptr, fn_cast<method>(count_free), sizeof(t_object),
                                           nullptr, 0);
    // Of the same class as the node, so a graph freeing its owner would raise the same count.
    auto *owner = static_cast<t_object *>(object_alloc(node_class));
    auto *node = static_cast<t_object *>(object_alloc(node_class));
    t_multigraph *g = multigraph_new(owner, 0);
    ASSERT_NE(g, nullptr);
    // The node goes into three lists, so a count of 1 means that only one of them frees its
    // entries; the other two must merely refer to it.
    linklist_append(g->m_nodes, node);
    linklist_append(g->m_sources, node);
    linklist_append(g->m_sinks, node);
    s_node_frees = 0;
    object_free(g);
    EXPECT_EQ(s_node_frees, 1) << "freed by the node list alone";
    s_node_frees = 0;
    object_free(owner);
    EXPECT_EQ(s_node_frees, 1) << "the owner was left alone";
    // No expectation follows: returning at all on null is the check.
    multigraph_free(nullptr);
}

// Records what a graph tells its observers, and whether an edge told of
// was still whole (its ends set) when it was told.
struct graph_observer {
    t_object ob;
    // A pointer, since object_alloc is told only the class and runs no C++ constructor for a
    // vector. The vector must outlive the observer's last message.
    std::vector<std::string> *heard;
};

void graph_observer_notify(graph_observer *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    std::string text = msg->s_name;
    if (text == "connect" || text == "disconnect") {
        // data is read as an edge for these two messages alone; for others it is left untouched.
        auto *e = static_cast<t_multiedge *>(data);
        text += e->e_src && e->e_dst ? " whole" : " broken";
    }
    x->heard->push_back(text);
}

graph_observer *new_graph_observer(std::vector<std::string> *heard)
{
    static t_class *c = [] {
        t_class *k = class_new("mg_test_observer", nullptr, nullptr, sizeof(graph_observer), nullptr, 0);
        class_addmethod(k, fn_cast<method>(graph_observer_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<graph_observer *>(object_alloc(c));
    x->heard = heard;
    return x;
}

// A graph of n nodes with two inlets and two outlets each.
struct small_graph {
    t_multigraph *g = multigraph_new(nullptr, 0);
    std::vector<t_multinode *> n;

    explicit small_graph(int count)
    {
        for (int i = 0; i < count; ++i) {
            n.push_back(multinode_new(2, 2, nullptr, 1));
            multigraph_add(g, n.back());
        }
    }
    ~small_graph() { object_free(g); }
};

TEST_F(Multigraph, nodes_have_empty_ports_and_release_what_they_own)
{
    // A negative port count becomes 0. The flag hands the block to the node, which frees it.
    t_multinode *x = multinode_new(-3, 2, sysmem_newptr(16), CONTAINER_FLAG_MEMORY);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("multinode"));
    EXPECT_EQ(x->m_numinlets, 0);
    ASSERT_EQ(x->m_numoutlets, 2);
    EXPECT_EQ(linklist_getsize(x->m_outlets[1]), 0);
    t_multinode *y = multinode_new(1, 0, nullptr, 0);
    // Made between bare nodes, the edge is in no graph's list, so disconnecting returns it and the
    // test has to free it.
    t_multiedge *e = multinode_connect(x, 1, y, 0, nullptr, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(x->m_numoutgoing, 1);
    EXPECT_EQ(y->m_numincoming, 1);
    EXPECT_EQ(multinode_connect(x, 2, y, 0, nullptr, 1), nullptr) << "no outlet 2";
    EXPECT_EQ(multinode_connect(x, 0, y, 1, nullptr, 1), nullptr) << "no inlet 1";
    EXPECT_EQ(multinode_disconnect(x, 0, y, 0), nullptr);
    EXPECT_EQ(multinode_disconnect(x, 1, y, 0), e);
    EXPECT_EQ(x->m_numoutgoing, 0);
    EXPECT_EQ(linklist_getsize(y->m_inlets[0]), 0);
    object_free(e);
    // Resizing keeps the lists of the ports that remain.
    t_linklist *kept = x->m_outlets[0];
    // The -1 is no sign of a refused resize here: both new port counts are in place afterwards.
    EXPECT_EQ(multinode_resizeio(x, 1, 3), -1);
    EXPECT_EQ(x->m_numinlets, 1);
    ASSERT_EQ(x->m_numoutlets, 3);
    EXPECT_EQ(x->m_outlets[0], kept);
    object_free(x); // frees its memory block; the sanitizer sees a leak otherwise
    object_free(y);
}

TEST_F(Multigraph, connections_that_would_close_a_loop_are_refused)
{
    small_graph s(3);
    EXPECT_EQ(multigraph_connect(s.g, s.n[0], 0, s.n[1], 0, nullptr, 1), 0);
    EXPECT_EQ(multigraph_connect(s.g, s.n[1], 0, s.n[2], 0, nullptr, 1), 0);
    EXPECT_EQ(multigraph_connect(s.g, s.n[1], 1, s.n[0], 0, nullptr, 1), -1);
    EXPECT_EQ(multigraph_connect(s.g, s.n[2], 0, s.n[0], 1, nullptr, 1), -1) << "through another node";
    EXPECT_EQ(multigraph_connect(s.g, s.n[1], 1, s.n[1], 1, nullptr, 1), -1) << "a node to itself";
    // A refused connection must leave nothing half made, neither in the edge list nor in the
    // counts of the nodes.
    EXPECT_EQ(linklist_getsize(s.g->m_edges), 2) << "unchanged";
    EXPECT_EQ(s.n[0]->m_numincoming, 0);
    EXPECT_EQ(multigraph_connect(s.g, s.n[0], 5, s.n[2], 0, nullptr, 1), -1) << "bad port";
    EXPECT_EQ(multigraph_connect(s.g, nullptr, 0, s.n[2], 0, nullptr, 1), -1);
    EXPECT_EQ(multigraph_connect_relaxed(nullptr, s.n[0], 0, s.n[2], 0, nullptr, 1), -1);
    EXPECT_EQ(multigraph_connect_relaxed(s.g, s.n[0], 0, nullptr, 0, nullptr, 1), -1);
    EXPECT_EQ(multinode_hasdescendant(s.n[0], s.n[2]), 1);
    EXPECT_EQ(multinode_hasdescendant(s.n[2], s.n[0]), 0);
    // A node outside any loop is not its own descendant, so refusing a self-edge cannot rest on
    // this result alone.
    EXPECT_EQ(multinode_hasdescendant(s.n[0], s.n[0]), 0);
}

TEST_F(Multigraph, sources_and_sinks_follow_the_edges)
{
    small_graph s(3);
    auto sizes = [&] {
        return std::to_string(linklist_getsize(s.g->m_sources)) + "/" + std::to_string(linklist_getsize(s.g->m_sinks));
    };
    // A node without edges is both source and sink, so it counts on each side.
    EXPECT_EQ(sizes(), "3/3");
    multigraph_connect(s.g, s.n[0], 0, s.n[1], 0, nullptr, 1);
    multigraph_connect(s.g, s.n[0], 1, s.n[1], 1, nullptr, 1);
    // Sources are now 0 and 2, sinks 1 and 2. The second edge between the same nodes must not
    // change the lists again.
    EXPECT_EQ(sizes(), "2/2");
    multigraph_connect(s.g, s.n[1], 0, s.n[2], 0, nullptr, 1);
    EXPECT_EQ(sizes(), "1/1");
    EXPECT_EQ(linklist_getindex(s.g->m_sources, 0), s.n[0]);
    EXPECT_EQ(linklist_getindex(s.g->m_sinks, 0), s.n[2]);
    EXPECT_EQ(multigraph_disconnect(s.g, s.n[0], 0, s.n[2], 0), -1) << "no such edge";
    EXPECT_EQ(multigraph_disconnect(s.g, s.n[0], 0, s.n[1], 0), 0);
    EXPECT_EQ(sizes(), "1/1") << "one edge from 0 to 1 is left";
    // Drops the last edge from 0 to 1 and the one from 1 to 2, so all three nodes are in both
    // lists again.
    EXPECT_EQ(multigraph_disconnectnode(s.g, s.n[1]), 0);
    EXPECT_EQ(sizes(), "3/3");
    EXPECT_EQ(linklist_getsize(s.g->m_edges), 0);
    // A self-edge made without the loop test leaves and rejoins both lists once.
    EXPECT_EQ(multigraph_connect_relaxed(s.g, s.n[2], 0, s.n[2], 0, nullptr, 1), 0);
    EXPECT_EQ(sizes(), "2/2");
    EXPECT_EQ(multigraph_disconnect(s.g, s.n[2], 0, s.n[2], 0), 0);
    EXPECT_EQ(sizes(), "3/3");
}

TEST_F(Multigraph, observers_hear_additions_and_edges_before_they_go)
{
    std::vector<std::string> heard;
    graph_observer *o = new_graph_observer(&heard);
    t_multigraph *g = multigraph_new(nullptr, 0);
    ASSERT_EQ(object_attach_byptr_register(o, g, gensym("nobox")), ERR_NONE);
    t_multinode *p = multinode_new(1, 1, nullptr, 1);
    t_multinode *q = multinode_new(1, 1, nullptr, 1);
    EXPECT_EQ(multigraph_add(g, p), 1);
    EXPECT_EQ(multigraph_add(g, q), 2);
    multigraph_connect(g, p, 0, q, 0, nullptr, 1);
    // The edge goes first, told while both its ends are set, and the removal is told after it; p
    // then has no outgoing edge and is the one sink.
    EXPECT_EQ(multigraph_remove(g, q), 1);
    EXPECT_EQ(linklist_getsize(g->m_sinks), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"add", "add", "connect whole", "disconnect whole", "remove"}));
    // Removal gives q back to the caller, while p goes with the graph.
    object_free(q);
    object_detach_byptr(o, g);
    object_free(g);
    object_free(o);
}

// Null lets the walk go on; the other result needs more than 100 items, and the walks below see
// four at most.
void *collect(void *item, std::vector<void *> *seen)
{
    seen->push_back(item);
    return item == seen->front() && seen->size() > 100 ? item : nullptr;
}

TEST_F(Multigraph, walks_follow_their_flags)
{
    // 0 feeds 1 twice, 1 feeds 2.
    small_graph s(3);
    multigraph_connect(s.g, s.n[0], 0, s.n[1], 0, nullptr, 1);
    multigraph_connect(s.g, s.n[0], 1, s.n[1], 1, nullptr, 1);
    multigraph_connect(s.g, s.n[1], 0, s.n[2], 0, nullptr, 1);
    auto walk = [&](int from, long flags) {
        std::vector<void *> seen;
        multinode_iterfun(s.n[from], flags, fn_cast<method>(collect), &seen);
        std::string text;
        for (void *item : seen) {
            // An item that is not among the nodes is an edge and prints as e.
            auto it = std::find(s.n.begin(), s.n.end(), item);
            text += it != s.n.end() ? std::to_string(it - s.n.begin()) : "e";
        }
        return text;
    };
    // Depth first and once per edge: the first edge gives 1, then 2 behind it, and the second
    // gives both again.
    EXPECT_EQ(walk(0, 0), "1212");
    EXPECT_EQ(walk(0, MULTINODE_ITER_ONCE), "12");
    EXPECT_EQ(walk(0, MULTINODE_ITER_NEIGHBOURS), "11");
    EXPECT_EQ(walk(0, MULTINODE_ITER_START | MULTINODE_ITER_ONCE), "012");
    EXPECT_EQ(walk(2, MULTINODE_ITER_UPSTREAM), "100");
    // Both edges from 0 to 1, each followed by the edge to 2. Asking for the start adds nothing,
    // since it is a node and not an edge.
    EXPECT_EQ(walk(0, MULTINODE_ITER_EDGES | MULTINODE_ITER_START), "eeee");
    EXPECT_EQ(walk(2, 0), "") << "a sink has nowhere to go";
}
} // namespace
