// The mesh operators against plain Eigen work on the same data, timed in the
// same run (the ratio counters are the figures that matter; wall times
// drift). Laplace assembly of a 40,000-triangle sphere against building the
// same matrix from triplets of cotangent blocks computed beforehand (bound
// 3), and cholesky_solve with every tenth vertex fixed against a direct
// LDLT solve of the already reduced system (bound 2).

#include "bench_timing.h"
#include "externals/geometry/pmp/algorithms/laplace.h"
#include "externals/geometry/pmp/algorithms/laplace_blocks.h"
#include "externals/geometry/pmp/algorithms/sparse_solver.h"
#include "tests/externals/geometry/pmp/algorithms/algorithm_fixtures.h"

#include <benchmark/benchmark.h>

#include <Eigen/SparseCholesky>

#include <array>
#include <vector>

namespace {

using namespace pmp;
using bench_timing::seconds;
using Triplet = Eigen::Triplet<double, int>;

// 2 * 200 * (101 - 1) = 40,000 triangles.
SurfaceMesh sphere() { return algorithm_fixtures::uv_sphere(101, 200); }

struct FaceBlock {
    std::array<int, 3> v;
    Eigen::Matrix3d block;
};

void BM_laplace_assembly(benchmark::State &state)
{
    const SurfaceMesh m = sphere();
    std::vector<FaceBlock> blocks;
    for (const Face f : m.faces()) {
        FaceBlock b;
        Eigen::Vector3d p[3];
        int i = 0;
        for (const Vertex v : m.vertices(f)) {
            b.v[i] = int(v.idx());
            const Point &q = m.position(v);
            p[i++] = Eigen::Vector3d(q[0], q[1], q[2]);
        }
        b.block = triangle_laplace_block(p[0], p[1], p[2]);
        blocks.push_back(b);
    }
    const int n = int(m.n_vertices());
    auto from_blocks = [&](SparseMatrix &D) {
        std::vector<Triplet> triplets;
        triplets.reserve(9 * blocks.size());
        for (const auto &b : blocks)
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    triplets.emplace_back(b.v[r], b.v[c], -b.block(r, c));
        D.resize(n, n);
        D.setFromTriplets(triplets.begin(), triplets.end());
    };
    // Whichever runs first after the previous round's frees pays for
    // fresh pages, so each round runs both orders.
    double assemble = 0, direct = 0;
    for (auto _ : state) {
        SparseMatrix L1, D1, D2, L2;
        assemble += seconds([&] { setup_laplace_matrix(m, L1); });
        direct += seconds([&] { from_blocks(D1); });
        direct += seconds([&] { from_blocks(D2); });
        assemble += seconds([&] { setup_laplace_matrix(m, L2); });
        benchmark::DoNotOptimize(L1.nonZeros() + D1.nonZeros() + L2.nonZeros() + D2.nonZeros());
    }
    state.counters["ratio"] = assemble / direct;
    state.counters["assemble_ms"] = assemble / double(2 * state.iterations()) * 1e3;
    state.counters["from_blocks_ms"] = direct / double(2 * state.iterations()) * 1e3;
}
BENCHMARK(BM_laplace_assembly)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_constrained_solve(benchmark::State &state)
{
    const SurfaceMesh m = sphere();
    SparseMatrix L;
    setup_laplace_matrix(m, L, true);
    DenseMatrix X;
    coordinates_to_matrix(m, X);
    const DenseMatrix B = DenseMatrix::Zero(X.rows(), 3);
    auto fixed = [](unsigned int i) { return i % 10 == 0; };

    // The reduced system, built once outside the timing.
    const int n = int(L.rows());
    std::vector<int> index(size_t(n), -1);
    int free = 0;
    for (int i = 0; i < n; ++i)
        if (!fixed(unsigned(i)))
            index[size_t(i)] = free++;
    DenseMatrix reduced_b = DenseMatrix::Zero(free, 3);
    std::vector<Triplet> triplets;
    for (int q = 0; q < n; ++q)
        for (SparseMatrix::InnerIterator it(L, q); it; ++it) {
            const int r = index[size_t(it.row())];
            if (r < 0)
                continue;
            if (index[size_t(q)] < 0)
                reduced_b.row(r) -= it.value() * X.row(q);
            else
                triplets.emplace_back(r, index[size_t(q)], it.value());
        }
    SparseMatrix reduced_a(free, free);
    reduced_a.setFromTriplets(triplets.begin(), triplets.end());

    double constrained = 0, direct = 0;
    for (auto _ : state) {
        DenseMatrix a, b;
        constrained += seconds([&] { a = cholesky_solve(L, B, fixed, X); });
        direct += seconds([&] {
            Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::AMDOrdering<int>> solver;
            solver.compute(reduced_a);
            b = solver.solve(reduced_b);
        });
        benchmark::DoNotOptimize(a.sum() + b.sum());
    }
    state.counters["ratio"] = constrained / direct;
    state.counters["constrained_ms"] = constrained / double(state.iterations()) * 1e3;
    state.counters["reduced_ms"] = direct / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_constrained_solve)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
