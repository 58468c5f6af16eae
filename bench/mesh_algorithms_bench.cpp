// The mesh algorithms against plain array work, timed in the same run (the
// ratio counter is the figure that matters; wall times drift): one Loop
// subdivision of a sphere of 2,452 vertices against copying the subdivided
// result with operator=, which writes the same arrays once (bound 6), and
// decimation of the same sphere to a tenth, reported per collapse.

#include "bench_timing.h"
#include "externals/geometry/pmp/algorithms/decimation.h"
#include "externals/geometry/pmp/algorithms/subdivision.h"
#include "tests/externals/geometry/pmp/algorithms/algorithm_fixtures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace pmp;
using bench_timing::seconds;

void BM_loop_subdivision(benchmark::State &state)
{
    const SurfaceMesh sphere = algorithm_fixtures::uv_sphere();
    SurfaceMesh refined = sphere;
    loop_subdivision(refined);
    double subdivide = 0, copy = 0;
    for (auto _ : state) {
        SurfaceMesh a = sphere;
        SurfaceMesh b;
        subdivide += seconds([&] { loop_subdivision(a); });
        copy += seconds([&] { b = refined; });
        benchmark::DoNotOptimize(a.n_faces() + b.n_faces());
    }
    state.counters["ratio"] = subdivide / copy;
    state.counters["subdivide_us"] = subdivide / double(state.iterations()) * 1e6;
    state.counters["copy_us"] = copy / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_loop_subdivision)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_decimate_to_a_tenth(benchmark::State &state)
{
    const SurfaceMesh sphere = algorithm_fixtures::uv_sphere();
    const auto target = unsigned(sphere.n_vertices() / 10);
    double total = 0;
    size_t collapses = 0;
    for (auto _ : state) {
        SurfaceMesh m = sphere;
        total += seconds([&] { decimate(m, target, 0, 0, 0, 0, 0, 1e-2f, 1); });
        collapses += sphere.n_vertices() - m.n_vertices();
    }
    state.counters["ns_per_collapse"] = total / double(collapses) * 1e9;
}
BENCHMARK(BM_decimate_to_a_tenth)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
