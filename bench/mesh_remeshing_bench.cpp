// Remeshing and hole filling, timed in the same run (the ratio counter is
// the figure that matters; wall times drift): five iterations of uniform
// remeshing of a sphere with projection against the same without it (bound
// 3: the kd-tree keeps the projection cheap), and the filling of a 64-edge
// hole in a flat grid (reported, no bound).

#include "bench_timing.h"
#include "externals/geometry/pmp/algorithms/hole_filling.h"
#include "externals/geometry/pmp/algorithms/remeshing.h"
#include "tests/externals/geometry/pmp/algorithms/algorithm_fixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace pmp;
using bench_timing::seconds;

// 2 + 39 * 80 = 3,122 vertices; remeshed to about its own edge length.
SurfaceMesh sphere() { return algorithm_fixtures::uv_sphere(40, 80); }
constexpr Scalar target = 0.06f;

void BM_uniform_remeshing_projection(benchmark::State &state)
{
    const SurfaceMesh input = sphere();
    // Whichever runs first after the previous round's frees pays for fresh
    // pages, so each round runs both orders.
    double projected = 0, plain = 0;
    for (auto _ : state) {
        SurfaceMesh a = input, b = input, c = input, d = input;
        projected += seconds([&] { uniform_remeshing(a, target, 5, true); });
        plain += seconds([&] { uniform_remeshing(b, target, 5, false); });
        plain += seconds([&] { uniform_remeshing(c, target, 5, false); });
        projected += seconds([&] { uniform_remeshing(d, target, 5, true); });
        benchmark::DoNotOptimize(a.n_vertices() + b.n_vertices() + c.n_vertices() + d.n_vertices());
    }
    state.counters["ratio"] = projected / plain;
    state.counters["projected_ms"] = projected / double(2 * state.iterations()) * 1e3;
    state.counters["plain_ms"] = plain / double(2 * state.iterations()) * 1e3;
}
BENCHMARK(BM_uniform_remeshing_projection)->Unit(benchmark::kMillisecond)->Iterations(5);

// A 24 x 24 grid without its middle 16 x 16 squares: a hole of 64 rim edges.
SurfaceMesh grid_with_large_hole(Halfedge &rim)
{
    SurfaceMesh m = algorithm_fixtures::grid(24, true, false);
    std::vector<Face> doomed;
    for (const Face f : m.faces()) {
        Point c(0, 0, 0);
        for (const Vertex v : m.vertices(f))
            c += m.position(v);
        c /= 3.0f;
        if (c[0] > 4 && c[0] < 20 && c[1] > 4 && c[1] < 20)
            doomed.push_back(f);
    }
    for (const Face f : doomed)
        m.delete_face(f);
    m.garbage_collection();
    for (const Halfedge h : m.halfedges())
        if (m.is_boundary(h) && m.position(m.to_vertex(h))[0] > 1 && m.position(m.to_vertex(h))[0] < 23 &&
            m.position(m.to_vertex(h))[1] > 1 && m.position(m.to_vertex(h))[1] < 23)
            rim = h;
    return m;
}

void BM_fill_64_edge_hole(benchmark::State &state)
{
    Halfedge rim;
    const SurfaceMesh input = grid_with_large_hole(rim);
    double fill = 0;
    for (auto _ : state) {
        SurfaceMesh m = input;
        fill += seconds([&] { fill_hole(m, rim); });
        benchmark::DoNotOptimize(m.n_faces());
    }
    state.counters["fill_ms"] = fill / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_fill_64_edge_hole)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
