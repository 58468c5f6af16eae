/*
 * Moves mesh vertices along their normals by heights sampled from a one- or two-dimensional pixel
 * matrix. GeomDisplace::compute fetches that matrix from inlet 1 and passes it to
 * displaceByMatrix, which checks its type, plane count and size, describes its memory in a View
 * and picks one sampler function. displaceLoop then visits the vertices with that sampler, so the
 * pixel format is settled once per call instead of once per vertex. Bad input comes back as an
 * error result before a vertex has moved. The registration function ties the attribute struct to
 * the class through a small table.
 */
#include "externals/geometry/ops/displace_op.h"

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/ops/op_attrs.h"
#include "externals/geometry/pmp/algorithms/normals.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace jutil {

namespace {

// The function name is passed as text, so an error can carry a name that differs from the C++
// function that raises it. The column is fixed at 0.
jc::source_location here(const char *function, std::uint32_t line)
{
    return {line, 0, "geometry/vdr.geom.displace", function};
}

// Borrows the matrix memory without owning it. rowStride and pixelSize are in bytes, and at()
// checks no bounds, so callers clamp x and y first.
struct View {
    const unsigned char *data;
    long width, height, rowStride, pixelSize;
    const unsigned char *at(long x, long y) const { return data + y * rowStride + x * pixelSize; }
};

// Rounds to the nearest integer, then clamps to 0..n-1. The constant sits just under one half so
// that 0.49999997 stays at 0, where adding 0.5 would round up to 1 in float. n must be at least 1,
// because std::clamp needs its bounds in order.
long nearestIndex(float x, long n)
{
    const long i = long(x + std::copysign(0.49999997f, x));
    return std::clamp(i, 0L, n - 1);
}

// Height of one pixel, or of a blend of pixels already reduced per pixel:
// the weights are linear, so blending heights equals blending channels for
// float pixels. Char pixels blend channels with truncation, as they are.
template <typename C, int P> struct Pixel {
    // Holds raw channel values, 0 to 255 for char pixels; scaling to 0..1 waits until height().
    float c[P];
    static Pixel read(const unsigned char *p)
    {
        Pixel out;
        const C *v = reinterpret_cast<const C *>(p);
        for (int k = 0; k < P; ++k)
            out.c[k] = float(v[k]);
        return out;
    }
    float height() const
    {
        constexpr bool isChar = std::is_same_v<C, unsigned char>;
        const float s = isChar ? 0.003921569f : 1.0f;
        // One plane is the height itself. With more planes the first three are weighted and a
        // fourth is ignored: a char pixel of 255, 0, 0 scales to about 1, 0, 0 and gives about
        // 0.2989.
        if constexpr (P == 1)
            return c[0] * s;
        else
            return (c[0] * s * 0.2989f + c[1] * s * 0.587f) + c[2] * s * 0.114f;
    }
};

template <typename C, int P> Pixel<C, P> blend(const Pixel<C, P> &a, const Pixel<C, P> &b, float t)
{
    Pixel<C, P> out;
    for (int k = 0; k < P; ++k) {
        // Each char product is truncated before the sum, so two pixels of 255 at t = 0.5 give 127
        // + 127 = 254.
        if constexpr (std::is_same_v<C, unsigned char>)
            out.c[k] = float((unsigned(std::trunc(a.c[k] * (1 - t))) + unsigned(std::trunc(b.c[k] * t))) & 0xff);
        else
            out.c[k] = (1 - t) * a.c[k] + t * b.c[k];
    }
    return out;
}

void bilinearAxis(float x, long n, long &i0, long &i1, float &t)
{
    x = x < 0 ? 0 : std::min(x, float(n - 1));
    i0 = std::clamp(long(x), 0L, n - 1);
    i1 = std::min(i0 + 1, n - 1);
    t = x - float(i0);
}

template <typename C, int P> float sampleNearest(const View &v, float u, float w)
{
    // Subtracting 0.5 puts whole numbers at pixel centres: with width 4, u = 0.125 becomes exactly
    // 0.
    const long x = nearestIndex(u * float(v.width) - 0.5f, v.width);
    // Rows run downwards while w runs upwards. With height 4, w = 1 reads row 0 and w = 0 reads
    // row 3.
    const long y = nearestIndex((1 - w) * float(v.height) - 0.5f, v.height);
    return Pixel<C, P>::read(v.at(x, y)).height();
}

template <typename C, int P> float sampleBilinear(const View &v, float u, float w)
{
    long x0, x1, y0, y1;
    float tx, ty;
    bilinearAxis(u * float(v.width) - 0.5f, v.width, x0, x1, tx);
    bilinearAxis((1 - w) * float(v.height) - 0.5f, v.height, y0, y1, ty);
    using Px = Pixel<C, P>;
    const Px r0 = blend(Px::read(v.at(x0, y0)), Px::read(v.at(x1, y0)), tx);
    // With one row, y0 and y1 are both 0 and ty is 0, so the second blend would only return r0
    // again.
    if (v.height == 1)
        return r0.height();
    const Px r1 = blend(Px::read(v.at(x0, y1)), Px::read(v.at(x1, y1)), tx);
    return blend(r0, r1, ty).height();
}

using SampleFn = float (*)(const View &, float, float);

// The loop over vertices, one instance per provider; the sampler is fixed
// before it starts.
template <bool ByUV> void displaceLoop(jgeom::Mesh &mesh, const View &view, SampleFn sample, bool twoD, float strength, float mid)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    const auto tex = m.get_halfedge_property<pmp::TexCoord>("h:tex");
    // Without a texture coordinate property there is nothing to index below, so the mesh keeps its
    // positions.
    if (ByUV && !tex)
        return;
    jc::Vec3 minCorner(0, 0, 0), recip(1, 1, 1);
    if (!ByUV) {
        // The corner and scale are copied out before the loop, so all vertices are mapped with the
        // bounds from before the first move.
        const jc::AABB &b = mesh.aabb();
        minCorner = jc::Vec3(b.minX, b.minY, b.minZ);
        const float ext[3] = {b.maxX - b.minX, b.maxY - b.minY, b.maxZ - b.minZ};
        // The floor avoids a division by zero on a flat mesh: there p - minCorner is 0, so the
        // coordinate is 0 as well. For bounds from -1 to 1 the factor is 0.5, and x = 0 maps to
        // 0.5.
        for (int k = 0; k < 3; ++k)
            recip[k] = 1.0f / std::max(ext[k], 1.1920929e-7f);
    }
    // Normals already on the mesh are used as they stand and computed only when absent. This
    // happens before the loop, so moved neighbours do not affect the direction of later vertices.
    if (!m.has_vertex_property("v:normal"))
        pmp::vertex_normals(m);
    const auto normal = m.get_vertex_property<pmp::Normal>("v:normal");
    for (pmp::Vertex v : m.vertices()) {
        pmp::Halfedge h = m.halfedge(v);
        // An isolated vertex has no corner to read.
        if (!h.is_valid())
            continue;
        // Texture coordinates belong to the half-edge that points at a vertex, but m.halfedge(v)
        // leaves it. Inside a face the previous half-edge points back at v; on a boundary the
        // opposite one does and has the face. A vertex whose corners differ in texture coordinates
        // uses just this one corner.
        h = m.face(h).is_valid() ? m.prev_halfedge(h) : m.opposite_halfedge(h);
        pmp::Point &p = m.position(v);
        float u, w = 0;
        if constexpr (ByUV) {
            u = tex[h][0];
            w = tex[h][1];
        } else {
            // Position mapping looks along y: x gives u and z gives w. Both are read before p is
            // changed.
            u = (p[0] - minCorner[0]) * recip[0];
            w = (p[2] - minCorner[2]) * recip[2];
        }
        // A one-dimensional field has a single row, and w = 1 lands on it.
        const float height = sample(view, u, twoD ? w : 1.0f);
        // A height equal to mid leaves the vertex in place. Height 0.75 with mid 0.5 and strength
        // 2 moves it 0.5 along the normal; lower heights move it the other way.
        const float d = (height - mid) * strength;
        const pmp::Normal &n = normal[v];
        p[0] += d * n[0];
        p[1] += d * n[1];
        p[2] += d * n[2];
    }
}

// Returns null for plane counts other than 1, 3 and 4, which the caller turns into an error.
template <typename C> SampleFn pick(long planes, bool nearest)
{
    switch (planes) {
    case 1: return nearest ? &sampleNearest<C, 1> : &sampleBilinear<C, 1>;
    case 3: return nearest ? &sampleNearest<C, 3> : &sampleBilinear<C, 3>;
    case 4: return nearest ? &sampleNearest<C, 4> : &sampleBilinear<C, 4>;
    default: return nullptr;
    }
}

} // namespace

jc::Result<void> displaceByMatrix(jgeom::Mesh &mesh, void *matrix, const DisplaceAttr &attrs)
{
    t_vdr_matrix_info info{};
    void *data = nullptr;
    vdr_object_method(matrix, _vdr_sym_getinfo, &info);
    vdr_object_method(matrix, _vdr_sym_getdata, &data);
    if (info.dimcount != 1 && info.dimcount != 2)
        return jc::makeError(here("compute", __LINE__), "Height field matrix must be one or two dimensional");
    const bool isFloat = info.type == gensym("float32"), isChar = info.type == gensym("char");
    if (!isFloat && !isChar)
        return jc::makeError(here("pickChannelTypeAndDisplace", __LINE__),
                             "Height field matrix must be of type float32 or char");
    const bool nearest = attrs.sampler == gensym("nearest");
    const SampleFn sample =
        isFloat ? pick<float>(info.planecount, nearest) : pick<unsigned char>(info.planecount, nearest);
    if (!sample)
        return jc::makeError(here("pickPixelTypeAndDisplace", __LINE__), "Height field matrix must have 1, 3 or 4 planes");
    const bool twoD = info.dimcount == 2;
    const long width = info.dim[0], height = twoD ? info.dim[1] : 1;
    // The samplers index from the first cell: an empty matrix has none.
    if (!data || width <= 0 || height <= 0)
        return jc::makeError(here("compute", __LINE__), "Height field matrix has no data");
    // In bytes: a three-plane float32 cell takes 12, a three-plane char cell 3.
    const long pixelSize = info.planecount * (isFloat ? 4 : 1);
    // Rows may be padded, so the matrix's own stride wins. The packed width serves for one
    // dimension or when no stride is given: 5 three-plane char cells make 15 bytes.
    const long stride = twoD && info.dimstride[1] != 0 ? info.dimstride[1] : width * pixelSize;
    const View view{static_cast<const unsigned char *>(data), width, height, stride, pixelSize};
    // Position mapping is used when the mode is not auto, and also in auto when the mesh has no
    // texture coordinates.
    const bool byUV = attrs.tex_coord_mode == gensym("auto") && mesh.pmpMesh().has_halfedge_property("h:tex");
    if (byUV)
        displaceLoop<true>(mesh, view, sample, twoD, attrs.strength, attrs.mid);
    else
        displaceLoop<false>(mesh, view, sample, twoD, attrs.strength, attrs.mid);
    // The loop writes positions straight into the pmp mesh, so the change has to be reported on
    // the wrapping mesh here.
    mesh.markDirty();
    return {};
}

jc::Result<void> GeomDisplace::init()
{
    // The second inlet carries the height field that compute asks for.
    if (auto *gi = static_cast<GeomInterface *>(wrapper_->iface))
        gi->inlet_count = 2;
    return {};
}

// A missing field or a geometry that is not a mesh counts as success and changes nothing; two or
// more fields, or one that is not a matrix, are errors.
jc::Result<void> GeomDisplace::compute(VdrGeom &g)
{
    // The inlet index travels as a pointer-sized argument; 1 is the second inlet.
    const auto *list = static_cast<const GeomList *>(
        vdr_object_method(wrapper_, gensym("getinputlist"), reinterpret_cast<void *>(1)));
    if (!list || list->empty())
        return {};
    if (list->size() > 1)
        return jc::makeError(here("compute", __LINE__), "Only a single height field matrix input supported");
    GeomMatrix *field = list->front()->op->tryGetMatrix();
    if (!field)
        return jc::makeError(here("compute", __LINE__), "Height field input must be a matrix");
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    return displaceByMatrix(*mesh, field->vdrMatrix(), attrs());
}

namespace {

using W = VdrObjectWrapper<GeomDisplace, DisplaceAttr>;

// The inlet number arrives in the pointer itself and is never dereferenced: 0 is the geometry
// inlet.
const char *displaceInletAssist(W *, void *index)
{
    return reinterpret_cast<std::intptr_t>(index) ? "Height field matrix (1, 3 or 4 plane)" : "geometry input";
}

} // namespace

void vdr_geom_displace_init()
{
    void *c = geomOpClassNew<GeomDisplace, DisplaceAttr>("vdr_geom_displace");
    const struct {
        const char *name, *type, *label, *enumvals;
        long offset;
    } attrs[] = {
        {"sampler", "symbol", "How to sample height field matrix", "nearest bilinear", attrOffset<W>(offsetof(DisplaceAttr, sampler))},
        {"tex_coord_mode", "symbol", "What texture coordinates should be used for sampling", "auto position",
         attrOffset<W>(offsetof(DisplaceAttr, tex_coord_mode))},
        {"mid", "float32", "Displacement mid level", nullptr, attrOffset<W>(offsetof(DisplaceAttr, mid))},
        {"strength", "float32", "Displacement strength", nullptr, attrOffset<W>(offsetof(DisplaceAttr, strength))},
    };
    for (const auto &a : attrs) {
        addOpAttr(c, a.name, a.type, a.offset);
        classAttrLabel(c, a.name, a.label);
        // Only the two symbol attributes have a list of choices; the float rows hold nullptr and
        // skip the menu.
        if (a.enumvals) {
            classAttrStyle(c, a.name, "enum");
            class_attr_addattr_parse(static_cast<t_class *>(c), gensym(a.name), "enumvals", gensym("atom"), 0, a.enumvals);
        }
        class_attr_addattr_parse(static_cast<t_class *>(c), gensym(a.name), "basic", gensym("long"), 0, "1");
    }
    vdr_class_addmethod(c, toMethod(displaceInletAssist), "getinletassist", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

} // namespace jutil
