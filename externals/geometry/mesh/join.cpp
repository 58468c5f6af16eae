/*
 * Appends one mesh to another, places points on a mesh's faces and mirrors corner texture
 * coordinates. joinMeshes first adds the vertices and notes their new handles in s_vertexMapping,
 * which addFaces then reads to rebuild the faces. randomPointsOnFaces fills s_tmpFaces and
 * s_weights in step, turns the weights into a WeightedRandomizer table and draws from it. The
 * scratch buffers are thread-local, so calls on different threads do not share them, and they are
 * cleared or refilled before use.
 */
#include "externals/geometry/mesh/join.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"

#include <cstdint>
#include <exception>

namespace jgeom {

namespace {

using pmp::Face;
using pmp::Halfedge;
using pmp::Normal;
using pmp::TexCoord;
using pmp::Vertex;

// Alias-method table over n weights: one draw picks an entry in constant time.
struct WeightedRandomizer {
    std::vector<std::uint64_t> aliases;
    std::vector<float> probabilities;
    std::vector<std::uint64_t> small, large;

    void build(const std::vector<float> &weights)
    {
        const std::size_t n = weights.size();
        aliases.resize(n);
        probabilities.resize(n);
        small.clear();
        large.clear();
        scaled.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            scaled[k] = weights[k] * float(n);
            // Not-a-number weights (faces of zero area) go to the large stack.
            (scaled[k] < 1.0f ? small : large).push_back(k);
        }
        // For weights that sum to 1 the scaled average is 1, and each round tops up entry l from
        // g. Weights 0.25 and 0.75 scale to 0.5 and 1.5: entry 0 keeps 0.5 with alias 1, and entry
        // 1 is left with 1.5 + 0.5 - 1 = 1. Entry 0 is then drawn with chance 1/2 * 0.5 = 0.25.
        while (!small.empty() && !large.empty()) {
            const std::uint64_t l = small.back();
            small.pop_back();
            const std::uint64_t g = large.back();
            probabilities[l] = scaled[l];
            aliases[l] = g;
            scaled[g] = (scaled[g] + scaled[l]) - 1.0f;
            if (scaled[g] < 1.0f) {
                large.pop_back();
                small.push_back(g);
            }
        }
        // Rounding can leave entries on either stack, and they count as exactly 1. When the total
        // area is 0 the weights are not numbers, all entries end up here and the draw is even.
        for (const std::uint64_t k : large)
            settle(k);
        for (const std::uint64_t k : small)
            settle(k);
    }

    std::uint64_t draw(jc::Random &random) const
    {
        // The argument is the highest index, so the table must hold an entry, or size() - 1 would
        // wrap. randomPointsOnFaces returns earlier for a mesh without faces.
        const std::uint64_t i = random.uniformIndex(probabilities.size() - 1);
        const float u = random.uniformFloat();
        return probabilities[i] > u ? i : aliases[i];
    }

private:
    // A certain entry is its own alias, for the one draw (u = 1.0) that reads it.
    void settle(std::uint64_t k)
    {
        probabilities[k] = 1.0f;
        aliases[k] = k;
    }

    std::vector<float> scaled;
};

thread_local std::vector<Vertex> s_vertexMapping;
thread_local std::vector<Vertex> s_tmpVerts;
thread_local std::vector<float> s_weights;
thread_local std::vector<Face> s_tmpFaces;
thread_local WeightedRandomizer s_weightedRandomizer;

jc::source_location here(const char *function, std::uint32_t line) { return {line, 0, "geometry/mesh/join", function}; }

void addFaces(pmp::SurfaceMesh &d, const pmp::SurfaceMesh &s)
{
    auto texS = s.get_halfedge_property<TexCoord>("h:tex");
    auto texD = d.get_halfedge_property<TexCoord>("h:tex");
    auto hnS = s.get_halfedge_property<Normal>("h:normal");
    auto hnD = d.get_halfedge_property<Normal>("h:normal");
    auto fnS = s.get_face_property<Normal>("f:normal");
    auto fnD = d.get_face_property<Normal>("f:normal");
    const bool copyTex = texS && texD, copyCornerNormals = hnS && hnD, copyFaceNormals = fnS && fnD;

    for (const Face f : s.faces()) {
        s_tmpVerts.clear();
        for (const Vertex v : s.vertices(f))
            s_tmpVerts.push_back(s_vertexMapping[v.idx()]);
        const Face g = d.add_face(s_tmpVerts);
        if (copyTex || copyCornerNormals) {
            // s.vertices(f) starts at the vertex hs ends at, and add_face gives g a halfedge that
            // ends at its first listed vertex. Both walks thus start on the same corner and stay
            // in step.
            Halfedge hs = s.halfedge(f), hd = d.halfedge(g);
            const Halfedge start = hs;
            do {
                if (copyTex)
                    texD[hd] = texS[hs];
                if (copyCornerNormals)
                    hnD[hd] = hnS[hs];
                hs = s.next_halfedge(hs);
                hd = d.next_halfedge(hd);
            } while (hs != start);
        }
        if (copyFaceNormals)
            fnD[g] = fnS[f];
    }
}

void flipTextureCoordinates(Mesh &mesh, int component)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    if (!tex)
        return;
    for (const Halfedge h : m.halfedges()) {
        if (m.is_deleted(h))
            continue;
        tex[h][component] = 1.0f - tex[h][component];
    }
}

} // namespace

jc::Result<void> joinMeshes(Mesh &destination, const Mesh &source)
{
    pmp::SurfaceMesh &d = destination.pmpMesh();
    const pmp::SurfaceMesh &s = source.pmpMesh();
    // Indexed by the source's raw vertex index, deleted slots included; those keep an invalid
    // handle.
    s_vertexMapping.assign(s.vertices_size(), Vertex());
    s_tmpVerts.clear();
    d.reserve(d.n_vertices() + s.n_vertices(), d.n_edges() + s.n_edges(), d.n_faces() + s.n_faces());

    // Read once, so that joining a mesh to itself does not run on into the vertices being added.
    const std::size_t nv = s.vertices_size();
    for (std::size_t i = 0; i < nv; ++i) {
        const Vertex v(static_cast<pmp::IndexType>(i));
        if (s.is_deleted(v))
            continue;
        const pmp::Point p = s.position(v); // a copy: the destination may be the source
        s_vertexMapping[i] = d.add_vertex(p);
    }

    // Held here rather than returned from a handler, so that markDirty runs on failure too. The
    // specific exceptions are caught ahead of std::exception, which would otherwise take them and
    // lose the distinction.
    std::optional<jc::Error> failure;
    try {
        addFaces(d, s);
    } catch (const pmp::AllocationException &e) {
        failure = jc::makeError(here("joinMeshes", __LINE__), "Allocation Error: {}", e.what());
    } catch (const pmp::TopologyException &e) {
        failure = jc::makeError(here("joinMeshes", __LINE__), "Topology Error: {}", e.what());
    } catch (const std::exception &e) {
        failure = jc::makeError(here("joinMeshes", __LINE__), "Unknown Error: {}", e.what());
    }
    // The vertices (and any faces) already added change the bounds either way.
    destination.markDirty();
    if (failure)
        return std::move(*failure);
    return {};
}

void faceCentroids(const Mesh &mesh, std::vector<jc::Vec3> &points)
{
    const pmp::SurfaceMesh &m = mesh.pmpMesh();
    const std::size_t wanted = points.size() + m.n_faces();
    if (points.capacity() < wanted)
        points.reserve(wanted);
    for (const Face f : m.faces())
        points.push_back(pmp::centroid(m, f));
}

jc::Result<void> randomPointsOnFaces(const Mesh &mesh, std::size_t count, std::vector<jc::Vec3> &points, jc::Random &random)
{
    const pmp::SurfaceMesh &m = mesh.pmpMesh();
    // A mesh without faces is no error: the call succeeds and appends nothing, whatever count is.
    if (m.n_faces() == 0)
        return {};
    // The sampling below reads three corners per face and would ignore the rest of a larger one.
    if (!m.is_triangle_mesh())
        return jc::makeError(here("randomPointsOnFaces", __LINE__), "random point on face distribution requires triangle mesh");

    if (points.capacity() < points.size() + count)
        points.reserve(points.size() + count);
    s_tmpFaces.clear();
    s_weights.clear();
    const float total = pmp::surface_area(m);
    for (const Face f : m.faces()) {
        // Leads from a table index back to a face; deleted faces are skipped, so the two indices
        // can differ.
        s_tmpFaces.push_back(f);
        s_weights.push_back(pmp::face_area(m, f) / total);
    }
    s_weightedRandomizer.build(s_weights);

    // Each point takes four random values in a fixed order: entry, alias test, r1, r2. Another
    // order would change the points that a given random state yields.
    for (std::size_t i = 0; i < count; ++i) {
        const Face f = s_tmpFaces[s_weightedRandomizer.draw(random)];
        const float r1 = random.uniformFloat();
        const float r2 = random.uniformFloat();
        // Folds the far half of the parallelogram back onto the triangle, which keeps the spread
        // even: r1 = 0.8 and r2 = 0.6 become 0.2 and 0.4, whose sum is within 1.
        const bool reflect = r1 + r2 > 1.0f;
        const float s = reflect ? 1.0f - r1 : r1;
        const float t = reflect ? 1.0f - r2 : r2;
        const Halfedge h = m.halfedge(f);
        const pmp::Point &p0 = m.position(m.from_vertex(h));
        const pmp::Point &p1 = m.position(m.to_vertex(h));
        const pmp::Point &p2 = m.position(m.to_vertex(m.next_halfedge(h)));
        points.push_back(((p1 - p0) * s + p0) + (p2 - p0) * t);
    }
    return {};
}

void flipTextureCoordinatesVertically(Mesh &mesh) { flipTextureCoordinates(mesh, 1); }
void flipTextureCoordinatesHorizontally(Mesh &mesh) { flipTextureCoordinates(mesh, 0); }

} // namespace jgeom
