/*
 * Runs the grid path search with its built-in costs and with costs answered by an owner object,
 * then checks the status and the cells of the path. Owner classes are made on demand with both,
 * one or neither of the cost methods, and these forward to the function pointers s_step and
 * s_estimate. A test therefore sets the pointers its owner needs before calling run, which creates
 * a search, processes it, copies the path out and frees the search. The pointers and the log of
 * priced cells are shared state, so the fixture empties the log before a test and resets the
 * pointers after it.
 */
#include "ui/editing/astar.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using cells = std::vector<std::pair<long, long>>;

// An owner of a router: which of its cost methods it has is picked by the
// class made for it; what they answer by the test.
struct cost_owner {
    t_object ob;
};

// The owner methods call through these without a null check: an owner with movementcost needs
// s_step set, one with heuristiccost needs s_estimate.
long (*s_step)(t_astarnode *node, long x, long y, long d) = nullptr;
long (*s_estimate)(t_astar *a, long x, long y) = nullptr;
std::vector<std::pair<long, long>> s_priced;

long owner_movementcost(t_astar *a, t_astarnode *node, long x, long y, long d)
{
    // Fails only when both coordinates match: with the goal at (2, 0), pricing (2, 1) passes and
    // pricing (2, 0) does not.
    EXPECT_EQ(a->goalx != x || a->goaly != y, true) << "a step into the goal is free";
    s_priced.emplace_back(x, y);
    return s_step(node, x, y, d);
}

long owner_heuristiccost(t_astar *a, long x, long y)
{
    return s_estimate(a, x, y);
}

t_object *owner(bool movement, bool heuristic)
{
    // Bit 0 is the step cost and bit 1 the estimate, so owner(false, true) gives 2,
    // "astar_owner_estimate".
    const int which = (movement ? 1 : 0) | (heuristic ? 2 : 0);
    static t_class *classes[4] = {};
    // Each combination is registered on first use and kept for later tests. The object made from
    // it belongs to the caller.
    if (!classes[which]) {
        const char *names[] = {"astar_owner_none", "astar_owner_step", "astar_owner_estimate", "astar_owner_both"};
        t_class *c = class_new(names[which], nullptr, nullptr, sizeof(cost_owner), nullptr, 0);
        if (movement)
            class_addmethod(c, fn_cast<method>(owner_movementcost), "movementcost", ATOM_PRIVATE, 0);
        if (heuristic)
            class_addmethod(c, fn_cast<method>(owner_heuristiccost), "heuristiccost", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
        classes[which] = c;
    }
    return static_cast<t_object *>(object_alloc(classes[which]));
}

struct search_result {
    long status;
    cells path;
};

search_result run(t_object *who, bool orthogonal, long x0, long y0, long x1, long y1, long limit = 1500)
{
    t_astar *a = astar_new(who, limit);
    a->orthogonal = orthogonal ? 1 : 0;
    search_result r{astar_process(a, x0, y0, x1, y1), {}};
    // Starting at -1 tells an untouched count from a reported 0, which must come with null points.
    long count = -1;
    long *points = nullptr;
    astar_getpath(a, &count, &points);
    // The count is in cells and the array holds x, y pairs, so two cells take four longs.
    for (long i = 0; i < count; ++i)
        r.path.emplace_back(points[2 * i], points[2 * i + 1]);
    if (count == 0) {
        EXPECT_EQ(points, nullptr);
    }
    sysmem_freeptr(points);
    astar_free(a);
    return r;
}

class astar_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        s_priced.clear();
    }
    void TearDown() override
    {
        s_step = nullptr;
        s_estimate = nullptr;
    }
};

TEST_F(astar_test, built_in_costs_find_these_paths)
{
    struct path_case {
        bool orthogonal;
        long x0, y0, x1, y1;
        cells path;
    };
    const std::vector<path_case> cases = {
        {false, 4, -3, 4, -3, {{4, -3}}},
        {true, 0, 0, 2, 0, {{0, 0}, {1, 0}, {2, 0}}},
        // Equal f: the node inserted last is taken first, so down (tried
        // after right) leads.
        {true, 0, 0, 2, 2, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {false, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {false, 0, 0, -2, 0, {{0, 0}, {-1, 0}, {-2, 0}}},
    };
    for (const path_case &c : cases) {
        // A null owner leaves both costs to the search itself.
        const search_result r = run(nullptr, c.orthogonal, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(r.status, 0) << c.x1 << "," << c.y1;
        EXPECT_EQ(r.path, c.path) << c.x1 << "," << c.y1;
    }
}

TEST_F(astar_test, built_in_costs_price_straight_and_diagonal_steps)
{
    t_astar *a = astar_new(nullptr, 10);
    a->goalx = 5;
    a->goaly = -2;
    t_astarnode *n = astarnode_new(a);
    EXPECT_EQ(n->g, 0);
    EXPECT_EQ(n->parent, nullptr);
    n->x = 1;
    n->y = 1;
    EXPECT_EQ(astar_movementcost(a, n, 2, 1), 10);
    EXPECT_EQ(astar_movementcost(a, n, 2, 2), 14);
    // Two cells straight down cost 2 * 10, so the price follows the distance, not just the kind of
    // step.
    EXPECT_EQ(astar_movementcost(a, n, 1, 3), 20);
    // From (0, 0) to (5, -2) the estimate is 10 * (5 + 2), with no diagonal discount.
    EXPECT_EQ(astar_heuristiccost(a, 0, 0), 70);
    astar_free(a);
}

TEST_F(astar_test, the_owner_prices_steps_and_never_the_step_into_the_goal)
{
    // A wall at x = 1 from y = -3 to 3 costs 1000 a cell: the path goes round it.
    s_step = [](t_astarnode *, long x, long y, long) -> long { return x == 1 && y >= -3 && y <= 3 ? 1000 : 10; };
    t_object *o = owner(true, false);
    // The direct route would pay 1000 for (1, 0). The detour has ten steps, of which the owner
    // prices nine at 10, so 90.
    const search_result r = run(o, true, 0, 0, 2, 0);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.path.front(), std::make_pair(0L, 0L));
    EXPECT_EQ(r.path.back(), std::make_pair(2L, 0L));
    for (const auto &c : r.path)
        EXPECT_FALSE(c.first == 1 && c.second >= -3 && c.second <= 3) << c.first << "," << c.second;
    EXPECT_EQ(r.path.size(), 11u); // four cells up, two across, four down
    EXPECT_FALSE(s_priced.empty());

    // Every step very dear: still reached.
    s_step = [](t_astarnode *, long, long, long) -> long { return 100000; };
    const search_result dear = run(o, false, 0, 0, 3, 1);
    EXPECT_EQ(dear.status, 0);
    EXPECT_EQ(dear.path.size(), 4u);
    object_free(o);
}

TEST_F(astar_test, the_owner_sees_the_direction_of_each_step_and_the_node_it_leaves)
{
    // Turning costs ten times a straight step: from (0, 0) to (3, 3) one
    // turn at most.
    s_step = [](t_astarnode *node, long, long, long d) -> long {
        // node->direction is the direction in which the node was reached. The start has no parent,
        // so a first step is never a turn.
        return node->parent && node->direction != d ? 100 : 10;
    };
    t_object *o = owner(true, false);
    const search_result r = run(o, true, 0, 0, 3, 3);
    ASSERT_EQ(r.status, 0);
    long turns = 0;
    // A turn needs two successive steps, hence three cells, so the loop starts at the third.
    for (size_t i = 2; i < r.path.size(); ++i) {
        const long dx1 = r.path[i - 1].first - r.path[i - 2].first, dy1 = r.path[i - 1].second - r.path[i - 2].second;
        const long dx2 = r.path[i].first - r.path[i - 1].first, dy2 = r.path[i].second - r.path[i - 1].second;
        turns += dx1 != dx2 || dy1 != dy2;
    }
    EXPECT_EQ(turns, 1);
    object_free(o);
}

TEST_F(astar_test, an_owner_estimate_replaces_the_built_in_one)
{
    // Estimating only across: the search heads right before it goes down.
    s_estimate = [](t_astar *a, long x, long) -> long { return 1000 * std::labs(x - a->goalx); };
    t_object *o = owner(false, true);
    // After one step, (1, 0) is estimated at 1000 and (0, 1) at 2000. The built-in estimate takes
    // the same trip down first.
    EXPECT_EQ(run(o, true, 0, 0, 2, 2).path, (cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    object_free(o);
}

TEST_F(astar_test, a_search_past_its_time_limit_fails_and_has_no_path)
{
    // No estimate and dear steps: the search floods the unbounded grid.
    s_step = [](t_astarnode *, long, long, long) -> long { return 1000; };
    s_estimate = [](t_astar *, long, long) -> long { return 0; };
    t_object *o = owner(true, true);
    for (long limit : {0L, 20L}) {
        const search_result r = run(o, false, 0, 0, 100000, 100000, limit);
        EXPECT_EQ(r.status, -1) << limit;
        EXPECT_TRUE(r.path.empty()) << limit;
    }
    object_free(o);
}

TEST_F(astar_test, a_path_is_read_only_after_a_search_that_reached_the_goal)
{
    t_astar *a = astar_new(nullptr, 100);
    long count = 7;
    // A deliberately wrong non-null pointer, so the null below proves that astar_getpath wrote it.
    long *points = reinterpret_cast<long *>(&count);
    astar_getpath(a, &count, &points);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
    astar_getpath(a, nullptr, nullptr);
    EXPECT_EQ(astar_process(a, 0, 0, 1, 0), 0);
    count = 5;
    astar_getpath(a, &count, nullptr);
    // With nowhere to put the points the count is left alone too, although a path now exists.
    EXPECT_EQ(count, 5);
    astar_free(a);
    astar_free(nullptr);
}

}
