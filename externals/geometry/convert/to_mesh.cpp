/*
 * Collects the geometries of one pass into flat lists and passes them to a renderer in a single
 * call. compute appends one geometry at a time, and the first of a batch settles its kind and
 * whether it has normals and texture coordinates; later geometries are fitted to that choice.
 * notifyOutput then evens out the list lengths, hands the arrays over and empties them, which is
 * also what makes the next geometry the first of a new batch.
 */
#include "externals/geometry/convert/to_mesh.h"

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/value/geom_syms.h"
#include "zov/atom.h"
#include "zov/symbol.h"

#include <cstdint>
#include <exception>

namespace jutil {

namespace {

using W = ToMesh::Wrapper;

bool hasTexCoords(const pmp::SurfaceMesh &m) { return m.has_vertex_property("v:tex") || m.has_halfedge_property("h:tex"); }

// A list shorter than the positions is padded with zeros, a longer one cut:
// the renderer reads as many entries as there are positions.
template <typename V> void fitTo(std::vector<V> &list, std::size_t n) { list.resize(n, V()); }

t_zov_err setMesh(W *x, void *, long ac, t_atom *av)
{
    // Anything but a symbol as first argument disconnects the renderer. Marking the geometry dirty
    // afterwards asks for a new pass, since the batch of the last one is already gone.
    x->attrs.mesh = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : _vdr_sym_nothing;
    vdr_object_method(x, geomSyms().dirtygeom);
    return ERR_NONE;
}

void toMeshNotifyOutput(W *x) { x->op->notifyOutput(); }
void toMeshNotifyReset(W *x) { x->op->notifyReset(); }
void *toMeshOutType(W *) { return _vdr_sym_nothing; }
const char *toMeshInletAssist(W *, void *) { return "geometry to render as mesh"; }
const char *toMeshOutletAssist(W *, void *index) { return index ? "dumpout" : "connect to vdr.gl.mesh"; }

} // namespace

ToMesh::ToMesh(Wrapper *w) : GeomOp(w)
{
    // compute and fromSurface set the first three anew for each batch; the rest stay off, because
    // the batch has no lists to hold them.
    desc_.copyNormals = false;
    desc_.generateNormals = false;
    desc_.emitTexCoords = false;
    desc_.emitColors = false;
    desc_.emitEdgeIndices = false;
    desc_.emitPointIndices = false;
    desc_.emitSeamIndices = false;
}

jc::Result<void> ToMesh::init(t_symbol *, long, t_atom *)
{
    wrapper_->attrs.mesh = _vdr_sym_nothing;
    cacheAttrState();
    if (GeomInterface *i = geomInterfaceOf(wrapper_))
        i->geomoptype = 3;
    return {};
}

jc::Result<void> ToMesh::compute(VdrGeom &g)
{
    // No positions yet means a new batch. A geometry that adds none therefore leaves the next one
    // first again, and that one settles kind and streams afresh.
    const bool first = positions_.empty();
    if (first) {
        batchKind_ = g.kind();
        desc_.copyNormals = desc_.generateNormals = desc_.emitTexCoords = false;
    }
    if (g.kind() == geom_kind::points)
        return fromPoints(g);
    jgeom::Mesh *mesh = g.tryGetMesh();
    return mesh ? fromSurface(*mesh, first) : jc::Result<void>();
}

jc::Result<void> ToMesh::fromPoints(VdrGeom &g)
{
    if (const GeomPoints *p = g.tryGetPoints()) {
        const auto [points, n] = p->data();
        if (points)
            positions_.insert(positions_.end(), points, points + n);
    }
    // Points bring neither normals nor texture coordinates, so zeros are filled in at once;
    // otherwise the entries of a later mesh would land on them. After 6 mesh positions and 4
    // points, a list in use is 10 long.
    if (desc_.copyNormals || desc_.generateNormals)
        fitTo(normals_, positions_.size());
    if (desc_.emitTexCoords)
        fitTo(texCoords_, positions_.size());
    return {};
}

jc::Result<void> ToMesh::fromSurface(jgeom::Mesh &mesh, bool first)
{
    const pmp::SurfaceMesh &m = mesh.pmpMesh();
    if (first) {
        desc_.copyNormals = vdr_geometry_pmpmesh_hasnormals(mesh);
        desc_.emitTexCoords = hasTexCoords(m);
        desc_.generateNormals = attrs().auto_normals != 0;
        desc_.creaseAngle = attrs().crease_angle;
    }
    kept_.clear();
    // In a batch begun by points each mesh vertex goes in once, untriangulated. No list needs
    // padding here, because compute turned the streams off.
    if (batchKind_ != geom_kind::surface) {
        for (pmp::Vertex v : m.vertices())
            positions_.push_back(m.position(v));
        return {};
    }
    // The change below is for this mesh alone, so the batch's value is put back on both ways out.
    // With auto_normals off, a first mesh with normals leaves generation off; a second mesh
    // without them has it on for its own call.
    const bool batchGenerate = desc_.generateNormals;
    // A mesh without normals of its own in a batch that has normals gets them made.
    desc_.generateNormals = batchGenerate || (desc_.copyNormals && !vdr_geometry_pmpmesh_hasnormals(mesh));
    try {
        jgeom::triangulateForRendering(mesh, desc_, kept_);
    } catch (const std::exception &e) {
        // Nothing of this mesh has been appended yet, so the batch keeps its earlier geometries
        // unchanged.
        desc_.generateNormals = batchGenerate;
        kept_.clear();
        return jc::makeError({std::uint32_t(__LINE__), 0, "geometry/vdr.geom.tomesh", "compute"}, "{}", e.what());
    }
    desc_.generateNormals = batchGenerate;
    positions_.insert(positions_.end(), kept_.positions.begin(), kept_.positions.end());
    normals_.insert(normals_.end(), kept_.normals.begin(), kept_.normals.end());
    texCoords_.insert(texCoords_.end(), kept_.texCoords.begin(), kept_.texCoords.end());
    return {};
}

void ToMesh::notifyOutput()
{
    t_symbol *name = wrapper_->attrs.mesh;
    // Looked up by name at each output and not kept, so a renderer that has gone is simply not
    // found.
    void *renderer = name && name != _vdr_sym_nothing ? vdr_object_findregistered(name) : nullptr;
    if (renderer) {
        void *holder = vdr_object_method(renderer, _vdr_sym_get_geometry);
        vdr_attr_setsym(renderer, gensym("draw_mode"),
                        batchKind_ == geom_kind::surface ? _vdr_sym_gl_triangles : _vdr_sym_gl_points);
        const std::size_t n = positions_.size();
        const bool withNormals = desc_.copyNormals || desc_.generateNormals;
        if (withNormals)
            fitTo(normals_, n);
        if (desc_.emitTexCoords)
            fitTo(texCoords_, n);
        // The count travels in a pointer-sized argument, and null stands for a list the batch does
        // not have. The arrays are emptied right after, so the receiver must have finished reading
        // them when the call returns.
        if (holder)
            vdr_object_method(holder, gensym("build_from_data"), reinterpret_cast<void *>(std::intptr_t(n)),
                              static_cast<void *>(positions_.data()),
                              desc_.emitTexCoords ? static_cast<void *>(texCoords_.data()) : nullptr,
                              withNormals ? static_cast<void *>(normals_.data()) : nullptr);
    }
    // Emptied at every output, renderer or not, so a batch never outlives its pass.
    positions_.clear();
    normals_.clear();
    texCoords_.clear();
    if (renderer)
        if (GeomInterface *i = geomInterfaceOf(wrapper_))
            vdr_object_method(renderer, gensym("update_from_geom"), i->name);
}

void ToMesh::notifyReset()
{
    t_symbol *name = wrapper_->attrs.mesh;
    if (void *renderer = name && name != _vdr_sym_nothing ? vdr_object_findregistered(name) : nullptr)
        vdr_object_method(renderer, gensym("reset"));
}

void to_mesh_init()
{
    void *c = geomOpClassNew<ToMesh, ToMeshAttr>("vdr_geom_tomesh");
    using A = ToMeshAttr;
    void *a = offsetAttr("auto_normals", "char", kGeomAttrFlags, nullptr, nullptr,
                         attrOffset<W>(offsetof(A, auto_normals)));
    vdr_attr_addfilterset_proc(a, toMethod(vdr_geom_interface_attr_filter));
    vdr_class_addattr(c, a);
    classAttrStyle(c, "auto_normals", "onoff");
    classAttrLabel(c, "auto_normals", "Auto generate normals");
    a = offsetAttr("crease_angle", "float32", kGeomAttrFlags, nullptr, nullptr, attrOffset<W>(offsetof(A, crease_angle)));
    vdr_attr_addfilterset_proc(a, toMethod(vdr_geom_interface_attr_filter));
    vdr_class_addattr(c, a);
    classAttrLabel(c, "crease_angle", "Crease angle for generated normals");
    // This attribute has a setter of its own, so that a change of name goes through setMesh and
    // triggers a new pass.
    vdr_class_addattr(c, offsetAttr("mesh", "symbol", kGeomAttrFlags, nullptr, toMethod(setMesh),
                                    attrOffset<W>(offsetof(A, mesh))));
    vdr_class_addmethod(c, toMethod(toMeshNotifyOutput), "notify_output", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(toMeshNotifyReset), "notify_reset", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(toMeshOutType), "getouttype", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(toMeshInletAssist), "getinletassist", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(toMeshOutletAssist), "getoutletassist", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

} // namespace jutil
