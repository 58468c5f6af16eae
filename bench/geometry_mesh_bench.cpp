// Triangle lists of an 81,920-triangle icosphere with nothing but positions
// asked for, against a plain loop copying each face's three corner positions
// into a reserved array: the triangulation must stay within 3× of it. One
// level of simple subdivision of the same sphere is reported alongside.
#include "externals/geometry/mesh/deformers.h"
#include "externals/geometry/mesh/shapes.h"
#include "externals/geometry/mesh/triangulate.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const jgeom::Mesh &sphere()
{
    static const jgeom::Mesh mesh = jgeom::icosphere(7, false);
    return mesh;
}

void triangulate(benchmark::State &state, float creaseAngle)
{
    jgeom::Mesh mesh = sphere();
    jgeom::RenderingTriangulationDesc desc;
    desc.generateNormals = false;
    desc.emitTexCoords = false;
    desc.creaseAngle = creaseAngle;
    jgeom::RenderingTriangulationResult result;
    for (auto _ : state) {
        jgeom::triangulateForRendering(mesh, desc, result);
        benchmark::DoNotOptimize(result.positions.data());
    }
    state.counters["triangles"] = double(result.positions.size() / 3);
}

// A crease angle between 1 and 170 degrees computes no normals up front.
void BM_triangulate_for_rendering(benchmark::State &state) { triangulate(state, 45.0f); }
BENCHMARK(BM_triangulate_for_rendering)->Unit(benchmark::kMillisecond);

// The default angle computes every vertex normal first, whatever the flags.
void BM_triangulate_for_rendering_default_crease(benchmark::State &state) { triangulate(state, 180.0f); }
BENCHMARK(BM_triangulate_for_rendering_default_crease)->Unit(benchmark::kMillisecond);

void BM_copy_corner_positions(benchmark::State &state)
{
    const pmp::SurfaceMesh &m = sphere().pmpMesh();
    std::vector<jc::Vec3> positions;
    for (auto _ : state) {
        positions.clear();
        positions.reserve(3 * m.n_faces());
        for (const pmp::Face f : m.faces())
            for (const pmp::Vertex v : m.vertices(f))
                positions.push_back(m.position(v));
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_copy_corner_positions)->Unit(benchmark::kMillisecond);

void BM_simple_subdivide_one_level(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        jgeom::Mesh mesh = sphere();
        state.ResumeTiming();
        jgeom::simpleSubdivide(mesh, 1);
        benchmark::DoNotOptimize(mesh.pmpMesh().n_faces());
    }
}
BENCHMARK(BM_simple_subdivide_one_level)->Unit(benchmark::kMillisecond);

} // namespace
