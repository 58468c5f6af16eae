/*
 * Turns a surface into points, cuts it against a box, or fills its holes. Each compute returns
 * success without a change to the geometry when it holds no mesh. Distribute replaces the geometry
 * with points, while crop and close edit the mesh inside protectModifier. Attribute setters keep
 * the rest in step: a new mode updates which attributes are enabled on the box, and a new seed
 * goes straight to the operator's generator, which shares a mutex with compute. The two
 * registration functions at the end connect the setters and attribute fields to their classes.
 */
#include "externals/geometry/ops/edit_ops.h"

#include "externals/geometry/mesh/join.h"
#include "externals/geometry/mesh/split.h"
#include "externals/geometry/ops/op_attrs.h"
#include "externals/geometry/pmp/algorithms/hole_filling.h"
#include "externals/geometry/pmp/algorithms/triangulation.h"
#include "externals/geometry/pmp/exceptions.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

namespace jutil {

namespace {

jc::source_location here(const char *file, const char *function, std::uint32_t line)
{
    return {line, 0, file, function};
}

// One generator per thread, made on first use there.
jc::Random &threadRandom()
{
    thread_local jc::Random r;
    return r;
}

} // namespace

// ---- distribute

void GeomDistribute::reseed(std::uint32_t seed)
{
    // Waits while a compute is drawing points from random_, so the generator never changes in the
    // middle of a draw.
    std::lock_guard<std::mutex> lock(randomMutex_);
    random_.seed(seed);
}

jc::Result<void> GeomDistribute::compute(VdrGeom &g)
{
    // The buffer is a member so that its capacity carries over between passes; clearing it first
    // keeps old points out of the new result.
    points_.clear();
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    t_symbol *mode = attrs().mode;
    if (mode == gensym("random")) {
        // A negative count becomes 0; cast directly to size_t, -1 would turn into a huge number.
        const std::size_t c = attrs().count < 0 ? 0 : std::size_t(attrs().count);
        if (mesh->pmpMesh().is_triangle_mesh()) {
            auto r = jgeom::randomPointsOnFaces(*mesh, c, points_, threadRandom());
            if (!r)
                return r;
        } else {
            const char *file = "geometry/vdr.geom.distribute";
            try {
                // Triangulation rewrites faces, so it works on a copy that is dropped once the
                // points are drawn.
                jgeom::Mesh copy(*mesh);
                pmp::triangulate(copy.pmpMesh());
                // Taken after the triangulation, so a reseed waits only for the drawing and not
                // for the slower mesh work.
                std::lock_guard<std::mutex> lock(randomMutex_);
                auto r = jgeom::randomPointsOnFaces(copy, c, points_, random_);
                if (!r)
                    return r;
            } catch (const pmp::InvalidInputException &e) {
                // Exceptions from the copy, the triangulation or the drawing leave as error
                // results, and g keeps its mesh.
                return jc::makeError(here(file, "compute", __LINE__), "{}", e.what());
            } catch (...) {
                return jc::makeError(here(file, "compute", __LINE__), "Unknown exception");
            }
        }
    } else if (mode == gensym("centroid")) {
        jgeom::faceCentroids(*mesh, points_);
    } else {
        // An unknown mode empties the geometry as well as reporting the error, so the input mesh
        // does not pass through.
        g.setPoints(GeomPoints::fromPoints({}));
        return jc::makeError(here("geometry/vdr.geom.distribute", "compute", __LINE__), "Unknown distribution mode '{}'",
                             mode ? mode->s_name : "");
    }
    g.setPoints(GeomPoints::fromPoints(points_));
    return {};
}

// ---- crop

jc::Result<void> GeomCrop::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    const CropAttr &a = attrs();
    return protectModifier([&]() -> jc::Result<void> {
        pmp::SurfaceMesh &m = mesh->pmpMesh();
        const bool relative = a.coordmode == gensym("relative");
        // In absolute mode the attributes are the box corners themselves; relative mode overwrites
        // both below.
        jc::Vec3 lo(a.min[0], a.min[1], a.min[2]), hi(a.zez[0], a.zez[1], a.zez[2]);
        if (relative) {
            const jc::AABB &b = mesh->aabb();
            const jc::Vec3 bmin(b.minX, b.minY, b.minZ), size(b.maxX - b.minX, b.maxY - b.minY, b.maxZ - b.minZ);
            for (int k = 0; k < 3; ++k) {
                // Relative values are fractions of the bounds: 0 is the minimum and 1 the maximum.
                // With bounds from -2 to 6, a min of 0.25 gives 0 and a zez of 0.75 gives 4.
                lo[k] = bmin[k] + a.min[k] * size[k];
                hi[k] = bmin[k] + a.zez[k] * size[k];
            }
            // The box covers the whole mesh, so there is nothing to cut; inverted, nothing is
            // left. The default corners of -1 and 1 in relative mode take this path and keep the
            // mesh whole.
            if (a.min[0] <= 0 && a.min[1] <= 0 && a.min[2] <= 0 && a.zez[0] >= 1 && a.zez[1] >= 1 && a.zez[2] >= 1) {
                if (a.invert) {
                    m.clear();
                    mesh->markDirty();
                }
                return {};
            }
        }
        if (a.mode == gensym("simple")) {
            // Faces are collected first and deleted later, so each is judged while the mesh is
            // still intact.
            std::vector<pmp::Face> doomed;
            doomed.reserve(128);
            for (pmp::Face f : m.faces()) {
                bool allAbove = true, allBelow = true;
                for (pmp::Vertex v : m.vertices(f)) {
                    const pmp::Point &p = m.position(v);
                    // A vertex counts as above when it passes the maximum on at least one axis,
                    // and below likewise for the minimum. A face is outside only if its vertices
                    // are all above or all below, so one with a vertex in the box stays whole.
                    allAbove = allAbove && (p[0] > hi[0] || p[1] > hi[1] || p[2] > hi[2]);
                    allBelow = allBelow && (p[0] < lo[0] || p[1] < lo[1] || p[2] < lo[2]);
                }
                const bool outside = allAbove || allBelow;
                // Works as an exclusive or: normally outside faces go, with invert the others do.
                if (outside != (a.invert != 0))
                    doomed.push_back(f);
            }
            for (pmp::Face f : doomed)
                m.delete_face(f);
            // delete_face only marks elements as deleted; this pass removes them and renumbers
            // what remains, so handles taken earlier are no longer valid.
            if (!doomed.empty())
                m.garbage_collection();
            mesh->markDirty();
            return {};
        }
        // Six plane cuts, three through the lo corner and three through hi, with normals that
        // point out of the box. Each cut works on what the one before left.
        jgeom::bisect(*mesh, lo, jc::Vec3(-1, 0, 0));
        jgeom::bisect(*mesh, lo, jc::Vec3(0, -1, 0));
        jgeom::bisect(*mesh, lo, jc::Vec3(0, 0, -1));
        jgeom::bisect(*mesh, hi, jc::Vec3(1, 0, 0));
        jgeom::bisect(*mesh, hi, jc::Vec3(0, 1, 0));
        jgeom::bisect(*mesh, hi, jc::Vec3(0, 0, 1));
        return {};
    });
}

// ---- close

namespace {

// The boundary half-edge of the smallest hole, or an invalid one.
pmp::Halfedge smallestHole(const pmp::SurfaceMesh &m)
{
    // A loop has to be shorter than this to be chosen. It is a bound that plain holes meet, since
    // the opposites of their half-edges count in the total too.
    float best = float(m.n_halfedges());
    pmp::Halfedge chosen;
    for (pmp::Halfedge start : m.halfedges()) {
        if (m.face(start).is_valid())
            continue;
        float count = 0;
        pmp::Halfedge h = start;
        do {
            count += 1;
            const pmp::Vertex v = m.to_vertex(h);
            if (m.halfedge(v).is_valid()) {
                // Counts the half-edges without a face that leave v, one for each hole that
                // touches it.
                int open = 0;
                const pmp::Halfedge first = m.halfedge(v);
                pmp::Halfedge o = first;
                do {
                    if (!m.face(o).is_valid())
                        ++open;
                    // The previous half-edge ends at v, so its opposite leaves v: one step around
                    // the vertex.
                    o = m.opposite_halfedge(m.prev_halfedge(o));
                } while (o != first);
                // A vertex on several holes makes this loop a poor pick.
                if (open >= 2) {
                    // The penalty puts the loop behind any plain hole. In a mesh with fewer than
                    // 123456 half-edges it also exceeds the starting bound, so such a loop is not
                    // chosen at all.
                    count += 123456;
                    break;
                }
            }
            h = m.next_halfedge(h);
        } while (h != start);
        // The strict comparison keeps the first of equally long loops. A hole is walked again from
        // each of its half-edges, with the same length.
        if (count < best) {
            best = float(long(count));
            chosen = start;
        }
    }
    return chosen;
}

} // namespace

jc::Result<void> GeomClose::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    // An empty list holds no count: nothing is filled.
    const t_atom_long n = attrs().iterations_count > 0 ? attrs().iterations : 0;
    return protectModifier([&]() -> jc::Result<void> {
        pmp::SurfaceMesh &m = mesh->pmpMesh();
        for (t_atom_long i = 0; i < n; ++i) {
            // Checked between holes: a cancel lets the current fill finish, keeps the holes
            // already filled and still returns success.
            if (m.cancel_requested.load())
                break;
            // Searched afresh each round because filling changes the boundaries. With 5 iterations
            // and 2 holes, the third search finds none and ends the loop.
            const pmp::Halfedge h = smallestHole(m);
            if (!h.is_valid())
                break;
            pmp::fill_hole(m, h);
        }
        mesh->markDirty();
        return {};
    });
}

// ---- registration

namespace {

using DS = VdrObjectWrapper<GeomDistribute, GeomDistributeAttr>;
using CR = VdrObjectWrapper<GeomCrop, CropAttr>;
using CL = VdrObjectWrapper<GeomClose, CloseAttr>;

void distributeGrey(DS *x)
{
    const bool random = x->attrs.mode == gensym("random");
    setOpAttrEnabledOnBox(x, "seed", random);
    setOpAttrEnabledOnBox(x, "count", random);
}

t_zov_err distributeSetMode(DS *x, void *, long ac, t_atom *av)
{
    // Stored before distributeGrey runs, because that function reads the mode from the attributes.
    x->attrs.mode = ac > 0 ? atom_getsym(av) : _vdr_sym_nothing;
    distributeGrey(x);
    return ERR_NONE;
}

t_zov_err distributeSetSeed(DS *x, void *, long ac, t_atom *av)
{
    x->attrs.seed = ac > 0 ? atom_getlong(av) : 0;
    // Storing the seed alone would not touch the generator. The cast keeps the low 32 bits, so -1
    // becomes 4294967295, and setting the same seed again restarts the sequence.
    x->op->reseed(std::uint32_t(x->attrs.seed));
    return ERR_NONE;
}

// Serves both the mode setter and the updateattrs message, so the enabled state follows the same
// rule in either case.
void cropUpdateAttrs(CR *x) { setOpAttrEnabledOnBox(x, "invert", x->attrs.mode == gensym("simple")); }

t_zov_err cropSetMode(CR *x, void *, long ac, t_atom *av)
{
    x->attrs.mode = ac > 0 ? atom_getsym(av) : _vdr_sym_nothing;
    cropUpdateAttrs(x);
    return ERR_NONE;
}

// The choices come as one string separated by spaces: "simple cut" makes two entries.
void enumOf(void *c, const char *name, const char *values)
{
    classAttrStyle(c, name, "enum");
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym(name), "enumvals", gensym("atom"), 0, values);
}

void basic(void *c, const char *name)
{
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym(name), "basic", gensym("long"), 0, "1");
}

// Takes a field's offset within its attribute struct and gives the one within the wrapper, where
// that struct lives.
#define OFF(W, A, f) attrOffset<W>(offsetof(A, f))

} // namespace

void vdr_geom_distribute_init()
{
    void *c = geomOpClassNew<GeomDistribute, GeomDistributeAttr>("vdr_geom_distribute");
    addOpAttr(c, "count", "long", OFF(DS, GeomDistributeAttr, count));
    classAttrLabel(c, "count", "Number of points to distribute");
    addOpAttr(c, "seed", "long", OFF(DS, GeomDistributeAttr, seed), toMethod(distributeSetSeed));
    classAttrLabel(c, "seed", "Random seed");
    addOpAttr(c, "mode", "symbol", OFF(DS, GeomDistributeAttr, mode), toMethod(distributeSetMode));
    classAttrLabel(c, "mode", "Distribution mode");
    enumOf(c, "mode", "random centroid");
    vdr_class_register(c);
}

void vdr_geom_crop_close_init()
{
    void *c = geomOpClassNew<GeomCrop, CropAttr>("vdr_geom_crop");
    addOpFloat3Attr(c, "min", OFF(CR, CropAttr, min_count), OFF(CR, CropAttr, min));
    classAttrLabel(c, "min", "Crop minimum");
    basic(c, "min");
    addOpFloat3Attr(c, "zez", OFF(CR, CropAttr, zez_count), OFF(CR, CropAttr, zez));
    classAttrLabel(c, "zez", "Crop maximum");
    basic(c, "zez");
    addOpAttr(c, "coordmode", "symbol", OFF(CR, CropAttr, coordmode));
    classAttrLabel(c, "coordmode", "Coordinate mode");
    basic(c, "coordmode");
    enumOf(c, "coordmode", "absolute relative");
    addOpAttr(c, "mode", "symbol", OFF(CR, CropAttr, mode), toMethod(cropSetMode));
    classAttrLabel(c, "mode", "Crop mode");
    basic(c, "mode");
    enumOf(c, "mode", "simple cut");
    addOpAttr(c, "invert", "char", OFF(CR, CropAttr, invert));
    classAttrLabel(c, "invert", "Invert crop");
    basic(c, "invert");
    classAttrStyle(c, "invert", "onoff");
    vdr_class_addmethod(c, toMethod(cropUpdateAttrs), "updateattrs", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);

    c = geomOpClassNew<GeomClose, CloseAttr>("vdr_geom_close");
    // Registered as an array of at most one value with its own count, which lets compute tell an
    // empty list from a number.
    addOpArrayAttr(c, "iterations", "long", 1, OFF(CL, CloseAttr, iterations_count), OFF(CL, CloseAttr, iterations));
    classAttrLabel(c, "iterations", "Iteration count");
    basic(c, "iterations");
    vdr_class_register(c);
}

} // namespace jutil
