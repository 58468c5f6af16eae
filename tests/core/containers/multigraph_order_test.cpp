// The dependency order against a literal copy of its steps, which moves a
// node again for every path that reaches it.
#include "core/containers/multigraph.h"

#include "support/kernel_fixture.h"
#include "zov/linklist.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

class MultigraphOrder : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

constexpr int kPorts = 2;

// A node's number is its position in nodes. The vector only borrows the pointers: multigraph_add
// puts each node in the graph, and freeing the graph frees them all.
struct graph_fixture {
    t_multigraph *graph = multigraph_new(nullptr, 0);
    std::vector<t_multinode *> nodes;

    explicit graph_fixture(int n)
    {
        for (int i = 0; i < n; ++i) {
            nodes.push_back(multinode_new(kPorts, kPorts, nullptr, 1));
            multigraph_add(graph, nodes.back());
        }
    }
    ~graph_fixture() { object_free(graph); }

    // Connects without the loop test, so that graphs with loops can be built too. A failed
    // ASSERT_EQ returns from edge alone; the calling test runs on.
    void edge(int from, int outlet, int to, int inlet)
    {
        ASSERT_EQ(multigraph_connect_relaxed(graph, nodes[from], outlet, nodes[to], inlet, nullptr, 1), 0);
    }

    int index(t_multinode *x) const
    {
        return static_cast<int>(std::find(nodes.begin(), nodes.end(), x) - nodes.begin());
    }
};

// What an order yields: the node numbers, or nothing and the loop node.
struct outcome {
    bool ordered = false;
    std::vector<int> order;
    int loop = -1;

    bool operator==(const outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const outcome &o)
{
    if (!o.ordered)
        return os << "loop at " << o.loop;
    for (int i : o.order)
        os << i << ' ';
    return os;
}

outcome real_order(const graph_fixture &g)
{
    t_multinode *loop = nullptr;
    t_linklist *list = multigraph_dependency_chain(g.graph, &loop);
    outcome o;
    o.ordered = list != nullptr;
    o.loop = loop ? g.index(loop) : -1;
    if (list) {
        multigraph_each<t_multinode>(list, [&](t_multinode *n) { o.order.push_back(g.index(n)); });
        object_free(list);
    }
    return o;
}

// The steps as they stand: number on the way upstream, shift a source
// numbered before its visitor, and within a shift shift every source
// numbered before the shifted node. Gives up past a bound of moves.
class literal_order {
public:
    long moves = 0;
    bool gave_up = false;

    explicit literal_order(long bound) : bound_(bound) {}

    // Succeeds with an empty result when the graph has no sinks, as when two nodes feed only each
    // other. After a failure *loop is null if a bound was the cause, so gave_up has to be read
    // too.
    bool run(t_multigraph *graph, t_multinode **loop)
    {
        bool ok = true;
        multigraph_each<t_multinode>(graph->m_sinks, [&](t_multinode *sink) {
            if (ok)
                ok = visit(sink);
        });
        *loop = ok ? nullptr : loop_;
        return ok;
    }

    std::vector<t_multinode *> result() const { return {result_.rbegin(), result_.rend()}; }

private:
    long bound_;
    std::map<t_multinode *, long> number_;
    std::vector<t_multinode *> result_;
    // Starts at 1 because 0 is what number gives for a node not yet met.
    long counter_ = 1;
    t_multinode *loop_ = nullptr;

    long number(t_multinode *x) const
    {
        auto it = number_.find(x);
        return it == number_.end() ? 0 : it->second;
    }

    // Adds x at the end with the highest number so far, which keeps result_ sorted by number. A
    // node that already has a place must be erased first, as shift does, or it would stand there
    // twice.
    void append(t_multinode *x)
    {
        number_[x] = counter_++;
        result_.push_back(x);
    }

    // Numbers all new sources of v before visiting any of them. In the triangle 0 to 1, 1 to 2, 0
    // to 2, sink 2 gets number 1; if 0 then gets 2 and 1 gets 3, the visit of 1 finds its source 0
    // numbered lower and shifts it to 4, so the result, read backwards, is 0, 1, 2.
    bool visit(t_multinode *v)
    {
        if (!number(v))
            append(v);
        std::vector<t_multinode *> remembered;
        bool ok = true;
        multigraph_each_incoming(v, [&](t_multiedge *e) {
            t_multinode *u = e->e_src;
            if (!ok)
                return;
            if (!number(u)) {
                append(u);
                // A source feeding v twice is remembered once: at its second edge its number is
                // already above v's. A self-edge has equal numbers and passes both branches.
                remembered.push_back(u);
            } else if (number(u) < number(v)) {
                ok = shift(u, v);
            }
        });
        for (t_multinode *r : remembered)
            if (ok)
                ok = visit(r);
        return ok;
    }

    // A shift that passes a node again on its own path recurses without
    // end: the depth is bounded too.
    bool shift(t_multinode *u, t_multinode *start, int depth = 0)
    {
        if (++moves > bound_ || depth > 1000) {
            gave_up = true;
            return false;
        }
        result_.erase(std::find(result_.begin(), result_.end(), u));
        append(u);
        bool ok = true;
        multigraph_each_incoming(u, [&](t_multiedge *e) {
            t_multinode *s = e->e_src;
            if (!ok)
                return;
            // The moved nodes lie upstream of start, so finding start among their sources closes a
            // loop. In the row "a loop upstream of a shift", 2 is visited with number 4, its
            // source 1 is shifted, and 1 is fed by 2: the loop node is 2.
            if (s == start) {
                loop_ = start;
                ok = false;
            } else if (number(s) && number(s) < number(u)) {
                // u has just taken the highest number, so a numbered source lies behind it until a
                // deeper shift moves it past; a second edge from that source then does nothing.
                // Sources without a number are left to visit.
                ok = shift(s, start, depth + 1);
            }
        });
        return ok;
    }
};

// Null when the copy gave up.
std::optional<outcome> literal(const graph_fixture &g, long bound, long *moves = nullptr)
{
    literal_order copy(bound);
    t_multinode *loop = nullptr;
    bool ok = copy.run(g.graph, &loop);
    if (moves)
        *moves = copy.moves;
    // Tested before ok is used, since a copy that gave up also returns false but has found no
    // loop.
    if (copy.gave_up)
        return std::nullopt;
    outcome o;
    o.ordered = ok;
    o.loop = loop ? g.index(loop) : -1;
    if (ok)
        for (t_multinode *n : copy.result())
            o.order.push_back(g.index(n));
    return o;
}

// r rungs of two nodes; each node feeds both nodes of the next rung.
void make_ladder(graph_fixture &g, int rungs)
{
    // Rung r is nodes 2r and 2r + 1, and each port carries at most one edge: with r = 1, a = 1, b
    // = 0, node 3 feeds node 4 from outlet 0 into inlet 1. The last rung feeds nothing, so its two
    // nodes are the sinks.
    for (int r = 0; r + 1 < rungs; ++r)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                g.edge(2 * r + a, b, 2 * (r + 1) + b, a);
}

bool follows_its_feeders(const graph_fixture &g, const outcome &o)
{
    // -1 marks a node absent from the order, which fails the check even if no edge touches it.
    std::vector<int> place(g.nodes.size(), -1);
    for (size_t i = 0; i < o.order.size(); ++i)
        place[o.order[i]] = static_cast<int>(i);
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        bool ok = true;
        multigraph_each_incoming(g.nodes[i], [&](t_multiedge *e) {
            ok = ok && place[g.index(e->e_src)] >= 0 && place[g.index(e->e_src)] < place[i];
        });
        if (!ok || place[i] < 0)
            return false;
    }
    return true;
}

TEST_F(MultigraphOrder, equals_the_literal_steps_on_random_small_graphs)
{
    std::mt19937 random(28);
    int compared = 0;
    int skipped = 0;
    int loops = 0;
    for (int round = 0; round < 6000; ++round) {
        int n = 2 + static_cast<int>(random() % 8);
        bool loop_free = round % 2 == 0;
        graph_fixture g(n);
        std::vector<int> rank(n);
        for (int i = 0; i < n; ++i)
            rank[i] = i;
        std::shuffle(rank.begin(), rank.end(), random);
        int edges = static_cast<int>(random() % (2 * n + 2));
        for (int k = 0; k < edges; ++k) {
            int a = static_cast<int>(random() % n);
            int b = static_cast<int>(random() % n);
            // Self-edges are left out: the literal steps pass over them, while the real order
            // names their node.
            if (a == b)
                continue;
            // Each edge then runs from lower to higher rank, so no path can return: with ranks 2,
            // 0, 1, a draw of 0 to 1 becomes 1 to 0.
            if (loop_free && rank[a] > rank[b])
                std::swap(a, b);
            g.edge(a, static_cast<int>(random() % kPorts), b, static_cast<int>(random() % kPorts));
        }
        std::optional<outcome> expected = literal(g, 20000);
        if (!expected) {
            ++skipped;
            continue;
        }
        ++compared;
        outcome got = real_order(g);
        ASSERT_EQ(got, *expected) << "round " << round;
        if (loop_free) {
            EXPECT_TRUE(got.ordered && follows_its_feeders(g, got)) << "round " << round;
        }
        loops += !got.ordered;
    }
    // Keeps the test from passing on too few comparisons: of 6000 rounds, fewer than 1000 may be
    // skipped.
    EXPECT_GT(compared, 5000);
    EXPECT_GT(loops, 100) << "graphs with loops were met";
    std::printf("compared %d, the copy gave up on %d\n", compared, skipped);
}

TEST_F(MultigraphOrder, ladders_order_as_the_literal_steps_at_a_fraction_of_the_moves)
{
    for (int rungs = 2; rungs <= 14; ++rungs) {
        SCOPED_TRACE(rungs);
        graph_fixture g(2 * rungs);
        make_ladder(g, rungs);
        long moves = 0;
        std::optional<outcome> expected = literal(g, 1L << 20, &moves);
        ASSERT_TRUE(expected);
        // Two rungs cost 2 moves: the second sink shifts both of its feeders, already numbered for
        // the first. Fourteen rungs cost 16382, far under the bound.
        EXPECT_EQ(moves, (1L << rungs) - 2);
        EXPECT_EQ(real_order(g), *expected);
    }
    // At 40 rungs the copy would need 2^40 - 2 moves, so here the order is checked by itself.
    for (int rungs : {20, 40, 80}) {
        graph_fixture g(2 * rungs);
        make_ladder(g, rungs);
        outcome got = real_order(g);
        ASSERT_TRUE(got.ordered);
        // follows_its_feeders would accept a node listed twice, so the number of entries is
        // checked apart.
        EXPECT_EQ(got.order.size(), g.nodes.size());
        EXPECT_TRUE(follows_its_feeders(g, got));
    }
}

TEST_F(MultigraphOrder, a_triangle_orders_p_q_r)
{
    graph_fixture g(3);
    g.edge(0, 0, 1, 0);
    g.edge(1, 0, 2, 0);
    g.edge(0, 1, 2, 1);
    EXPECT_EQ(real_order(g), (outcome{true, {0, 1, 2}, -1}));
    // Starts non-null to show that a successful call clears it.
    t_multinode *loop = g.nodes[0];
    t_linklist *chain = multinode_dependency_chain(g.nodes[1], &loop);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(loop, nullptr);
    EXPECT_EQ(linklist_getsize(chain), 2);
    EXPECT_EQ(linklist_getindex(chain, 0), g.nodes[0]);
    object_free(chain);
}

TEST_F(MultigraphOrder, loops_give_no_order_and_name_their_node)
{
    // What the copy makes of a row: the same outcome, an order despite the loop, or no end within
    // its bounds.
    enum literal_steps { agree, see_no_loop, never_end };
    struct row {
        const char *name;
        std::vector<std::array<int, 4>> edges; // from, outlet, to, inlet
        int loop;
        literal_steps literal;
    };
    const row rows[] = {
        // The literal steps never compare a node with itself.
        {"a node feeding itself", {{0, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 2, 0}}, 1, see_no_loop},
        {"two nodes feeding each other", {{0, 0, 1, 0}, {1, 0, 0, 0}, {1, 0, 2, 0}}, 0, agree},
        {"a loop upstream of a shift", {{1, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 3, 0}, {3, 0, 4, 0}, {1, 0, 4, 0}}, 2, agree},
        // A shift runs into a loop that does not pass the node whose visit
        // started it: the node met again on its path is the loop, where the
        // literal steps would shift for ever.
        {"a shift entering another loop",
         {{5, 0, 0, 0}, {6, 0, 0, 0}, {2, 1, 0, 1}, {1, 1, 0, 1}, {3, 1, 1, 0}, {1, 1, 2, 1}, {0, 1, 4, 0},
          {3, 1, 4, 1}, {5, 0, 4, 1}, {2, 0, 4, 1}, {1, 1, 5, 0}, {0, 0, 5, 1}, {0, 1, 6, 0}, {3, 1, 6, 0},
          {2, 1, 6, 1}},
         0, never_end},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        graph_fixture g(7);
        for (auto [from, outlet, to, inlet] : r.edges)
            g.edge(from, outlet, to, inlet);
        outcome got = real_order(g);
        EXPECT_FALSE(got.ordered);
        EXPECT_EQ(got.loop, r.loop);
        std::optional<outcome> copy = literal(g, 20000);
        switch (r.literal) {
        case agree:
            // An empty optional equals no outcome, so giving up fails here too.
            EXPECT_EQ(copy, got);
            break;
        case see_no_loop:
            EXPECT_TRUE(copy && copy->ordered);
            break;
        case never_end:
            EXPECT_FALSE(copy.has_value());
            break;
        }
    }
}

} // namespace
