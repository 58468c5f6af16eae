#include "externals/geometry/ops/deformer_ops.h"

#include "externals/geometry/mesh/deformers.h"
#include "externals/geometry/ops/op_attrs.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <cmath>

namespace jutil {

namespace {

jc::source_location here(const char *function, std::uint32_t line)
{
    return {line, 0, "geometry/vdr.geom.twist", function};
}

jc::Vec3 vec(const float v[3]) { return jc::Vec3(v[0], v[1], v[2]); }

} // namespace

jc::Result<void> GeomTwist::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    const GeomTwistAttr &a = attrs();
    return protectModifier([&]() -> jc::Result<void> {
        if (a.axis == gensym("X")) {
            jgeom::twistX(*mesh, a.angle);
        } else if (a.axis == gensym("Y")) {
            jgeom::twistY(*mesh, a.angle);
        } else if (a.axis == gensym("Z")) {
            jgeom::twistZ(*mesh, a.angle);
        } else if (a.axis == gensym("custom")) {
            const jc::Vec3 axis = vec(a.custom_axis);
            const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            // A zero axis has no direction to twist about.
            if (len > 0 && std::isfinite(len))
                jgeom::twist(*mesh, axis / len, a.angle);
        } else if (a.axis == gensym("points")) {
            jgeom::twist(*mesh, vec(a.start), vec(a.end), a.angle);
        } else {
            return jc::makeError(here("compute", __LINE__), "Unknown twist axis '{}'", a.axis ? a.axis->s_name : "");
        }
        return {};
    });
}

jc::Result<void> GeomWaves::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    const GeomWavesAttr &a = attrs();
    return protectModifier([&]() -> jc::Result<void> {
        jgeom::waves(*mesh, vec(a.dir), a.freq, a.amp, a.offset, a.falloff, a.radial != 0, vec(a.center),
                     a.rotation * 0.017453292f);
        return {};
    });
}

jc::Result<void> GeomDimples::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    return protectModifier([&]() -> jc::Result<void> {
        jgeom::dimples(*mesh, attrs().offset);
        return {};
    });
}

jc::Result<void> GeomNormalize::compute(VdrGeom &g)
{
    jgeom::Mesh *mesh = g.tryGetMesh();
    if (!mesh)
        return {};
    return protectModifier([&]() -> jc::Result<void> {
        jgeom::normalize(*mesh);
        return {};
    });
}

namespace {

using TW = VdrObjectWrapper<GeomTwist, GeomTwistAttr>;
using WV = VdrObjectWrapper<GeomWaves, GeomWavesAttr>;
using DM = VdrObjectWrapper<GeomDimples, GeomDimplesAttr>;

void twistUpdateAttrs(TW *x)
{
    setOpAttrEnabledOnBox(x, "start", x->attrs.axis == gensym("points"));
    setOpAttrEnabledOnBox(x, "end", x->attrs.axis == gensym("points"));
    setOpAttrEnabledOnBox(x, "custom_axis", x->attrs.axis == gensym("custom"));
}

t_zov_err twistSetAxis(TW *x, void *, long ac, t_atom *av)
{
    x->attrs.axis = ac > 0 ? atom_getsym(av) : _vdr_sym_nothing;
    twistUpdateAttrs(x);
    return ERR_NONE;
}

#define OFF(W, A, f) attrOffset<W>(offsetof(A, f))

} // namespace

void vdr_geom_deformers_init()
{
    void *c = geomOpClassNew<GeomTwist, GeomTwistAttr>("vdr_geom_twist");
    addOpFloat3Attr(c, "start", OFF(TW, GeomTwistAttr, start_count), OFF(TW, GeomTwistAttr, start));
    classAttrLabel(c, "start", "Twist start position");
    addOpFloat3Attr(c, "end", OFF(TW, GeomTwistAttr, end_count), OFF(TW, GeomTwistAttr, end));
    classAttrLabel(c, "end", "Twist end position");
    addOpAttr(c, "angle", "float32", OFF(TW, GeomTwistAttr, angle));
    classAttrLabel(c, "angle", "Twist angle");
    addOpAttr(c, "axis", "symbol", OFF(TW, GeomTwistAttr, axis), toMethod(twistSetAxis));
    classAttrLabel(c, "axis", "Twist axis");
    classAttrStyle(c, "axis", "enum");
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("axis"), "enumvals", gensym("atom"), 0,
                             "X Y Z custom points");
    addOpFloat3Attr(c, "custom_axis", OFF(TW, GeomTwistAttr, custom_axis_count), OFF(TW, GeomTwistAttr, custom_axis));
    classAttrLabel(c, "custom_axis", "Custom twist axis value");
    vdr_class_addmethod(c, toMethod(twistUpdateAttrs), "updateattrs", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);

    c = geomOpClassNew<GeomWaves, GeomWavesAttr>("vdr_geom_waves");
    addOpFloat3Attr(c, "dir", OFF(WV, GeomWavesAttr, dir_count), OFF(WV, GeomWavesAttr, dir));
    classAttrLabel(c, "dir", "Wave direction");
    const struct {
        const char *name, *label;
        long offset;
    } floats[] = {{"freq", "Wave frequency", OFF(WV, GeomWavesAttr, freq)},
                  {"offset", "Wave phase offset", OFF(WV, GeomWavesAttr, offset)},
                  {"amp", "Wave amplitue", OFF(WV, GeomWavesAttr, amp)},
                  {"falloff", "Wave falloff", OFF(WV, GeomWavesAttr, falloff)}};
    for (const auto &f : floats) {
        addOpAttr(c, f.name, "float32", f.offset);
        classAttrLabel(c, f.name, f.label);
    }
    addOpAttr(c, "radial", "char", OFF(WV, GeomWavesAttr, radial));
    classAttrLabel(c, "radial", "Radial mode enable");
    classAttrStyle(c, "radial", "onoff");
    addOpFloat3Attr(c, "center", OFF(WV, GeomWavesAttr, center_count), OFF(WV, GeomWavesAttr, center));
    classAttrLabel(c, "center", "Wave center");
    addOpAttr(c, "rotation", "float32", OFF(WV, GeomWavesAttr, rotation));
    classAttrLabel(c, "rotation", "Wave rotation");
    vdr_class_register(c);

    c = geomOpClassNew<GeomDimples, GeomDimplesAttr>("vdr_geom_dimples");
    addOpAttr(c, "offset", "float32", OFF(DM, GeomDimplesAttr, offset));
    classAttrLabel(c, "offset", "Dimple offset");
    vdr_class_register(c);

    vdr_class_register(geomOpClassNew<GeomNormalize, NoGeomOpAttrs>("vdr_geom_normalize"));
}

} // namespace jutil
