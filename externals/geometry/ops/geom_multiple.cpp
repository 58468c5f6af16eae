// "vdr_geom_multiple": a copy of the inlet-0 mesh at every position of the
// inlet-1 geometry, turned by the inlet-3 and scaled by the inlet-2 matrix.
// Matrices are read as packed one-dimensional float32 cells: any other
// shape or type is resampled to that first.
#include "externals/geometry/ops/generation_ops.h"

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/mesh/join.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace jutil {

namespace {

using W = GeomMultiple::Wrapper;

// Whether "vdr.scanwrap" could be made once; tried again until it could.
bool s_scanwrapLoaded = false;

// Matrices are engine objects and must go back through vdr_object_free, not delete.
struct MatrixFree {
    void operator()(void *m) const { vdr_object_free(m); }
};
using OwnedMatrix = std::unique_ptr<void, MatrixFree>;

jc::source_location here(std::uint32_t line)
{
    return {line, 0, "geometry/vdr.geom.multiple", "compute"};
}

// The matrix still belongs to the geometry and must not be freed here. Kinds other than matrix and
// points give null, which infoOf and dataOf accept.
void *matrixOf(VdrGeom &g)
{
    if (GeomMatrix *m = g.tryGetMatrix())
        return m->vdrMatrix();
    if (GeomPoints *p = g.tryGetPoints())
        return p->vdrMatrix();
    return nullptr;
}

// For a null matrix the info stays zeroed, so its plane count and dimensions read as 0.
t_vdr_matrix_info infoOf(void *m)
{
    t_vdr_matrix_info info{};
    if (m)
        vdr_object_method(m, _vdr_sym_getinfo, &info);
    return info;
}

const unsigned char *dataOf(void *m)
{
    void *data = nullptr;
    if (m)
        vdr_object_method(m, _vdr_sym_getdata, &data);
    return static_cast<const unsigned char *>(data);
}

// A cell-by-cell reader of a one-dimensional float32 matrix.
struct Cells {
    // Null data stands for an input that is absent or could not be read; compute then keeps the
    // default rotation or scale. stride is in bytes.
    const unsigned char *data = nullptr;
    long stride = 0;
    long count = 0;
    const float *at(long i) const { return reinterpret_cast<const float *>(data + i * stride); }
};

// Such a matrix can be read in place. A different cell count also fails the test, so a short scale
// or rotation matrix is resampled to one cell per position.
bool readyAsIs(const t_vdr_matrix_info &info, long cells)
{
    return info.dimcount == 1 && info.dim[0] == cells && info.type == gensym("float32");
}

const char *multipleInletAssist(W *, void *index)
{
    static const char *const texts[] = {"geometry to be multiplied", "position geometry (matrix or points)",
                                        "scale geometry (matrix or points)", "rotation geometry matrix"};
    const auto i = reinterpret_cast<std::intptr_t>(index);
    return i >= 0 && i < 4 ? texts[i] : "";
}

} // namespace

GeomMultiple::~GeomMultiple()
{
    if (scanwrap_)
        vdr_object_free(scanwrap_);
}

jc::Result<void> GeomMultiple::init(t_symbol *, long, t_atom *)
{
    if (GeomInterface *i = geomInterfaceOf(wrapper_))
        i->inlet_count = 4;
    // The flag is shared by all objects of this class: after one success no more probes are made.
    // A failed probe is posted, but the object is still created.
    if (!s_scanwrapLoaded) {
        if (t_object *probe = static_cast<t_object *>(newinstance(gensym("vdr.scanwrap"), 0, nullptr))) {
            object_free(probe);
            s_scanwrapLoaded = true;
        } else {
            object_error(nullptr, "vdr.geom.multiple: unable to instantiate scanwrap class");
        }
    }
    return {};
}

// The resampler is made on first use and kept for later calls, while the returned matrix belongs
// to the caller.
void *GeomMultiple::conformMatrix(void *matrix, long cells, const t_vdr_matrix_info &info)
{
    if (!scanwrap_) {
        scanwrap_ = vdr_object_new(gensym("vdr_scanwrap"), reinterpret_cast<void *>(std::intptr_t(3)),
                                   gensym("float32"));
        if (!scanwrap_)
            return nullptr;
        vdr_attr_setlong(scanwrap_, gensym("mode"), 3);
    }
    // Set on every call, because one resampler serves the position, rotation and scale matrices
    // with their different plane counts.
    vdr_attr_setlong(scanwrap_, gensym("planecount"), info.planecount);
    vdr_attr_setlong(scanwrap_, gensym("dim"), cells);
    t_vdr_matrix_info out;
    vdr_matrix_info_default(&out);
    out.type = gensym("float32");
    out.dimcount = 1;
    out.dim[0] = cells;
    out.planecount = info.planecount;
    void *m = vdr_object_new(gensym("vdr_matrix"), &out);
    if (!m)
        return nullptr;
    vdr_object_method(scanwrap_, gensym("matrix_calc"), matrix, m);
    return m;
}

jc::Result<void> GeomMultiple::compute(VdrGeom &g)
{
    GeomList *pos = geomInputList(wrapper_, 1);
    GeomList *rot = geomInputList(wrapper_, 3);
    GeomList *scl = geomInputList(wrapper_, 2);
    // Without positions the input mesh passes through as it is.
    if (!pos || pos->empty())
        return {};
    if (pos->size() > 1)
        return jc::makeError(here(__LINE__), std::string_view("Only a single position input supported"));
    if (rot && rot->size() > 1)
        return jc::makeError(here(__LINE__), std::string_view("Only a single rotation input supported"));
    if (scl && scl->size() > 1)
        return jc::makeError(here(__LINE__), std::string_view("Only a single scale input supported"));
    VdrGeom &P = *(*pos)[0]->op;
    VdrGeom *R = rot && !rot->empty() ? (*rot)[0]->op : nullptr;
    VdrGeom *S = scl && !scl->empty() ? (*scl)[0]->op : nullptr;
    const auto pointsOrMatrix = [](const VdrGeom &v) {
        return v.kind() == geom_kind::points || v.kind() == geom_kind::matrix;
    };
    if (!pointsOrMatrix(P))
        return jc::makeError(here(__LINE__), std::string_view("Position input must be points or matrix"));
    if (R && R->kind() != geom_kind::matrix)
        return jc::makeError(here(__LINE__), std::string_view("Rotation input must be a matrix"));
    if (S && !pointsOrMatrix(*S))
        return jc::makeError(here(__LINE__), std::string_view("Scale input must be points or matrix"));

    void *pm = matrixOf(P);
    void *rm = R ? matrixOf(*R) : nullptr;
    void *sm = S ? matrixOf(*S) : nullptr;
    const t_vdr_matrix_info pinfo = infoOf(pm), rinfo = infoOf(rm), sinfo = infoOf(sm);
    // Reading fewer planes than the cells hold would read past them.
    if (pm && pinfo.planecount < 3)
        return jc::makeError(here(__LINE__), std::string_view("Position matrix must have at least 3 planes"));
    if (rm && rinfo.planecount < 4)
        return jc::makeError(here(__LINE__), std::string_view("Rotation matrix must have 4 planes"));
    if (sm && sinfo.planecount == 2)
        return jc::makeError(here(__LINE__), std::string_view("Scale matrix must have 1 or at least 3 planes"));

    // Declared outside the lambda so that resampled matrices live until compute returns; the Cells
    // below point into their memory.
    OwnedMatrix ownP, ownR, ownS;
    const auto conformed = [&](void *m, const t_vdr_matrix_info &info, long cells, OwnedMatrix &own) -> Cells {
        if (!m)
            return {};
        if (!readyAsIs(info, cells)) {
            own.reset(conformMatrix(m, cells, info));
            m = own.get();
        }
        // Read again because resampling may have replaced m, and the stride and length must
        // describe the matrix that is really used.
        const t_vdr_matrix_info now = infoOf(m);
        return {dataOf(m), now.dimstride[0], now.dim[0]};
    };
    long n = pm ? pinfo.dim[0] : 0;
    // The first two dimensions are multiplied, so a 4 by 3 position matrix gives 12 copies; a
    // second dimension of 0 counts as 1.
    if (pm && pinfo.dimcount > 1)
        n = pinfo.dim[0] * (pinfo.dim[1] ? pinfo.dim[1] : 1);
    const Cells pc = conformed(pm, pinfo, n, ownP);
    const Cells rc = conformed(rm, rinfo, n, ownR);
    const Cells sc = conformed(sm, sinfo, n, ownS);
    // From here on a positive n means that pc has data, which lets the loop read positions without
    // a test.
    if (pm && n > 0 && !pc.data)
        return jc::makeError(here(__LINE__), std::string_view("vdr.geom.multiple: unable to instantiate scanwrap class"));

    jgeom::Mesh *input = g.tryGetMesh();
    const jgeom::Mesh source = input ? *input : jgeom::Mesh();
    jgeom::Mesh result;
    const pmp::SurfaceMesh &sm0 = source.pmpMesh();
    // Room for all copies is made up front: 100 copies of an 8-vertex mesh reserve 800 vertices.
    result.pmpMesh().reserve(std::size_t(n) * sm0.n_vertices(), std::size_t(n) * sm0.n_edges(),
                             std::size_t(n) * sm0.n_faces());
    for (long i = 0; i < n; ++i) {
        jc::Mat4 t; // zeros
        t(3, 3) = 1.0f;
        // Starts as the identity, so a copy without rotation or scale is only moved.
        float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // r[column][row]
        if (rc.data && i < rc.count) {
            const float *q = rc.at(i);
            // A cell holds an angle in degrees, then the axis. The angle becomes radians and is
            // halved for the quaternion below.
            const float h = q[0] * 0.017453292f * 0.5f;
            const float w = std::cos(h), sh = std::sin(h);
            // The axis is used as given, so it needs unit length for a pure rotation. 90 degrees
            // about (0, 0, 1) gives w and z of about 0.7071, and the first column becomes about
            // (0, 1, 0): x turns into y.
            const float x = sh * q[1], y = sh * q[2], z = sh * q[3];
            const float cols[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                                      {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                                      {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    r[c][k] = cols[c][k];
        }
        if (sc.data && i < sc.count) {
            const float *s = sc.at(i);
            const bool uniform = infoOf(ownS ? ownS.get() : sm).planecount == 1;
            // Scaling whole columns stretches the mesh along its own axes before it is turned.
            // Planes 2, 1, 1 double its x extent, whichever way the copy then faces.
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    r[c][k] *= uniform ? s[0] : s[c];
        }
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                t(k, c) = r[c][k];
        const float *p = pc.at(i);
        t(0, 3) = p[0];
        t(1, 3) = p[1];
        t(2, 3) = p[2];
        // Each transform starts from the untouched source, so positions and rotations do not add
        // up from copy to copy.
        jgeom::Mesh copy = source;
        copy.transform(t);
        jc::Result<void> joined = jgeom::joinMeshes(result, copy);
        if (!joined)
            return jc::makeError(here(__LINE__), "vdr.geom.multiple: failed to join meshes: {}",
                                 joined.error().message);
    }
    // Replaced only after every join has succeeded; an earlier error leaves the input mesh in g.
    // With zero positions the result is an empty mesh.
    g.setMesh(result);
    return {};
}

void geom_multiple_init()
{
    void *c = geomOpClassNew<GeomMultiple, GeomMultipleAttr>("vdr_geom_multiple");
    vdr_class_addmethod(c, toMethod(multipleInletAssist), "getinletassist", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

} // namespace jutil
