/*
 * Builds geometry from the matrix held as pending input. convertMatrix picks a path by the target
 * kind: buildMesh checks the matrix and lets fillMesh read it through CellReader into a fresh
 * mesh, toGeomPoints makes a point set, and a raw matrix is handed on directly. Setting the target
 * is the last step of each path, which is why a failure leaves it as it was. toGeomPoints reads
 * the same pending matrix but does not drop it; convertMatrix does that once the chosen path has
 * run.
 */
#include "externals/geometry/convert/to_geom.h"

#include "externals/geometry/pmp/exceptions.h"
#include "zov/symbol.h"

#include <array>
#include <cfloat>
#include <cstdint>
#include <map>
#include <vector>

namespace jutil {

namespace {

jc::source_location here(const char *function, std::uint32_t line)
{
    return {line, 0, "geometry/vdr.geom.togeom", function};
}

// Positions within the smallest normal float of each other are one key.
struct NearLess {
    // For coordinates of ordinary size the subtraction rounds back to b[i] (1.0 - FLT_MIN is 1.0),
    // so only equal values merge; the margin counts just for values very close to zero.
    bool operator()(const pmp::Point &a, const pmp::Point &b) const
    {
        for (int i = 0; i < 3; ++i) {
            if (a[i] < b[i] - FLT_MIN)
                return true;
            if (a[i] > b[i] + FLT_MIN)
                return false;
        }
        return false;
    }
};

// Copies the planes a cell has into eight floats; missing planes read 0,
// so a matrix of fewer than 3 planes is never read past its cells.
struct CellReader {
    const unsigned char *data;
    const t_vdr_matrix_info &info;
    mutable std::array<float, 8> buffer{};
    // The result points into the one shared buffer, which the next call overwrites, so use or copy
    // the floats first. Strides count bytes, hence the arithmetic on unsigned char.
    const float *cell(long col, long row) const
    {
        const auto *c = reinterpret_cast<const float *>(data + row * info.dimstride[1] + col * info.dimstride[0]);
        const long n = info.planecount < 8 ? info.planecount : 8;
        buffer.fill(0.0f);
        for (long i = 0; i < n; ++i)
            buffer[std::size_t(i)] = c[i];
        return buffer.data();
    }
};

void fillMesh(pmp::SurfaceMesh &mesh, const CellReader &cells, const t_vdr_matrix_info &info)
{
    const long planes = info.planecount;
    const bool hasTex = planes >= 5, hasNormal = planes >= 8;
    pmp::VertexProperty<pmp::Normal> vnormal;
    pmp::HalfedgeProperty<pmp::Normal> hnormal;
    pmp::VertexProperty<pmp::TexCoord> vtex;
    pmp::HalfedgeProperty<pmp::TexCoord> htex;
    if (hasNormal) {
        vnormal = mesh.vertex_property<pmp::Normal>("v:normal");
        hnormal = mesh.halfedge_property<pmp::Normal>("h:normal");
    }
    if (hasTex) {
        vtex = mesh.vertex_property<pmp::TexCoord>("v:tex");
        htex = mesh.halfedge_property<pmp::TexCoord>("h:tex");
    }
    const bool list = info.dimcount == 1;
    const long w = info.dim[0], h = list ? 1 : info.dim[1];
    const long n = w * h;
    if (list) {
        mesh.reserve(std::size_t(n), std::size_t(3 * n), std::size_t(n / 3));
    } else {
        const long quads = (w - 1) * (h - 1);
        mesh.reserve(std::size_t(n), std::size_t(3 * quads), std::size_t(2 * quads));
    }

    auto addVertex = [&](const float *c) {
        const pmp::Vertex v = mesh.add_vertex(pmp::Point(c[0], c[1], c[2]));
        if (hasTex)
            vtex[v] = pmp::TexCoord(c[3], c[4]);
        if (hasNormal)
            vnormal[v] = pmp::Normal(c[5], c[6], c[7]);
        return v;
    };

    std::map<pmp::Point, pmp::Vertex, NearLess> seen;
    std::array<pmp::Vertex, 3> corner;
    std::array<pmp::TexCoord, 3> cornerTex;
    std::array<pmp::Normal, 3> cornerNormal;
    int k = 0;
    for (long row = 0; row < h; ++row) {
        for (long col = 0; col < w; ++col) {
            const float *c = cells.cell(col, row);
            if (!list) {
                addVertex(c);
                continue;
            }
            const pmp::Point p(c[0], c[1], c[2]);
            // A repeated position reuses its first vertex, but its own texture coordinate and
            // normal still go into cornerTex and cornerNormal, so seams survive the merge.
            auto it = seen.find(p);
            const pmp::Vertex v = it != seen.end() ? it->second : seen.emplace(p, addVertex(c)).first->second;
            corner[k] = v;
            if (hasTex)
                cornerTex[k] = pmp::TexCoord(c[3], c[4]);
            if (hasNormal)
                cornerNormal[k] = pmp::Normal(c[5], c[6], c[7]);
            if (++k < 3)
                continue;
            // Reset before the degenerate test, so that a skipped triangle does not shift the
            // grouping of the cells after it. One or two cells left over at the end form no face.
            k = 0;
            if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2])
                continue;
            const pmp::Face f = mesh.add_triangle(corner[0], corner[1], corner[2]);
            if (!hasTex)
                continue;
            // pmp keeps as a face's half-edge the one that ends at its first corner, so step j of
            // this walk ends at corner[j].
            pmp::Halfedge he = mesh.halfedge(f);
            for (int j = 0; j < 3; ++j, he = mesh.next_halfedge(he)) {
                htex[he] = cornerTex[j];
                if (hasNormal)
                    hnormal[he] = cornerNormal[j];
            }
        }
    }

    if (!list) {
        // Vertices were added row by row, so a cell has index row * w + col. With w = 4 the first
        // quad gives (0, 4, 1) and (1, 4, 5), which share the edge between 1 and 4.
        for (long j = 0; j + 1 < h; ++j)
            for (long i = 0; i + 1 < w; ++i) {
                const auto at = [&](long idx) { return pmp::Vertex(pmp::IndexType(idx)); };
                mesh.add_triangle(at(j * w + i), at((j + 1) * w + i), at(j * w + i + 1));
                mesh.add_triangle(at(j * w + i + 1), at((j + 1) * w + i), at((j + 1) * w + i + 1));
            }
        if (hasTex)
            for (pmp::Halfedge he : mesh.halfedges()) {
                const pmp::Vertex v = mesh.to_vertex(he);
                htex[he] = vtex[v];
                if (hasNormal)
                    hnormal[he] = vnormal[v];
            }
    }
    // The half-edges now carry these values for every face corner; the vertex copies only served
    // to fill them.
    if (hasTex)
        mesh.remove_vertex_property(vtex);
    if (hasNormal)
        mesh.remove_vertex_property(vnormal);
}

} // namespace

jc::Result<void> ToGeom::buildMesh(VdrGeom &target, void *matrix)
{
    t_vdr_matrix_info info{};
    void *data = nullptr;
    if (matrix) {
        vdr_object_method(matrix, _vdr_sym_getinfo, &info);
        vdr_object_method(matrix, _vdr_sym_getdata, &data);
    }
    if (!data)
        return jc::makeError(here("buildMesh", __LINE__), "no data found in matrix");
    if (info.type != gensym("float32"))
        return jc::makeError(here("buildMesh", __LINE__), "only float32 matrices supported for conversion");
    try {
        // add_triangle throws on a face that would break the mesh's topology; the half-built mesh
        // is local and goes away with the exception.
        jgeom::Mesh mesh;
        fillMesh(mesh.pmpMesh(), CellReader{static_cast<const unsigned char *>(data), info}, info);
        target.setMesh(mesh);
    } catch (const pmp::TopologyException &e) {
        return jc::makeError(here("buildMesh", __LINE__), "{}", e.what());
    } catch (...) {
        return jc::makeError(here("buildMesh", __LINE__), "Unknown exception");
    }
    return {};
}

jc::Result<void> ToGeom::toGeomPoints(VdrGeom &target)
{
    auto points = GeomPoints::fromMatrix(pending_);
    if (!points)
        return points.error();
    target.setPoints(points.value());
    return {};
}

jc::Result<void> ToGeom::convertMatrix(VdrGeom &target)
{
    if (pending_.isEmpty())
        return {};
    jc::Result<void> r;
    if (kind_ == geom_kind::surface)
        r = buildMesh(target, pending_.vdrMatrix());
    else if (kind_ == geom_kind::points)
        r = toGeomPoints(target);
    else if (kind_ == geom_kind::matrix)
        target.setMatrix(pending_);
    // Dropped after a failure too, so a bad matrix is reported once and not tried again at the
    // next conversion.
    pending_.clear();
    return r;
}

} // namespace jutil
