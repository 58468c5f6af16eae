/*
 * Runs subdivision, decimation, smoothing and remeshing in place on the mesh held by a VdrGeom.
 * The operator classes pass their attributes to algoCompute, which fetches the mesh, calls run and
 * turns exceptions into results. Inside run, a mesh is triangulated where the algorithm needs it,
 * and subdivision has to pass a memory estimate before it starts. A mesh is marked dirty only
 * after its algorithm has finished. The init function at the end builds and registers the four
 * classes.
 */
#include "externals/geometry/ops/mesh_algo_ops.h"

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/mesh/deformers.h"
#include "externals/geometry/pmp/algorithms/decimation.h"
#include "externals/geometry/pmp/algorithms/remeshing.h"
#include "externals/geometry/pmp/algorithms/smoothing.h"
#include "externals/geometry/pmp/algorithms/subdivision.h"
#include "externals/geometry/pmp/algorithms/triangulation.h"
#include "externals/geometry/pmp/exceptions.h"
#include "externals/geometry/util/memory_util.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <cmath>
#include <limits>

namespace jutil {

std::uint64_t (*algoAvailableRam)() = &jc::MemoryUtil::availablePhysicalRam;

namespace {

// The line is a parameter because __LINE__ has to be expanded where the error is made; expanded in
// here it would name this function for every error.
jc::source_location here(const char *function, std::uint32_t line)
{
    return {line, 0, "geometry/Util/MeshAlgorithms", function};
}

// The exception unwinds to algoCompute, which reports an interrupted run as success. Passes
// already finished stay in the mesh.
void pollCancel(const pmp::SurfaceMesh &m)
{
    if (m.cancel_requested.load())
        throw pmp::MeshOperationInterrupted();
}

jc::Result<std::uint64_t> estimateSubdivideByteCount(const pmp::SurfaceMesh &m, std::int64_t n)
{
    // Each pass is taken to multiply the faces by four, at 16 bytes a face: 1000 faces and 3
    // passes give 64 * 1000 * 16 = 1,024,000 bytes. The power overflows to infinity from n = 512
    // on.
    const double factor = std::pow(2.0, 2.0 * double(n));
    if (std::isinf(factor))
        return jc::makeError(here("estimateSubdivideByteCount", __LINE__), "Subdivision count too large.");
    const double bytes = factor * double(m.faces_size()) * 16.0;
    // Converting a double of 2^64 or more to a 64-bit integer is undefined, so such sizes become
    // 2^63, still far beyond real memory and therefore refused by the next check.
    if (bytes >= 18446744073709551616.0)
        return std::uint64_t(1) << 63;
    return std::uint64_t(bytes);
}

jc::Result<void> meshDoesNotRequireExcessiveRAMorTime(std::uint64_t bytes)
{
    // With 16 GB available the limit is 15.2 GB, and a request of exactly that size is already
    // refused. The memory is queried anew on each call.
    const double threshold = double(algoAvailableRam()) * 0.95;
    if (double(bytes) >= threshold) {
        constexpr double gb = 1073741824.0;
        return jc::makeError(here("meshDoesNotRequireExcessiveRAMorTime", __LINE__),
                             "Mesh operation requires {:.2f} GB of RAM, which exceeds {:.2f} percent of available "
                             "system RAM ({:.2f} GB). Canceling mesh operation to prevent system instability",
                             double(bytes) / gb, 95.0, threshold / gb);
    }
    return {};
}

float meanEdgeLength(const pmp::SurfaceMesh &m)
{
    float sum = 0.0f;
    for (pmp::Edge e : m.edges()) {
        // The two halfedges of edge e have indices 2e and 2e + 1, and their target vertices are
        // the edge's two ends.
        const pmp::Halfedge h0(e.idx() * 2), h1(e.idx() * 2 + 1);
        const pmp::Point d = m.position(m.to_vertex(h0)) - m.position(m.to_vertex(h1));
        sum += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    // Needs at least one edge; run checks that before calling.
    return sum / float(m.n_edges());
}

jc::Result<void> run(jgeom::Mesh &mesh, AlgoType algo, SubdivideType sub, std::int64_t iterations)
{
    pmp::SurfaceMesh &m = mesh.pmpMesh();
    const std::int64_t n = iterations < 0 ? 0 : iterations;
    // Cancellation is polled before each step, not during it, so a step that has begun runs to its
    // end. Zero iterations neither poll nor change anything.
    const auto passes = [&](auto step) {
        for (std::int64_t i = 0; i < n; ++i) {
            pollCancel(m);
            step();
        }
    };
    const bool wantsTriangles =
        algo == AlgoType::decimate || algo == AlgoType::remesh || (algo == AlgoType::subdivide && sub == SubdivideType::loop);
    // Done ahead of the memory estimate, so that loop subdivision is judged by its triangles: a
    // cube of 6 quads counts as 12 faces.
    if (wantsTriangles && !m.is_triangle_mesh())
        pmp::triangulate(m);
    switch (algo) {
    case AlgoType::decimate:
        passes([&] {
            const double v = double(m.n_vertices());
            // The target is a tenth of the vertices present at the start of each pass, so 1000
            // vertices aim for 100 in the first pass and, if that is reached, for 10 in the
            // second.
            const auto target = std::uint32_t(std::trunc(v * 10.0 * 0.01));
            pmp::decimate(m, target, 10.0f, 0.0f, 0, 135.0f, 0.0f, 0.1f, 1.0f);
        });
        break;
    case AlgoType::smooth:
        pmp::explicit_smoothing(m, unsigned(n), false);
        break;
    case AlgoType::remesh: {
        // With every edge gone there is no length to aim for.
        if (m.faces_size() <= 2 || m.n_edges() == 0)
            return jc::makeError(here("algoCompute", __LINE__), "Invalid face count");
        // The mean is taken once, before remeshing changes the edges, so one target length serves
        // all n iterations.
        pmp::uniform_remeshing(m, meanEdgeLength(m), std::uint32_t(n), true);
        break;
    }
    case AlgoType::subdivide: {
        // The guard runs for every subdivision type, none included, and before any subdivision
        // step touches the mesh.
        auto bytes = estimateSubdivideByteCount(m, n);
        if (!bytes)
            return bytes.error();
        if (auto ok = meshDoesNotRequireExcessiveRAMorTime(bytes.value()); !ok)
            return ok;
        switch (sub) {
        case SubdivideType::simple: jgeom::simpleSubdivide(mesh, std::uint32_t(n)); break;
        case SubdivideType::catmull: passes([&] { pmp::catmull_clark_subdivision(m); }); break;
        case SubdivideType::quad: passes([&] { pmp::quad_tri_subdivision(m); }); break;
        case SubdivideType::loop: passes([&] { pmp::loop_subdivision(m); }); break;
        case SubdivideType::none: passes([] {}); break;
        }
        break;
    }
    }
    // Errors and cancellation leave earlier and skip this call.
    mesh.markDirty();
    return {};
}

} // namespace

jc::Result<void> algoCompute(VdrGeom &g, AlgoType algo, SubdivideType sub, std::int64_t iterations)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    // A geometry without a mesh is not an error; there is simply nothing to do.
    if (!mesh)
        return {};
    try {
        return run(*mesh, algo, sub, iterations);
    } catch (const pmp::MeshOperationInterrupted &) {
        return {};
    } catch (const pmp::InvalidInputException &e) {
        // The message is passed as an argument to "{}", so braces in its text are not taken for
        // format fields.
        return jc::makeError(here("algoCompute", __LINE__), "{}", e.what());
    } catch (...) {
        return jc::makeError(here("algoCompute", __LINE__), "Unknown exception");
    }
}

namespace {

void setOpType2(void *iface)
{
    if (auto *gi = static_cast<GeomInterface *>(iface))
        gi->geomoptype = 2;
}

} // namespace

jc::Result<void> GeomSubdivide::init()
{
    setOpType2(wrapper_->iface);
    return {};
}

// The body is visible in this source file alone, so a new alias whose init is used elsewhere must
// be instantiated here to link. The this-> is needed because wrapper_ belongs to a dependent base
// class.
template <AlgoType A, typename Attr> jc::Result<void> GeomAlgo<A, Attr>::init()
{
    setOpType2(this->wrapper_->iface);
    return {};
}

jc::Result<void> GeomSubdivide::compute(VdrGeom &g)
{
    t_symbol *t = attrs().type;
    // gensym returns one pointer per distinct name, so comparing pointers compares names. An
    // unlisted or null type becomes none, which leaves the mesh as it is.
    const SubdivideType sub = t == gensym("catmull") ? SubdivideType::catmull
                              : t == gensym("quad")  ? SubdivideType::quad
                              : t == gensym("loop")  ? SubdivideType::loop
                              : t == gensym("simple") ? SubdivideType::simple
                                                      : SubdivideType::none;
    return algoCompute(g, AlgoType::subdivide, sub, attrs().iterations);
}

namespace {

// Returns the class unregistered, so that a caller can still add attributes, as subdivide does
// with type.
template <typename OpT, typename Attr> void *algoClass(const char *name)
{
    using W = VdrObjectWrapper<OpT, Attr>;
    void *c = geomOpClassNew<OpT, Attr>(name);
    void *a = offsetAttr("iterations", "long", kGeomAttrFlags, nullptr, nullptr,
                         attrOffset<W>(offsetof(Attr, iterations)));
    vdr_attr_addfilterset_proc(a, toMethod(vdr_geom_interface_attr_filter));
    vdr_class_addattr(c, a);
    return c;
}

} // namespace

void vdr_geom_mesh_algorithms_init()
{
    using SW = VdrObjectWrapper<GeomSubdivide, GeomSubdivideAttr>;
    void *c = algoClass<GeomSubdivide, GeomSubdivideAttr>("vdr_geom_subdivide");
    void *t = offsetAttr("type", "symbol", kGeomAttrFlags, nullptr, nullptr,
                         attrOffset<SW>(offsetof(GeomSubdivideAttr, type)));
    vdr_attr_addfilterset_proc(t, toMethod(vdr_geom_interface_attr_filter));
    vdr_class_addattr(c, t);
    classAttrStyle(c, "type", "enum");
    classAttrLabel(c, "type", "Subdivision type");
    // These words must match the names tested in GeomSubdivide::compute; any other falls through
    // to none.
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("type"), "enumvals", gensym("atom"), 0,
                             "simple catmull quad loop");
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("type"), "basic", gensym("long"), 0, "1");
    vdr_class_register(c);
    vdr_class_register(algoClass<GeomDecimate, GeomAlgoDefaultAttr>("vdr_geom_decimate"));
    vdr_class_register(algoClass<GeomSmooth, GeomAlgoTenAttr>("vdr_geom_smooth"));
    vdr_class_register(algoClass<GeomRemesh, GeomAlgoTenAttr>("vdr_geom_remesh"));
}

} // namespace jutil
