#include "externals/geometry/ops/attribute_ops.h"

#include "externals/geometry/ops/op_attrs.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/normals.h"
#include "externals/geometry/value/geom_syms.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <cmath>
#include <utility>

namespace jutil {

namespace {

jc::source_location here(const char *file, const char *function, std::uint32_t line)
{
    return {line, 0, file, function};
}

void addEnum(void *c, const char *name, const char *label, const char *values, bool basic)
{
    classAttrStyle(c, name, "enum");
    classAttrLabel(c, name, label);
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym(name), "enumvals", gensym("atom"), 0, values);
    if (basic)
        class_attr_addattr_parse(static_cast<t_class *>(c), gensym(name), "basic", gensym("long"), 0, "1");
}

bool hasLiveFace(const pmp::SurfaceMesh &m)
{
    for (pmp::Face f : m.faces()) {
        (void)f;
        return true;
    }
    return false;
}

} // namespace

// ---- normgen

jc::Result<void> NormGen::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh || !hasLiveFace(mesh->pmpMesh()))
        return {};
    pmp::SurfaceMesh &m = mesh->pmpMesh();
    const bool hadF = m.has_face_property("f:normal"), hadV = m.has_vertex_property("v:normal"),
               hadH = m.has_halfedge_property("h:normal");
    const float c = attrs().crease_angle;
    t_symbol *type = attrs().type;
    auto removeF = [&] {
        if (hadF)
            if (auto p = m.get_face_property<pmp::Normal>("f:normal"))
                m.remove_face_property(p);
    };
    auto removeV = [&] {
        if (hadV)
            if (auto p = m.get_vertex_property<pmp::Normal>("v:normal"))
                m.remove_vertex_property(p);
    };
    auto removeH = [&] {
        if (hadH)
            if (auto p = m.get_halfedge_property<pmp::Normal>("h:normal"))
                m.remove_halfedge_property(p);
    };
    if (type == gensym("face") || (type == gensym("crease_angle") && c < 1.0f)) {
        pmp::face_normals(m);
        removeV();
        removeH();
    } else if (type == gensym("vertex") || c > 179.0f) {
        pmp::vertex_normals(m);
        removeF();
        removeH();
    } else {
        auto h = m.halfedge_property<pmp::Normal>("h:normal");
        const float radians = c * 0.017453292f;
        for (pmp::Halfedge he : m.halfedges())
            h[he] = pmp::corner_normal(m, he, radians);
        removeF();
        removeV();
    }
    return {};
}

// ---- prop

jc::Result<void> GeomProp::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    pmp::SurfaceMesh &m = mesh->pmpMesh();
    if (attrs().prop == gensym("centroid") && !m.has_face_property("f:centroid")) {
        auto p = m.add_face_property<pmp::Point>("f:centroid", pmp::Point(0, 0, 0));
        for (pmp::Face f : m.faces())
            p[f] = pmp::centroid(m, f);
    } else if (attrs().prop == gensym("area") && !m.has_face_property("f:area")) {
        auto p = m.add_face_property<float>("f:area", 0.0f);
        for (pmp::Face f : m.faces())
            p[f] = pmp::face_area(m, f);
    }
    return {};
}

// ---- texgen

namespace {

pmp::TexCoord planar(const pmp::Point &p, const float n[3])
{
    const double nx = n[0], ny = n[1], nz = n[2];
    double t[3];
    if (ny != 1.0)
        t[0] = nz, t[1] = 0, t[2] = -nx;
    else
        t[0] = -1, t[1] = nx, t[2] = 0;
    // b = n × t
    const double b[3] = {ny * t[2] - nz * t[1], nz * t[0] - nx * t[2], nx * t[1] - ny * t[0]};
    const double u = p[0] * t[0] + p[1] * b[0] + p[2] * nx;
    const double v = p[0] * t[1] + p[1] * b[1] + p[2] * ny;
    return pmp::TexCoord(float(u * 0.5 + 0.5), float(v * 0.5 + 0.5));
}

struct NormalSource {
    pmp::HalfedgeProperty<pmp::Normal> h;
    pmp::VertexProperty<pmp::Normal> v;
    pmp::FaceProperty<pmp::Normal> f;
    pmp::Normal at(const pmp::SurfaceMesh &m, pmp::Halfedge he) const
    {
        if (h)
            return h[he];
        if (v)
            return v[m.to_vertex(he)];
        if (f && m.face(he).is_valid())
            return f[m.face(he)];
        return pmp::Normal(0, 0, 0);
    }
};

NormalSource normalsOf(pmp::SurfaceMesh &m)
{
    if (!m.has_halfedge_property("h:normal") && !m.has_vertex_property("v:normal") &&
        !m.has_face_property("f:normal"))
        pmp::face_normals(m);
    return {m.get_halfedge_property<pmp::Normal>("h:normal"), m.get_vertex_property<pmp::Normal>("v:normal"),
            m.get_face_property<pmp::Normal>("f:normal")};
}

} // namespace

jc::Result<void> GeomTexGen::compute(VdrGeom &g)
{
    t_symbol *type = attrs().type;
    const bool isPlanar = type == gensym("planar"), isTri = type == gensym("triplanar"),
               isSphere = type == gensym("spherical");
    if (!isPlanar && !isTri && !isSphere)
        return jc::makeError(here("geometry/vdr.geom.texgen", "compute", __LINE__), "Unknown texgen type '{}'",
                             type ? type->s_name : "");
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    pmp::SurfaceMesh &m = mesh->pmpMesh();
    auto pos = m.vertex_property<pmp::Point>("v:point");
    auto tex = m.halfedge_property<pmp::TexCoord>("h:tex");
    if (isPlanar) {
        for (pmp::Face f : m.faces())
            for (pmp::Halfedge he : m.halfedges(f))
                tex[he] = planar(pos[m.to_vertex(he)], attrs().normalized);
        return {};
    }
    const NormalSource normals = normalsOf(m);
    for (pmp::Face f : m.faces()) {
        if (isTri) {
            const pmp::Normal n = normals.at(m, m.halfedge(f));
            const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
            const int axis = az >= ay && az >= ax ? 2 : ay >= az && ay >= ax ? 1 : 0;
            for (pmp::Halfedge he : m.halfedges(f)) {
                const pmp::Point &p = pos[m.to_vertex(he)];
                if (axis == 2)
                    tex[he] = pmp::TexCoord(p[0] * 0.5f + 0.5f, p[1] * 0.5f + 0.5f);
                else if (axis == 1)
                    tex[he] = pmp::TexCoord(p[0] * 0.5f + 0.5f, 1.5f - p[2] * 0.5f);
                else
                    tex[he] = pmp::TexCoord(1.5f - p[2] * 0.5f, p[1] * 0.5f + 0.5f);
            }
            continue;
        }
        for (pmp::Halfedge he : m.halfedges(f)) {
            const pmp::Normal n = normals.at(m, he);
            const float u = float(std::atan2(n[2], n[0]) * -0.1591 + 0.5);
            const float v = float(std::asin(n[1]) * 0.3183 + 0.5);
            tex[he] = pmp::TexCoord(u, v);
        }
        // A face across the seam gets u beyond [0, 1] rather than wrapping.
        for (pmp::Halfedge he : m.halfedges(f)) {
            float &u = tex[he][0];
            if (u >= 0.1f && u <= 0.9f)
                continue;
            const float prev = tex[m.prev_halfedge(he)][0], next = tex[m.next_halfedge(he)][0];
            if (u < 0.5f && next > 0.5f && prev > 0.5f)
                u += 1.0f;
            else if (u > 0.5f && next < 0.5f && prev < 0.5f)
                u -= 1.0f;
        }
    }
    return {};
}

// ---- xform

jc::Result<void> GeomXform::init()
{
    auto &node = wrapper_->attrs.node;
    node = vdr_object_new(gensym("vdr_anim_node"));
    if (node)
        vdr_object_attach(vdr_attr_getsym(node, gensym("name")), wrapper_);
    cacheAttrState();
    return {};
}

GeomXform::~GeomXform()
{
    if (void *node = std::exchange(wrapper_->attrs.node, nullptr)) {
        vdr_object_detach(vdr_attr_getsym(node, gensym("name")), wrapper_);
        vdr_object_free(node);
    }
}

jc::Result<void> GeomXform::compute(VdrGeom &g)
{
    void *node = attrs().node;
    if (!node)
        return {};
    vdr_object_method(node, gensym("update_node"));
    jc::Mat4 m; // column-major, as the node keeps it
    if (object_attr_getfloat_array(node, gensym("worldtransform"), 16, m.data()) != 16)
        return {};
    if (jgeom::Mesh *mesh = g.tryGetMesh()) {
        mesh->transform(m);
    } else if (GeomPoints *points = g.tryGetPoints()) {
        auto [p, n] = points->data();
        for (long i = 0; i < n; ++i) {
            const float x = p[i][0], y = p[i][1], z = p[i][2];
            for (int r = 0; r < 3; ++r)
                p[i][r] = m(r, 0) * x + m(r, 1) * y + m(r, 2) * z + m(r, 3);
        }
    }
    return {};
}

// ---- registration

namespace {

using NG = VdrObjectWrapper<NormGen, NormGenAttr>;
using TX = VdrObjectWrapper<GeomTexGen, TexGenAttr>;
using XF = VdrObjectWrapper<GeomXform, GeomXformAttr>;

t_zov_err normgenSetType(NG *x, void *, long ac, t_atom *av)
{
    x->attrs.type = ac > 0 ? atom_getsym(av) : _vdr_sym_nothing;
    setOpAttrEnabledOnBox(x, "crease_angle", x->attrs.type == gensym("crease_angle"));
    return ERR_NONE;
}

void normgenUpdateAttrs(NG *x) { setOpAttrEnabledOnBox(x, "crease_angle", x->attrs.type == gensym("crease_angle")); }

t_zov_err texgenSetType(TX *x, void *, long ac, t_atom *av)
{
    x->attrs.type = ac > 0 ? atom_getsym(av) : _vdr_sym_nothing;
    setOpAttrEnabledOnBox(x, "planenorm", x->attrs.type == gensym("planar"));
    return ERR_NONE;
}

void texgenUpdateAttrs(TX *x) { setOpAttrEnabledOnBox(x, "planenorm", x->attrs.type == gensym("planar")); }

// Any set of the node's attributes makes the operator compute again.
t_zov_err xformNotify(XF *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == _vdr_sym_attr_modified && sender && sender == x->attrs.node)
        vdr_object_method(x, geomSyms().dirtygeom);
    return ERR_NONE;
}

t_zov_err texgenSetPlaneNorm(TX *x, void *, long ac, t_atom *av)
{
    float *v = x->attrs.planenorm;
    x->attrs.planenorm_count = 3;
    for (int i = 0; i < 3; ++i)
        v[i] = i < ac ? float(atom_getfloat(av + i)) : 0.0f;
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero normal has no direction: the plane stays the xy plane.
    if (len > 0 && std::isfinite(len))
        for (int i = 0; i < 3; ++i)
            x->attrs.normalized[i] = v[i] / len;
    else
        x->attrs.normalized[0] = 0, x->attrs.normalized[1] = 0, x->attrs.normalized[2] = 1;
    return ERR_NONE;
}

} // namespace

void vdr_geom_normgen_init()
{
    void *c = geomOpClassNew<NormGen, NormGenAttr>("vdr_geom_normgen");
    addOpAttr(c, "type", "symbol", attrOffset<NG>(offsetof(NormGenAttr, type)), toMethod(normgenSetType));
    addEnum(c, "type", "Normal type", "face vertex crease_angle", false);
    addOpAttr(c, "crease_angle", "float32", attrOffset<NG>(offsetof(NormGenAttr, crease_angle)));
    classAttrLabel(c, "crease_angle", "Crease angle for generated normals");
    vdr_class_addmethod(c, toMethod(normgenUpdateAttrs), "updateattrs", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

void vdr_geom_prop_init()
{
    using W = VdrObjectWrapper<GeomProp, PropAttr>;
    void *c = geomOpClassNew<GeomProp, PropAttr>("vdr_geom_prop");
    addOpAttr(c, "prop", "symbol", attrOffset<W>(offsetof(PropAttr, prop)));
    addEnum(c, "prop", "Property to add", "centroid area", true);
    vdr_class_register(c);
}

void vdr_geom_texgen_init()
{
    void *c = geomOpClassNew<GeomTexGen, TexGenAttr>("vdr_geom_texgen");
    addOpAttr(c, "type", "symbol", attrOffset<TX>(offsetof(TexGenAttr, type)), toMethod(texgenSetType));
    addEnum(c, "type", "Paramaterization type", "planar triplanar spherical", true);
    addOpFloat3Attr(c, "planenorm", attrOffset<TX>(offsetof(TexGenAttr, planenorm_count)),
                    attrOffset<TX>(offsetof(TexGenAttr, planenorm)), toMethod(texgenSetPlaneNorm));
    classAttrLabel(c, "planenorm", "Planar normal");
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("planenorm"), "basic", gensym("long"), 0, "1");
    vdr_class_addmethod(c, toMethod(texgenUpdateAttrs), "updateattrs", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

void vdr_geom_xform_init()
{
    void *c = geomOpClassNew<GeomXform, GeomXformAttr>("vdr_geom_xform");
    // After the operator interface: names both know (`name`) stay the
    // interface's.
    vdr_class_addinterface(c, vdr_class_findbyname(gensym("vdr_anim_node")),
                           attrOffset<XF>(offsetof(GeomXformAttr, node)), 0);
    vdr_class_addmethod(c, toMethod(xformNotify), "notify", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

void vdr_geom_thru_init()
{
    void *c = geomOpClassNew<GeomThru, NoGeomOpAttrs>("vdr_geom_thru", false);
    vdr_class_register(c);
}

} // namespace jutil
