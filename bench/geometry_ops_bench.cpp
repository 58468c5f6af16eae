// Writing a mesh as a geometry dictionary against writing the same keys and
// values with a plain loop (the writer should stay within 1.5 times the

#include "externals/geometry/convert/geom_dict.h"
#include "externals/geometry/ops/mesh_algo_ops.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/kernel.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The function-local static runs the set-up once however many benchmarks call this, and the comma
// operator keeps zov_core_init ahead of vidra_init. The four benchmarks here call it before their
// timed loops, so its cost lands in none of the figures.
void start()
{
    static const bool started = (zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME), vidra_init(), true);
    (void)started;
}

// A triangle grid of about 20,000 faces.
pmp::SurfaceMesh gridMesh(int w = 100, int h = 100)
{
    pmp::SurfaceMesh s;
    // Both bounds are inclusive, so the default grid has 101 × 101 = 10,201 vertices. The heights
    // run from 0 to 0.2, which keeps the grid from being flat.
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
            s.add_vertex({float(i), float(j), float((i * 7 + j * 3) % 5) * 0.05f});
    // Relies on the vertices having been added row by row, w + 1 to a row: with w = 100, (3, 2) is
    // vertex 2 * 101 + 3 = 205. Changing the order of the loops above breaks this.
    const auto at = [&](int i, int j) { return pmp::Vertex(pmp::IndexType(j * (w + 1) + i)); };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Both triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1) and wind
            // the same way, so neighbours can join along opposite halfedges. Two per cell give
            // 20,000 faces by default.
            s.add_triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            s.add_triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return s;
}

void BM_BuildDictFromMesh(benchmark::State &state)
{
    start();
    const pmp::SurfaceMesh mesh = gridMesh();
    for (auto _ : state) {
        t_dictionary *d = dictionary_new();
        jutil::ToDict::buildDictFromMesh(mesh, d, true);
        // Freeing is inside the timed loop here and in the plain loop alike, so both figures cover
        // the whole life of a dictionary.
        object_free(d);
    }
    state.counters["faces"] = double(mesh.n_faces());
}
BENCHMARK(BM_BuildDictFromMesh)->Unit(benchmark::kMillisecond);

// The same records written straight: one dictionary per element with the
// same keys and values, lists owned the same way.
void BM_PlainDictLoop(benchmark::State &state)
{
    start();
    const pmp::SurfaceMesh m = gridMesh();
    // Keys used in every record are looked up once, ahead of the timing, so the loop measures the
    // appends and allocations rather than symbol look-ups.
    t_symbol *to = gensym("to"), *from = gensym("from"), *next = gensym("next"), *prev = gensym("prev"),
             *opp = gensym("opposite"), *face = gensym("face"), *halfedges = gensym("halfedges"),
             *he = gensym("halfedge"), *faces = gensym("faces"), *point = gensym("point"), *edges = gensym("edges"),
             *vertices = gensym("vertices");
    for (auto _ : state) {
        t_dictionary *d = dictionary_new();
        for (const char *k : {"vertices_size", "faces_size", "halfedges_size", "edges_size", "closed"})
            dictionary_appendlong(d, gensym(k), 1);
        dictionary_appendsym(d, gensym("topology"), gensym("triangles"));
        std::vector<t_atom> list;
        // Moves the records collected so far under one key. The list has to be emptied afterwards,
        // or the next kind of element would list these records again and two arrays would hold the
        // same dictionaries.
        auto own = [&](t_symbol *key) {
            dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(atomarray_newflags(long(list.size()), list.data(), 1)));
            list.clear();
        };
        // The atom keeps only the dictionary's address, so the caller can fill the record after it
        // is listed, and the returned pointer survives the vector growing.
        auto record = [&] {
            t_dictionary *r = dictionary_new();
            list.emplace_back();
            atom_setobj(&list.back(), r);
            return r;
        };
        for (pmp::Halfedge h : m.halfedges()) {
            t_dictionary *r = record();
            dictionary_appendlong(r, to, m.to_vertex(h).idx());
            dictionary_appendlong(r, from, m.from_vertex(h).idx());
            dictionary_appendlong(r, next, m.next_halfedge(h).idx());
            dictionary_appendlong(r, prev, m.prev_halfedge(h).idx());
            dictionary_appendlong(r, opp, m.opposite_halfedge(h).idx());
            // The grid has an open border whose outer halfedges have no face; those write -1. By
            // default that is 400 of the 60,400 halfedges.
            dictionary_appendlong(r, face, m.face(h).is_valid() ? long(m.face(h).idx()) : -1);
        }
        own(halfedges);
        for (pmp::Edge e : m.edges()) {
            t_atom pair[2];
            // An edge's two halfedges are numbered in pairs: edge 7 has halfedges 14 and 15.
            atom_setlong(&pair[0], 2 * long(e.idx()));
            atom_setlong(&pair[1], 2 * long(e.idx()) + 1);
            dictionary_appendatomarray(record(), halfedges, reinterpret_cast<t_object *>(atomarray_new(2, pair)));
        }
        own(edges);
        for (pmp::Face f : m.faces())
            dictionary_appendlong(record(), he, m.halfedge(f).idx());
        own(faces);
        for (pmp::Vertex v : m.vertices()) {
            t_dictionary *r = record();
            std::vector<t_atom> ring, fs;
            // Walks the halfedges leaving v: the previous one ends at v, so its opposite leaves v
            // again, until the first comes round. Corner (0, 0) gives three halfedges but two
            // faces, since one lies on the border. The walk needs a vertex with at least one
            // halfedge, which holds as each grid vertex is in a triangle.
            const pmp::Halfedge start = m.halfedge(v);
            pmp::Halfedge h = start;
            do {
                ring.emplace_back();
                atom_setlong(&ring.back(), h.idx());
                if (m.face(h).is_valid()) {
                    fs.emplace_back();
                    atom_setlong(&fs.back(), m.face(h).idx());
                }
                h = m.opposite_halfedge(m.prev_halfedge(h));
            } while (h != start);
            dictionary_appendatomarray(r, halfedges, reinterpret_cast<t_object *>(atomarray_new(long(ring.size()), ring.data())));
            dictionary_appendatomarray(r, faces, reinterpret_cast<t_object *>(atomarray_new(long(fs.size()), fs.data())));
            t_atom p[3];
            for (int k = 0; k < 3; ++k)
                atom_setfloat(&p[k], m.position(v)[k]);
            dictionary_appendatomarray(r, point, reinterpret_cast<t_object *>(atomarray_new(3, p)));
        }
        own(vertices);
        // The only release call for the whole tree of arrays and records.
        object_free(d);
    }
}
BENCHMARK(BM_PlainDictLoop)->Unit(benchmark::kMillisecond);

// Each pass loads the full grid into a new VdrGeom, so none starts from an earlier pass's result.
// That loading is part of the measured time; building the source is not.
void BM_Decimate(benchmark::State &state)
{
    start();
    const jgeom::Mesh source{gridMesh()};
    for (auto _ : state) {
        jutil::VdrGeom g(nullptr);
        g.setMesh(source);
        benchmark::DoNotOptimize(jutil::algoCompute(g, jutil::AlgoType::decimate, jutil::SubdivideType::none, 1));
    }
}
BENCHMARK(BM_Decimate)->Unit(benchmark::kMillisecond);

void BM_Remesh(benchmark::State &state)
{
    start();
    // A smaller grid than for decimation: 40 × 40 cells, 3,200 faces.
    const jgeom::Mesh source{gridMesh(40, 40)};
    for (auto _ : state) {
        jutil::VdrGeom g(nullptr);
        g.setMesh(source);
        benchmark::DoNotOptimize(jutil::algoCompute(g, jutil::AlgoType::remesh, jutil::SubdivideType::none, 2));
    }
}
BENCHMARK(BM_Remesh)->Unit(benchmark::kMillisecond);

} // namespace
