/*
 * Turns a polygon mesh into flat vertex arrays for drawing, three output vertices per triangle,
 * with optional index lists for edges, points and texture seams. Larger polygons are cut into
 * triangles of least total squared area, using per-thread scratch storage shared by the functions
 * here. While faces are written, each mesh vertex records the position of its latest output copy,
 * and the index lists are built from those records afterwards. A mesh without faces gives one
 * output vertex per mesh vertex. Selected faces are first copied into a mesh of their own, which
 * then takes the same path.
 */
#include "externals/geometry/mesh/triangulate.h"

#include "externals/geometry/mesh/temp_properties.h"
#include "externals/geometry/pmp/algorithms/normals.h"

#include <array>
#include <limits>
#include <utility>

namespace jgeom {

namespace {

using detail::Element;
using pmp::Edge;
using pmp::Face;
using pmp::Halfedge;
using pmp::Normal;
using pmp::TexCoord;
using pmp::Vertex;
using Range = std::pair<std::uint64_t, std::uint64_t>;
using Triangle = std::array<std::uint32_t, 3>;

// The cheapest cut of the corners i to j: its cost, and the corner k that forms a triangle with
// side i-j, or -1 while none is found.
struct Triangulation {
    float cost;
    std::int32_t split;
};

// One face's corners and the polygon cutter's table and stack, per thread:
// they only grow, so steady-state faces allocate nothing. Fetched once per
// call (a thread-local lookup per face costs more than a triangle).
struct TmpTriangulationData {
    std::vector<Halfedge> halfedges;
    std::vector<Vertex> vertices;
    std::vector<jc::Vec3> positions;
    std::vector<jc::Vec3> normals;
    std::vector<jc::Vec2> texCoords;
    std::vector<jc::Vec3> colors;
    std::vector<Triangle> triangles;
    std::vector<Triangulation> table;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> todo;

    void clear()
    {
        halfedges.clear();
        vertices.clear();
        positions.clear();
        normals.clear();
        texCoords.clear();
        colors.clear();
        triangles.clear();
    }
};

// Every caller on a thread gets the same object, so its contents last just until the next user
// clears it.
TmpTriangulationData &tmpTriangulationData()
{
    thread_local TmpTriangulationData s_data;
    return s_data;
}

[[noreturn, gnu::cold, gnu::noinline]] void throwCancelled() { throw pmp::MeshOperationInterrupted(); }

// Polled at every corner: the load stays inline, the throw out of line.
inline void pollCancel(const pmp::SurfaceMesh &m)
{
    // Relaxed order is enough, as the flag is a bare request and publishes no other data.
    if (m.cancel_requested.load(std::memory_order_relaxed)) [[unlikely]]
        throwCancelled();
}

// The cross product's length is twice the area, so this is four times the squared area. The common
// factor does not change which cut is cheapest: legs of 3 and 4 give 12 * 12 = 144 for an area of
// 6.
float doubledAreaSquared(const jc::Vec3 &a, const jc::Vec3 &b, const jc::Vec3 &c)
{
    return pmp::sqrnorm(pmp::cross(jc::Vec3(b - a), jc::Vec3(c - a)));
}

// Least total squared area by dynamic programming; each triangle's corners
// ascend, which keeps the polygon's winding.
void tesselate(TmpTriangulationData &scratch)
{
    const std::vector<jc::Vec3> &p = scratch.positions;
    std::vector<Triangle> &triangles = scratch.triangles;
    const std::uint32_t n = static_cast<std::uint32_t>(p.size());
    triangles.clear();
    // Fewer than three corners give no triangles.
    if (n < 3)
        return;
    triangles.reserve(n - 2);
    if (n == 3) {
        triangles.push_back({0, 1, 2});
        return;
    }
    if (n == 4) {
        // a is the cost of cutting along corners 0 and 2, b along 1 and 3. A unit square gives 1 +
        // 1 for both, and such a tie goes to the 1-3 cut.
        const float a = doubledAreaSquared(p[0], p[1], p[2]) + doubledAreaSquared(p[0], p[2], p[3]);
        const float b = doubledAreaSquared(p[0], p[1], p[3]) + doubledAreaSquared(p[1], p[2], p[3]);
        if (b > a) {
            triangles.push_back({0, 1, 2});
            triangles.push_back({0, 2, 3});
        } else {
            triangles.push_back({0, 1, 3});
            triangles.push_back({1, 2, 3});
        }
        return;
    }

    const float big = std::numeric_limits<float>::max();
    std::vector<Triangulation> &table = scratch.table;
    // Cell (i, j) with i < j stands for the part of the polygon from corner i to corner j, closed
    // by the line between them. The table takes n * n cells and filling it takes time cubic in n.
    table.assign(size_t(n) * n, Triangulation{big, -1});
    auto cell = [&](std::uint32_t i, std::uint32_t j) -> Triangulation & { return table[size_t(i) * n + j]; };
    // Neighbouring corners enclose nothing, so they cost zero and end the recursion.
    for (std::uint32_t i = 0; i + 1 < n; ++i)
        cell(i, i + 1).cost = 0;
    // Spans are filled from short to long because each cell reads two shorter ones. With five
    // corners, the three cells of span 2 come first, then two of span 3, then the whole polygon at
    // (0, 4).
    for (std::uint32_t g = 2; g < n; ++g) {
        for (std::uint32_t i = 0; i + g < n; ++i) {
            const std::uint32_t j = i + g;
            Triangulation best{big, -1};
            for (std::uint32_t k = i + 1; k < j; ++k) {
                const float w = doubledAreaSquared(p[i], p[k], p[j]) + cell(i, k).cost + cell(k, j).cost;
                // The strict comparison keeps the lowest k on a tie. It also fails for NaN and for
                // weights that overflow to infinity, which leaves split at -1.
                if (w < best.cost)
                    best = {w, std::int32_t(k)};
            }
            cell(i, j) = best;
        }
    }

    auto &todo = scratch.todo;
    todo.clear();
    // Cutting starts from the whole polygon. Each entry with room for a triangle emits one and
    // pushes the two spans beside it; spans shorter than 2 are sides of the polygon.
    todo.emplace_back(0, n - 1);
    while (!todo.empty()) {
        const auto [i, j] = todo.back();
        todo.pop_back();
        if (j - i < 2)
            continue;
        const std::int32_t k = cell(i, j).split;
        if (k < 0) {
            // No weight was a number (NaN corners): a plain fan instead.
            triangles.clear();
            for (std::uint32_t c = 1; c + 1 < n; ++c)
                triangles.push_back({0, c, c + 1});
            return;
        }
        triangles.push_back({i, std::uint32_t(k), j});
        todo.emplace_back(i, std::uint32_t(k));
        todo.emplace_back(std::uint32_t(k), j);
    }
}

void reserveTriangulationOutputData(RenderingTriangulationResult &result, const pmp::SurfaceMesh &m, bool normals, bool colors,
    bool texCoords)
{
    // A first guess, not a limit: a cube of 8 vertices reserves 24 entries while its 12 triangles
    // write 36.
    const size_t n = 3 * m.n_vertices();
    result.positions.reserve(n);
    if (normals)
        result.normals.reserve(n);
    if (colors)
        result.colors.reserve(n);
    if (texCoords)
        result.texCoords.reserve(n);
}

// Positions are counted in 64 bits but index lists hold 32, so the upper half is dropped.
std::uint32_t low32(std::uint64_t v) { return static_cast<std::uint32_t>(v & 0xffffffffu); }

constexpr const char *c_function = "triangulateForRendering";

} // namespace

void RenderingTriangulationResult::clear() noexcept
{
    positions.clear();
    normals.clear();
    texCoords.clear();
    colors.clear();
    edgeIndices.clear();
    pointIndices.clear();
    seamIndices.clear();
}

// Works in a fixed order: check names, write vertices per face, then derive the index lists from
// the recorded positions. Cancellation throws part way through, leaving result partly filled,
// while the guarded properties are still removed.
void triangulateForRendering(Mesh &mesh, const RenderingTriangulationDesc &desc, RenderingTriangulationResult &result)
{
    result.clear();
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    if (m.n_vertices() == 0)
        return;

    const bool faces = m.n_faces() > 0;
    // Below 1 degree each corner takes its face's normal, above 170 its vertex's normal; between
    // them a normal is computed per corner from the crease angle.
    const bool flat = desc.creaseAngle < 1.0f, smooth = !flat && desc.creaseAngle > 170.0f;
    auto htex = m.get_halfedge_property<TexCoord>("h:tex");
    const bool seamTest = htex && desc.emitSeamIndices;

    // Every working name is checked before the mesh changes.
    detail::checkName<Element::Vertex, std::uint64_t>(m, c_function, "v:index", false);
    // Reusable because an earlier call leaves this property on the mesh.
    detail::checkName<Element::Face, Range>(m, c_function, "f:face_triangle_vertex_range", true);
    if (faces && flat)
        detail::checkName<Element::Face, Normal>(m, c_function, "tmp:fnormal", true);
    if (faces && smooth)
        detail::checkName<Element::Vertex, Normal>(m, c_function, "tmp:vnormal", true);
    if (seamTest)
        detail::checkName<Element::Edge, bool>(m, c_function, "e:seam", true);

    auto hnormal = m.get_halfedge_property<Normal>("h:normal");
    auto vnormal = m.get_vertex_property<Normal>("v:normal");
    auto fnormal = m.get_face_property<Normal>("f:normal");
    auto vtex = m.get_vertex_property<TexCoord>("v:tex");
    auto vcolor = m.get_vertex_property<jc::Vec3>("v:color");
    auto fcolor = m.get_face_property<jc::Vec3>("f:color");
    const bool anyColor = vcolor || fcolor;

    detail::PropertyGuard vindex(m, detail::addProperty<Element::Vertex, std::uint64_t>(m, "v:index", 0));
    // Not guarded, so it stays on the mesh after the call. For each face it holds the first output
    // vertex and the one past the last; a quad written first gets (0, 6).
    auto range = detail::takeProperty<Element::Face, Range>(m, "f:face_triangle_vertex_range", Range(0, 0));

    if (faces) {
        reserveTriangulationOutputData(result, m, desc.generateNormals, desc.emitColors, desc.emitTexCoords);
        // Degrees to radians: 60 becomes about 1.047.
        const float creaseRadians = desc.creaseAngle * 0.017453292f;
        // Both guards start with an empty handle, which they skip on release, and are filled just
        // for the mode that needs them. Declared out here, they outlive the loop that reads the
        // normals.
        detail::PropertyGuard tmpF(m, pmp::FaceProperty<Normal>());
        detail::PropertyGuard tmpV(m, pmp::VertexProperty<Normal>());
        if (flat) {
            *tmpF = detail::takeProperty<Element::Face, Normal>(m, "tmp:fnormal");
            for (const Face f : m.faces())
                (*tmpF)[f] = pmp::face_normal(m, f);
        } else if (smooth) {
            *tmpV = detail::takeProperty<Element::Vertex, Normal>(m, "tmp:vnormal");
            for (const Vertex v : m.vertices())
                (*tmpV)[v] = pmp::vertex_normal(m, v);
        }

        const bool normals = desc.generateNormals || desc.copyNormals;
        TmpTriangulationData &s = tmpTriangulationData();
        std::uint64_t w = 0;
        std::vector<std::uint64_t> &outputIndex = vindex->vector();
        const bool colors = desc.emitColors && anyColor;
        // Generated normals win over copied ones. Copying takes the most specific source present:
        // corner, then vertex, then face, and a zero vector when there is none, so the normals
        // stay in step with the positions.
        auto normalOf = [&](Halfedge h, Vertex v, Face f) {
            if (desc.generateNormals)
                return flat ? (*tmpF)[f] : smooth ? (*tmpV)[v] : pmp::corner_normal(m, h, creaseRadians);
            return hnormal ? hnormal[h] : vnormal ? vnormal[v] : fnormal ? fnormal[f] : Normal(0, 0, 0);
        };
        for (const Face f : m.faces()) {
            pollCancel(m);
            const Halfedge h0 = m.halfedge(f), h1 = m.next_halfedge(h0), h2 = m.next_halfedge(h1);
            // Three steps leading back to the start mean a triangle, which can skip the scratch
            // lists and the cutter.
            if (m.next_halfedge(h2) == h0) {
                // A triangle is its own cut: its corners go out in walk order.
                range[f].first = w;
                for (const Halfedge h : {h0, h1, h2}) {
                    pollCancel(m);
                    const Vertex v = m.to_vertex(h);
                    result.positions.push_back(m.position(v));
                    if (normals)
                        result.normals.push_back(normalOf(h, v, f));
                    if (desc.emitTexCoords)
                        result.texCoords.push_back(htex ? htex[h] : vtex ? vtex[v] : jc::Vec2(0, 0));
                    if (colors)
                        result.colors.push_back(vcolor ? vcolor[v] : fcolor[f]);
                    // Later faces overwrite this, so a shared vertex ends up pointing at its last
                    // written copy. Edge and point indices use that copy; its position matches the
                    // others, but its normal or texture coordinate may differ.
                    outputIndex[v.idx()] = w++;
                }
                range[f].second = w;
                continue;
            }
            s.clear();
            // Attributes are gathered once per corner and repeated per triangle below, so a quad
            // evaluates four normals though it writes six.
            for (const Halfedge h : m.halfedges(f)) {
                pollCancel(m);
                const Vertex v = m.to_vertex(h);
                s.halfedges.push_back(h);
                s.vertices.push_back(v);
                s.positions.push_back(m.position(v));
                if (normals)
                    s.normals.push_back(normalOf(h, v, f));
                // Without a source the list stays empty, and the output loop writes (0, 0)
                // instead.
                if (desc.emitTexCoords) {
                    if (htex)
                        s.texCoords.push_back(htex[h]);
                    else if (vtex)
                        s.texCoords.push_back(vtex[v]);
                }
                if (colors)
                    s.colors.push_back(vcolor ? vcolor[v] : fcolor[f]);
            }
            range[f].first = w;
            tesselate(s);
            // The triangles hold places in the scratch lists, not mesh indices, so each c picks
            // the same corner from every list.
            for (const Triangle &t : s.triangles) {
                pollCancel(m);
                for (const std::uint32_t c : t) {
                    result.positions.push_back(s.positions[c]);
                    if (normals)
                        result.normals.push_back(s.normals[c]);
                    if (desc.emitTexCoords)
                        result.texCoords.push_back(s.texCoords.empty() ? jc::Vec2(0, 0) : s.texCoords[c]);
                    if (colors)
                        result.colors.push_back(s.colors[c]);
                    outputIndex[s.vertices[c].idx()] = w++;
                }
            }
            range[f].second = w;
        }
    } else {
        reserveTriangulationOutputData(result, m, desc.generateNormals, desc.emitColors, false);
        std::uint64_t k = 0;
        for (const Vertex v : m.vertices()) {
            pollCancel(m);
            result.positions.push_back(m.position(v));
            // With no faces to compute from, normals are taken from stored vertex normals; without
            // those the list stays empty.
            if (desc.generateNormals && vnormal)
                result.normals.push_back(vnormal[v]);
            if (desc.emitColors && vcolor)
                result.colors.push_back(vcolor[v]);
            (*vindex)[v] = k++;
        }
    }

    detail::PropertyGuard seam(m, pmp::EdgeProperty<bool>());
    std::size_t seams = 0;
    // Edge indices are written when either flag is set, since seams are found in the same pass.
    if (desc.emitSeamIndices || desc.emitEdgeIndices) {
        if (seamTest)
            *seam = detail::takeProperty<Element::Edge, bool>(m, "e:seam", false);
        result.edgeIndices.reserve(2 * m.n_edges());
        for (const Edge e : m.edges()) {
            pollCancel(m);
            result.edgeIndices.push_back(low32((*vindex)[m.vertex(e, 0)]));
            result.edgeIndices.push_back(low32((*vindex)[m.vertex(e, 1)]));
            if (seamTest) {
                const Halfedge h0 = m.halfedge(e, 0), h1 = m.halfedge(e, 1);
                // h1 and the halfedge before h0 end at the same vertex on opposite sides of the
                // edge; the second test does this for the other end. A gap above 0.01 at either
                // end makes a seam: u = 1 against u = 0 does, 0.500 against 0.505 does not.
                const bool isSeam = double(pmp::norm(TexCoord(htex[h1] - htex[m.prev_halfedge(h0)]))) > 0.01
                    || double(pmp::norm(TexCoord(htex[h0] - htex[m.prev_halfedge(h1)]))) > 0.01;
                (*seam)[e] = isSeam;
                if (isSeam)
                    ++seams;
            }
        }
    }
    if (desc.emitPointIndices) {
        result.pointIndices.reserve(m.n_vertices());
        for (const Vertex v : m.vertices())
            result.pointIndices.push_back(low32((*vindex)[v]));
    }
    // A nonzero count also proves that the seam property exists, since seams are counted just
    // where it was taken.
    if (desc.emitSeamIndices && seams != 0) {
        result.seamIndices.reserve(2 * seams);
        for (const Edge e : m.edges()) {
            pollCancel(m);
            if (!(*seam)[e])
                continue;
            result.seamIndices.push_back(low32((*vindex)[m.vertex(e, 0)]));
            result.seamIndices.push_back(low32((*vindex)[m.vertex(e, 1)]));
        }
    }
}

// The copy carries positions and faces but no colours, texture coordinates or stored normals.
// Generated normals therefore see the chosen faces alone, and index lists count output vertices of
// the copy. With nothing to do it returns before touching result.
void triangulateFacesForRendering(Mesh &mesh, std::span<const Face> faces, const RenderingTriangulationDesc &desc,
    RenderingTriangulationResult &result)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    if (m.n_vertices() == 0 || faces.empty())
        return;
    detail::checkName<Element::Vertex, Vertex>(m, "triangulateFacesForRendering", "v:vertex_mapping", false);
    Mesh part;
    {
        detail::PropertyGuard mapping(m, detail::addProperty<Element::Vertex, Vertex>(m, "v:vertex_mapping", Vertex()));
        pmp::SurfaceMesh &t = part.pmpMesh();
        std::vector<Vertex> corners;
        for (const Face f : faces) {
            corners.clear();
            for (const Vertex v : m.vertices(f)) {
                Vertex &mapped = (*mapping)[v];
                // A vertex is copied on first use and shared afterwards: two quads with a common
                // side give 6 vertices, not 8. Corners keep their order, and with it the winding.
                if (!mapped.is_valid())
                    mapped = t.add_vertex(m.position(v));
                corners.push_back(mapped);
            }
            t.add_face(corners);
        }
    }
    triangulateForRendering(part, desc, result);
}

// Appends to points without clearing them, three per triangle, so calls for several faces can
// gather into one list. A quad adds 6 points.
void triangulateFace(const Mesh &mesh, Face f, std::vector<jc::Vec3> &points)
{
    const pmp::SurfaceMesh &m = mesh.pmpMesh();
    TmpTriangulationData &s = tmpTriangulationData();
    s.clear();
    for (const Vertex v : m.vertices(f))
        s.positions.push_back(m.position(v));
    tesselate(s);
    for (const Triangle &t : s.triangles)
        for (const std::uint32_t c : t)
            points.push_back(s.positions[c]);
}

} // namespace jgeom
