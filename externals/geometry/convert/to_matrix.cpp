/*
 * Turns each geometry into a float32 matrix and joins the results of a pass into one. convert runs
 * once per geometry and stores its matrix in a table under the geometry's name: matrices and
 * points are copied, while a surface is either triangulated or reduced to its vertices, by the
 * mode attribute. After the pass notifyOutput walks the output list twice, first to add up the
 * cells and then to copy each matrix behind the one before it, and sends the name of the joined
 * matrix. The table is the link between the two stages, and names that have left the output list
 * are pruned from it at the end.
 */
#include "externals/geometry/convert/to_matrix.h"

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/pmp/exceptions.h"
#include "externals/geometry/value/geom_syms.h"
#include "externals/geometry/value/geomlist.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <cstring>

namespace jutil {

namespace {

using W = VdrObjectWrapper<ToMatrix, ToMatrixAttrs>;

jc::source_location here(const char *function, std::uint32_t line)
{
    return {line, 0, "geometry/vdr.geom.tomatrix", function};
}

// A 1-D float32 list with packed strides (the default info's are those of
// a 1 × 1 char matrix).
t_vdr_matrix_info floatListInfo(long cells, long planes)
{
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    info.type = gensym("float32");
    info.flags = 8;
    info.dimcount = 1;
    info.dim[0] = cells;
    info.dim[1] = 1;
    info.planecount = planes;
    // Strides count bytes: 10 cells of 8 planes give 32 and 320. The functions that fill such a
    // matrix step a float pointer by the plane count per cell and rely on this packing.
    info.dimstride[0] = 4 * planes;
    info.dimstride[1] = info.dimstride[0] * cells;
    return info;
}

void *newFloatMatrix(long cells, long planes)
{
    const t_vdr_matrix_info info = floatListInfo(cells, planes);
    return vdr_object_new(gensym("vdr_matrix"), &info);
}

float *cellsOf(void *matrix)
{
    void *data = nullptr;
    if (matrix)
        vdr_object_method(matrix, _vdr_sym_getdata, &data);
    return static_cast<float *>(data);
}

void *copyMatrix(void *source)
{
    // The holder gives up its matrix before it is destroyed, so the matrix survives the return and
    // belongs to the caller.
    GeomMatrix holder = GeomMatrix::fromVdrMatrix(source);
    return holder.releaseOwnership();
}

// v's corner in the face of its outgoing half-edge: the half-edge before it
// there, which ends at v. On the boundary the outgoing half-edge has no
// face, and its opposite ends at v in the face beside it. Invalid for an
// isolated vertex.
pmp::Halfedge cornerOf(const pmp::SurfaceMesh &s, pmp::Vertex v)
{
    const pmp::Halfedge out = s.halfedge(v);
    if (!out.is_valid())
        return {};
    if (s.face(out).is_valid())
        return s.prev_halfedge(out);
    const pmp::Halfedge in = s.opposite_halfedge(out);
    return s.face(in).is_valid() ? in : pmp::Halfedge();
}

} // namespace

ToMatrix::ToMatrix(Wrapper *w) : GeomOp(w), table_(hashtab_new(0)) {}

ToMatrix::~ToMatrix()
{
    object_free(table_);
    // The wrapper is made at the first send, so an operator that never sent anything has none.
    if (output_)
        vdr_object_free(output_);
}

jc::Result<void> ToMatrix::init()
{
    if (auto *gi = static_cast<GeomInterface *>(wrapper_->iface))
        gi->geomoptype = 3;
    return {};
}

jc::Result<void> ToMatrix::convert(VdrGeom &g)
{
    void *matrix = nullptr;
    if (GeomMatrix *m = g.tryGetMatrix()) {
        matrix = copyMatrix(m->vdrMatrix());
    } else if (GeomPoints *p = g.tryGetPoints()) {
        matrix = copyMatrix(p->vdrMatrix());
    } else if (g.tryGetMesh()) {
        auto r = fromSurface(g);
        if (!r)
            return r.error();
        matrix = r.value();
    }
    // With no matrix made, the entry already stored under this name stays in place, as it does
    // after the error return above.
    if (!matrix)
        return {};
    // The table frees the matrix it held under that name.
    hashtab_store(table_, g.name(), matrix);
    return {};
}

jc::Result<void *> ToMatrix::fromSurface(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return static_cast<void *>(nullptr);
    if (attrs().mode == gensym("points"))
        return buildPointMatrix(*mesh);
    // The result is a member reused by successive calls, so it is emptied before each one and must
    // be copied out before the next.
    triangulation_.clear();
    const pmp::SurfaceMesh &s = mesh->pmpMesh();
    jgeom::RenderingTriangulationDesc desc;
    desc.copyNormals = vdr_geometry_pmpmesh_hasnormals(*mesh);
    desc.generateNormals = attrs().auto_normals != 0;
    desc.emitTexCoords = s.has_vertex_property("v:tex") || s.has_halfedge_property("h:tex");
    desc.creaseAngle = attrs().crease_angle;
    // buildMatrix reads positions, texture coordinates and normals and nothing else, so the other
    // streams are not asked for.
    desc.emitColors = desc.emitEdgeIndices = desc.emitPointIndices = desc.emitSeamIndices = false;
    try {
        jgeom::triangulateForRendering(*mesh, desc, triangulation_);
    } catch (const std::exception &e) {
        return jc::makeError(here("fromSurface", __LINE__), "{}", e.what());
    }
    return buildMatrix(triangulation_, desc);
}

void *ToMatrix::buildMatrix(const jgeom::RenderingTriangulationResult &r, const jgeom::RenderingTriangulationDesc &desc)
{
    // One extra stream is enough to widen every cell to 8 planes, which keeps normals at planes
    // 5-7 in all cases. A mesh with texture coordinates alone still gets 8 planes, its normals
    // filled with (0, 0, 1).
    const bool wide = desc.generateNormals || desc.emitTexCoords || desc.copyNormals;
    const long planes = wide ? 8 : 3;
    const long n = long(r.positions.size());
    void *matrix = newFloatMatrix(n, planes);
    float *c = cellsOf(matrix);
    if (!c)
        return matrix;
    // A stream shorter than the positions is passed over as a whole and replaced by the default
    // value, so the loop never reads past its end.
    const bool tex = desc.emitTexCoords && r.texCoords.size() >= r.positions.size();
    const bool normals = (desc.generateNormals || desc.copyNormals) && r.normals.size() >= r.positions.size();
    for (long k = 0; k < n; ++k, c += planes) {
        const jc::Vec3 &p = r.positions[std::size_t(k)];
        c[0] = p[0], c[1] = p[1], c[2] = p[2];
        if (planes == 3)
            continue;
        const jc::Vec2 t = tex ? r.texCoords[std::size_t(k)] : jc::Vec2(0, 0);
        const jc::Vec3 nn = normals ? r.normals[std::size_t(k)] : jc::Vec3(0, 0, 1);
        c[3] = t[0], c[4] = t[1];
        c[5] = nn[0], c[6] = nn[1], c[7] = nn[2];
    }
    return matrix;
}

void *ToMatrix::buildPointMatrix(const jgeom::Mesh &mesh)
{
    const pmp::SurfaceMesh &s = mesh.pmpMesh();
    const auto vnormal = s.get_vertex_property<pmp::Normal>("v:normal");
    const auto hnormal = s.get_halfedge_property<pmp::Normal>("h:normal");
    const auto fnormal = s.get_face_property<pmp::Normal>("f:normal");
    const auto vtex = s.get_vertex_property<pmp::TexCoord>("v:tex");
    const auto htex = s.get_halfedge_property<pmp::TexCoord>("h:tex");
    const bool hasNormals = vnormal || hnormal || fnormal;
    // Unlike in buildMatrix, texture coordinates alone take 5 planes here. With normals present
    // the texture planes exist even if the mesh has no such data, and then hold (0, 0).
    const long planes = hasNormals ? 8 : (vtex || htex) ? 5 : 3;
    void *matrix = newFloatMatrix(long(s.vertices_size()), planes);
    float *c = cellsOf(matrix);
    if (!c)
        return matrix;
    for (pmp::Vertex v : s.vertices()) {
        const pmp::Point &p = s.position(v);
        c[0] = p[0], c[1] = p[1], c[2] = p[2];
        // A corner value belongs to the half-edge's target, so the vertex's
        // own is on a half-edge ending at it: an isolated vertex has none.
        const pmp::Halfedge h = cornerOf(s, v);
        const bool hasCorner = h.is_valid();
        if (planes >= 5) {
            pmp::TexCoord t(0, 0);
            if (vtex)
                t = vtex[v];
            else if (htex && hasCorner)
                t = htex[h];
            c[3] = t[0], c[4] = t[1];
        }
        if (planes == 8) {
            // Corner normals come first, then vertex normals, then face normals; for texture
            // coordinates the vertex value wins instead. An isolated vertex can only use a vertex
            // normal, or else keeps (0, 0, 0). The face lookup needs no check of its own, because
            // cornerOf returns either a half-edge with a face or an invalid one.
            pmp::Normal n(0, 0, 0);
            if (hnormal && hasCorner)
                n = hnormal[h];
            else if (vnormal)
                n = vnormal[v];
            else if (fnormal && hasCorner)
                n = fnormal[s.face(h)];
            c[5] = n[0], c[6] = n[1], c[7] = n[2];
        }
        c += planes;
    }
    return matrix;
}

void ToMatrix::notifyOutput()
{
    const auto *list = static_cast<const GeomList *>(vdr_object_method(wrapper_, gensym("getoutputlist")));
    if (!list || list->empty() || hashtab_getsize(table_) == 0)
        return;
    // Made once and then kept by the operator, so later passes refill the same wrapper.
    if (!output_)
        output_ = vdr_object_new(gensym("vdr_matrix_wrapper"));
    if (!output_)
        return;
    long total = 0, planes = 3;
    t_hashtab *current = hashtab_new(0);
    for (GeomObject *g : *list) {
        void *m = nullptr;
        if (hashtab_lookup(table_, g->attrs.name, &m) == ERR_NONE && m) {
            t_vdr_matrix_info info{};
            vdr_object_method(m, _vdr_sym_getinfo, &info);
            total += info.dim[0];
            planes = info.planecount;
        }
        // Listed outputs are recorded with or without a matrix: the prune at the end compares the
        // table with these names.
        hashtab_storelong(current, g->attrs.name, 0);
    }
    t_vdr_matrix_info out = floatListInfo(total, planes);
    void *target = vdr_object_method(output_, _vdr_sym_getmatrix);
    // The target gets its full size before any copy, since each copy below fills just its own
    // range of cells.
    vdr_object_method(target, _vdr_sym_setinfo_ex, &out);
    long offset = 0;
    for (GeomObject *g : *list) {
        void *m = nullptr;
        if (hashtab_lookup(table_, g->attrs.name, &m) != ERR_NONE || !m)
            continue;
        t_vdr_matrix_info info{};
        vdr_object_method(m, _vdr_sym_getinfo, &info);
        // An empty matrix has no inclusive range: its end would lie before its start.
        if (info.dim[0] <= 0)
            continue;
        t_vdr_matrix_conv_info conv{};
        conv.flags = VDR_MATRIX_CONVERT_DSTDIM;
        // The struct starts zeroed, which would map every plane to plane 0; the identity map keeps
        // them in order.
        for (long k = 0; k < VDR_MATRIX_MAX_PLANECOUNT; ++k)
            conv.planemap[k] = k;
        conv.dstdimstart[0] = offset;
        // The end is inclusive: matrices of 6 and 3 cells go to cells 0-5 and 6-8 of a target of
        // 9.
        conv.dstdimend[0] = offset + info.dim[0] - 1;
        vdr_object_method(target, _vdr_sym_frommatrix, m, &conv);
        offset += info.dim[0];
    }
    vdr_object_notify(wrapper_, gensym("vdr_matrix"), vdr_object_method(output_, gensym("getname")));
    geomlist_map_prune(table_, current);
}

namespace {

void tomatrixNotifyOutput(W *x) { x->op->notifyOutput(); }
void *tomatrixOutType(W *) { return gensym("vdr_matrix"); }
const char *tomatrixOutletAssist(W *, void *index)
{
    // The outlet index travels in the pointer itself, which is not an address: 0 is the matrix
    // outlet.
    return reinterpret_cast<std::intptr_t>(index) ? "dumpout" : "converted matrix";
}

} // namespace

void vdr_geom_tomatrix_init()
{
    void *c = geomOpClassNew<ToMatrix, ToMatrixAttrs>("vdr_geom_tomatrix");
    const struct {
        const char *name, *type;
        std::size_t offset;
    } attrs[] = {
        {"auto_normals", "char", offsetof(ToMatrixAttrs, auto_normals)},
        {"crease_angle", "float32", offsetof(ToMatrixAttrs, crease_angle)},
        {"mode", "symbol", offsetof(ToMatrixAttrs, mode)},
    };
    // The table holds offsets within the attribute struct; attrOffset turns them into offsets
    // within the wrapper, the object the attributes are read from.
    for (const auto &a : attrs) {
        void *attr = offsetAttr(a.name, a.type, kGeomAttrFlags, nullptr, nullptr, attrOffset<W>(a.offset));
        vdr_attr_addfilterset_proc(attr, toMethod(vdr_geom_interface_attr_filter));
        vdr_class_addattr(c, attr);
    }
    classAttrStyle(c, "auto_normals", "onoff");
    classAttrLabel(c, "auto_normals", "Auto generate normals");
    classAttrLabel(c, "crease_angle", "Crease angle for generated normals");
    classAttrStyle(c, "mode", "enum");
    classAttrLabel(c, "mode", "Conversion mode");
    // The choices must keep the spelling that fromSurface compares with: "points" selects the
    // vertex matrix, and any other value is triangulated.
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("mode"), "enumvals", gensym("atom"), 0,
                             "surface points");
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("mode"), "basic", gensym("long"), 0, "1");
    vdr_class_addmethod(c, toMethod(tomatrixNotifyOutput), "notify_output", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(tomatrixOutType), "getouttype", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(tomatrixOutletAssist), "getoutletassist", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

} // namespace jutil
