// The cord router against a plain A* (a binary heap on f and the latest
// insertion, a hash map of cells, the same costs) on a 200 by 200 grid
// whose wall cells cost 1000 a step: both find the same path, and the
// router should spend at most four times the plain search's instructions on
// each node it expands. Then "route" of 50 cords in a patcher of 200 boxes:
// at most 20 million instructions a cord.
//
// For callgrind (the same search N times, printing the nodes one search
// expands; or the 50 cords routed N times); "midpoints" prints each cord's
// route, to show that a faster router lays the same ones:
//   astar_bench --plain router|baseline|route|midpoints N
#include "ui/editing/astar.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"

#include "bench/bench_boxes.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr long k_size = 200;
// Start and goal face each other across the wall. The straight way takes 160 steps and costs 158 *
// 10 + 1000 + 0 = 2580, the step onto the goal being free. The detour through the gap takes 340
// steps and costs 3390, so the cheapest path crosses the wall, after the search has spread out in
// front of it.
constexpr long k_x0 = 20, k_y0 = 100, k_x1 = 180, k_y1 = 100;

// Outside the grid and along x = 100 (but for a gap at the bottom) a step
// costs 1000, else 10.
long grid_cost(long x, long y)
{
    // Cells outside are dear but not forbidden, so the grid's edge does not bound the search.
    const bool outside = x < 0 || y < 0 || x >= k_size || y >= k_size;
    const bool wall = x == 100 && y < k_size - 10;
    return outside || wall ? 1000 : 10;
}

// Prices a step by the cell it enters alone, through the same function the baseline uses, so that
// the two paths can be compared.
long owner_movementcost(t_astar *, t_astarnode *, long x, long y, long)
{
    return grid_cost(x, y);
}

t_object *grid_owner()
{
    // The static runs this once. The kernel has to be initialised before a class can be made, and
    // other functions call here for that effect alone.
    static t_object *o = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        t_class *c = class_new("astarbenchowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(c, fn_cast<method>(owner_movementcost), "movementcost", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
        return static_cast<t_object *>(object_alloc(c));
    }();
    return o;
}

using path = std::vector<std::pair<long, long>>;

path router_search()
{
    t_astar *a = astar_new(grid_owner(), 100000);
    a->orthogonal = 1;
    path out;
    // A search that fails leaves the path empty, which plain() treats as an error.
    if (astar_process(a, k_x0, k_y0, k_x1, k_y1) == 0) {
        long count = 0;
        long *points = nullptr;
        astar_getpath(a, &count, &points);
        // The count is of points, each an x and a y: point 3 is at points[6] and points[7].
        for (long i = 0; i < count; ++i)
            out.emplace_back(points[2 * i], points[2 * i + 1]);
        sysmem_freeptr(points);
    }
    astar_free(a);
    return out;
}

// The textbook search with the router's order and costs.
path baseline_search(long *expanded)
{
    // The parent is an index rather than a pointer, since the vector moves its nodes as it grows;
    // -1 marks the start.
    struct node {
        long x, y, g, parent, dir;
        bool closed;
    };
    struct entry {
        long f;
        unsigned long order;
        long node;
        // std::priority_queue puts its largest entry on top, so the comparison on f is reversed.
        // Among equal f the latest insertion wins: with f 1600, order 7 comes out before order 5.
        bool operator<(const entry &o) const { return f > o.f || (f == o.f && order < o.order); }
    };
    std::vector<node> nodes;
    std::unordered_map<std::uint64_t, long> index;
    // For each node, the order number of its one valid heap entry, or 0 for none; real numbers
    // start at 1. The heap cannot change an entry in place, so outdated ones stay in it until
    // popped.
    std::vector<unsigned long> live;
    std::priority_queue<entry> open;
    unsigned long inserted = 0;
    const auto key = [](long x, long y) {
        // The cast to 32 bits keeps a negative x out of the half that holds y: x = -1 fills only
        // the low word, where sign extension would overwrite the row.
        return (static_cast<std::uint64_t>(y) << 32) | static_cast<std::uint32_t>(x);
    };
    // Manhattan distance times the cheapest step, 1600 from the start. As the step onto the goal
    // is free, it can exceed the true remaining cost by 10 at most.
    const auto h = [](long x, long y) { return 10 * (std::labs(x - k_x1) + std::labs(y - k_y1)); };
    nodes.push_back({k_x0, k_y0, 0, -1, 0, false});
    live.push_back(++inserted);
    index.emplace(key(k_x0, k_y0), 0);
    // An f of 0 does for the start, which is alone in the heap.
    open.push({0, inserted, 0});
    *expanded = 0;
    static const long dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    while (!open.empty()) {
        const entry e = open.top();
        open.pop();
        // A later, cheaper insertion has replaced this entry, so it is neither expanded nor
        // counted.
        if (live[static_cast<size_t>(e.node)] != e.order)
            continue;
        live[static_cast<size_t>(e.node)] = 0;
        ++*expanded;
        node &n = nodes[static_cast<size_t>(e.node)];
        n.closed = true;
        // The goal is recognised when it is expanded, not when first reached, so the count
        // includes it.
        if (n.x == k_x1 && n.y == k_y1) {
            path out;
            for (long i = e.node; i >= 0; i = nodes[static_cast<size_t>(i)].parent)
                out.emplace_back(nodes[static_cast<size_t>(i)].x, nodes[static_cast<size_t>(i)].y);
            std::reverse(out.begin(), out.end());
            return out;
        }
        // Copied because the push_back below may reallocate the vector and leave n dangling.
        const long nx = n.x, ny = n.y, ng = n.g;
        for (int d = 0; d < 4; ++d) {
            const long x = nx + dx[d], y = ny + dy[d];
            const long g = ng + (x == k_x1 && y == k_y1 ? 0 : grid_cost(x, y));
            auto it = index.find(key(x, y));
            long i;
            if (it != index.end()) {
                i = it->second;
                node &m = nodes[static_cast<size_t>(i)];
                // An equal cost keeps the earlier parent, which settles which of several equally
                // cheap paths comes out. Closed nodes are not opened again.
                if (m.closed || g >= m.g)
                    continue;
                m.g = g;
                m.parent = e.node;
            } else {
                i = static_cast<long>(nodes.size());
                nodes.push_back({x, y, g, e.node, d, false});
                // Grows in step with nodes, so that one index serves both.
                live.push_back(0);
                index.emplace(key(x, y), i);
            }
            // The new number also invalidates any entry the node already had in the heap.
            live[static_cast<size_t>(i)] = ++inserted;
            open.push({g + h(x, y), inserted, i});
        }
    }
    return {};
}

void BM_router(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(router_search());
}
BENCHMARK(BM_router);

void BM_baseline(benchmark::State &state)
{
    long expanded = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline_search(&expanded));
    // Each search restarts the count at zero, so this is the figure for one search.
    state.counters["expanded"] = static_cast<double>(expanded);
}
BENCHMARK(BM_baseline);

void *route_box_new(t_symbol *, long argc, t_atom *argv);

t_class *route_box_class()
{
    static t_class *c = [] {
        // Called for the kernel initialisation, which comes before the patcher's.
        grid_owner();
        zov_patcher_init();
        return zov_bench::cheap_box_class("astarbenchbox", fn_cast<method>(route_box_new));
    }();
    return c;
}

void *route_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(route_box_class(), argc, argv);
}

// 50 cords between boxes drawn at random among 200.
struct route_scene {
    std::vector<t_atom> boxes;
    std::vector<t_object *> cords;
    route_scene()
    {
        route_box_class();
        t_object *patcher = zov_bench::patcher_of_boxes("astarbenchbox", 200, 5, boxes);
        // Fixed strides choose the same pairs in every run: boxes 0 and 3, then 7 and 16. With 200
        // boxes no cord joins a box to itself, as 7i and 13i + 3 always differ in parity.
        for (size_t i = 0; i < 50; ++i) {
            t_atom av[5];
            atom_setobj(av, patcher);
            atom_setobj(av + 1, atom_getobj(&boxes[(i * 7) % boxes.size()]));
            atom_setlong(av + 2, 0);
            atom_setobj(av + 3, atom_getobj(&boxes[(i * 13 + 3) % boxes.size()]));
            atom_setlong(av + 4, 0);
            cords.push_back(static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatchline"), 5, av)));
        }
    }
    long route_all()
    {
        long failed = 0;
        // A non-null answer from "route" counts as a failure.
        for (t_object *c : cords)
            failed += object_method(c, gensym("route")) != nullptr;
        return failed;
    }
};

route_scene &the_route_scene()
{
    static route_scene s;
    return s;
}

void BM_route_50_cords(benchmark::State &state)
{
    // Fetched before the loop, so building the scene is not timed. From the second round on, the
    // cords being routed already have routes.
    route_scene &s = the_route_scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.route_all());
}
BENCHMARK(BM_route_50_cords)->Unit(benchmark::kMillisecond);

int plain(const char *what, long n)
{
    if (!std::strcmp(what, "route")) {
        route_scene &s = the_route_scene();
        long failed = 0;
        for (long i = 0; i < n; ++i)
            failed += s.route_all();
        std::printf("failed %ld\n", failed);
        return 0;
    }
    if (!std::strcmp(what, "midpoints")) {
        route_scene &s = the_route_scene();
        // One round is enough to show the routes; n has no effect here.
        s.route_all();
        for (t_object *c : s.cords) {
            long ac = 0;
            t_atom *av = nullptr;
            object_attr_getvalueof(c, gensym("midpoints"), &ac, &av);
            for (long i = 0; i < ac; ++i)
                std::printf("%s%g", i ? " " : "", atom_getfloat(av + i));
            std::printf("\n");
            // The attribute call allocated the atoms for this caller to release.
            sysmem_freeptr(av);
        }
        return 0;
    }
    long expanded = 0;
    // One search of each kind runs first at any n, to check that the paths agree. Comparing
    // instruction totals of two runs with different n cancels that fixed part.
    const path expected = baseline_search(&expanded);
    if (router_search() != expected || expected.empty()) {
        std::fprintf(stderr, "the router and the baseline found different paths\n");
        return 1;
    }
    for (long i = 0; i < n; ++i) {
        if (!std::strcmp(what, "router"))
            benchmark::DoNotOptimize(router_search());
        else if (!std::strcmp(what, "baseline"))
            benchmark::DoNotOptimize(baseline_search(&expanded));
        else
            return 2;
    }
    // For "router" too this is the baseline's count, from the check above.
    std::printf("expanded %ld\n", expanded);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]));
    // Sets up the kernel before any measurement, so that no benchmark's first pass pays for it.
    grid_owner();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
