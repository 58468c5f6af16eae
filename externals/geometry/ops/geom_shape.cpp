// "vdr_geom_shape": one of the primitive meshes, built from the snapshot.
#include "externals/geometry/ops/generation_ops.h"

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/mesh/join.h"
#include "externals/geometry/mesh/shapes.h"
#include "externals/geometry/value/geom_syms.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/obex.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systhread.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jutil {

namespace {

using W = GeomShape::Wrapper;

// Shared by the attributes made in addShapeAttr and by dim, which geom_shape_init builds by hand,
// so both kinds are set and read under the same flags.
constexpr long kShapeAttrFlags = VDR_ATTR_SET_USURP_LOW | VDR_ATTR_GET_DEFER_LOW;

// A quarter turn about x: (x, y, z) → (x, −z, y), so the plane built in
// y = 0 faces +z and the round shapes' axes run along z.
jc::Mat4 quarterTurnX()
{
    // Indices are (row, column), so row 1 yields −z and row 2 yields y. The point (1, 2, 3) comes
    // out as about (1, −3, 2), the two tiny diagonal terms adding next to nothing.
    jc::Mat4 m; // zeros
    m(3, 3) = 1.0f;
    m(0, 0) = 0.99999994f;
    m(1, 1) = -4.371139e-8f;
    m(2, 1) = 1.0f;
    m(1, 2) = -1.0f;
    m(2, 2) = -4.371139e-8f;
    return m;
}

// Needs lo <= hi, as std::clamp does. With bounds 3 and 200, an argument of 500 becomes 200 and
// one of 1 becomes 3.
t_atom_long clampLong(t_atom *a, t_atom_long lo, t_atom_long hi)
{
    return std::clamp<t_atom_long>(atom_getlong(a), lo, hi);
}

// The snapshot has to be refreshed before bang, because bang reads attrs() while the setters write
// to the wrapper's own attrs.
void generateDeferred(W *x, t_symbol *, short, t_atom *)
{
    x->op->cacheAttrState();
    x->op->bang();
}

// Every set regenerates: at once on the main thread when the operator is
// not driven by the animator, else in the animator's next pass.
t_zov_err shapeFilter(W *x, void *, long, t_atom *)
{
    GeomInterface *i = geomInterfaceOf(x);
    // Each set queues its own call, and the snapshot is taken when that call runs, so it also
    // picks up attributes set in the meantime. An object without an interface takes the dirtygeom
    // branch.
    if (i && !i->automatic)
        defer_low(x, toMethod(generateDeferred), nullptr, 0, nullptr);
    else
        vdr_object_method(x, geomSyms().dirtygeom);
    return ERR_NONE;
}

t_zov_err setShape(W *x, void *, long ac, t_atom *av)
{
    // A missing or non-symbol argument keeps the current shape. Any symbol is stored, even an
    // unknown name; that is reported later, when bang finds no mesh for it.
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL)
        x->attrs.shape = atom_getsym(av);
    // Has to follow the assignment, since updateAttrs reads the live shape to decide which
    // attributes to grey out.
    x->op->updateAttrs();
    return ERR_NONE;
}

t_zov_err setTexcoord(W *x, void *, long ac, t_atom *av)
{
    // The comparison with zero comes before the narrowing to char; a plain cast would turn 256
    // into 0 and switch the coordinates off.
    if (ac > 0)
        x->attrs.texcoord = char(atom_getlong(av) != 0);
    return ERR_NONE;
}

t_zov_err setSubdivisions(W *x, void *, long ac, t_atom *av)
{
    // Three is also the least that genShape passes on for a cone or cylinder, so values set here
    // reach those shapes unchanged.
    if (ac > 0)
        x->attrs.subdivisions = clampLong(av, 3, 200);
    return ERR_NONE;
}

t_zov_err setIcodivisions(W *x, void *, long ac, t_atom *av)
{
    if (ac > 0)
        x->attrs.icodivisions = clampLong(av, 1, 8);
    return ERR_NONE;
}

t_zov_err setDim(W *x, void *, long ac, t_atom *av)
{
    // Both dimensions are set together or not at all: a list with one value leaves the old pair in
    // place.
    if (ac < 2)
        return ERR_NONE;
    // The floors differ by position, so "2 1" is stored as 3 and 2. There is no upper bound here,
    // and a torus has its second value raised to 3 in genShape.
    x->attrs.dim[0] = std::max<t_atom_long>(atom_getlong(av), 3);
    x->attrs.dim[1] = std::max<t_atom_long>(atom_getlong(av + 1), 2);
    return ERR_NONE;
}

// The field is a template argument, so radius, height and thickness each get a plain function
// whose address can serve as a setter. The value is stored without a range check.
template <float GeomShapeAttr::*field> t_zov_err setFloatField(W *x, void *, long ac, t_atom *av)
{
    if (ac > 0)
        x->attrs.*field = float(atom_getfloat(av));
    return ERR_NONE;
}

// A user's "compute" arrives on the main thread, where the snapshot may
// predate the attributes set since; an animator pass took its own.
void shapeCompute(W *x)
{
    if (systhread_ismainthread())
        x->op->cacheAttrState();
    x->op->bang();
}
void shapeUpdateAttrs(W *x) { x->op->updateAttrs(); }
// The answer is null whatever the object's state, as a shape is generated from attributes alone.
void *shapeAcceptsGeom(W *) { return nullptr; }
const char *shapeInletAssist(W *, void *) { return "messages to this geometry object"; }

// Takes the offset inside GeomShapeAttr and converts it to one inside the wrapper. The filter is
// attached before the attribute joins the class, and the label comes last because it finds the
// attribute by name.
void addShapeAttr(void *c, const char *name, const char *type, method set, std::size_t offset, const char *label)
{
    void *a = offsetAttr(name, type, kShapeAttrFlags, nullptr, set, attrOffset<W>(offset));
    vdr_attr_addfilterset_proc(a, toMethod(shapeFilter));
    vdr_class_addattr(c, a);
    class_attr_addattr_format(static_cast<t_class *>(c), gensym(name), "label", gensym("symbol"), 0, "s",
                              gensym_tr(label));
}

} // namespace

jc::Result<void> GeomShape::init(t_symbol *, long, t_atom *)
{
    // The default shape is written to the live attributes first, so that the snapshot taken next
    // already holds it and a first bang has a valid name.
    wrapper_->attrs.shape = gensym("icosphere");
    cacheAttrState();
    if (GeomInterface *i = geomInterfaceOf(wrapper_))
        i->geomoptype = 1;
    return {};
}

// Works from the given attributes only and returns an empty optional for an unknown name, which
// bang turns into an error message. The names compared here must agree with the enumvals in
// geom_shape_init and with the table in updateAttrs.
std::optional<jgeom::Mesh> GeomShape::genShape(const GeomShapeAttr &a)
{
    const std::string s = a.shape ? a.shape->s_name : "";
    const bool tex = a.texcoord != 0;
    // Raises the value before narrowing it: −5 with a floor of 0 gives 0, where a direct cast to
    // 32 bits would give 4294967291.
    const auto u32 = [](t_atom_long v, t_atom_long lo) { return std::uint32_t(std::max(v, lo)); };
    std::optional<jgeom::Mesh> m;
    bool rotate = false;
    if (s == "cube")
        m = jgeom::cube(tex);
    else if (s == "icosahedron")
        m = jgeom::icosahedron(tex);
    else if (s == "uv_sphere")
        m = jgeom::uvSphere(u32(a.dim[0], 0), u32(a.dim[1], 0), tex);
    else if (s == "plane")
        m = jgeom::plane(u32(a.subdivisions, 0), tex), rotate = true;
    else if (s == "cone")
        m = jgeom::cone(u32(a.subdivisions, 3), a.radius, a.height, tex), rotate = true;
    else if (s == "cylinder")
        m = jgeom::cylinder(u32(a.subdivisions, 3), a.radius, a.height, tex), rotate = true;
    else if (s == "torus")
        m = jgeom::torus(u32(a.dim[0], 3), u32(a.dim[1], 3), a.radius, a.thickness, tex), rotate = true;
    else if (s == "icosphere")
        m = jgeom::icosphere(std::uint32_t(std::min<t_atom_long>(a.icodivisions, 10)), tex);
    // Only plane, cone, cylinder and torus set rotate, through the comma after their assignment,
    // which keeps both steps under the same condition. The other shapes stay as built.
    if (m && rotate)
        m->transform(quarterTurnX());
    return m;
}

void GeomShape::bang()
{
    const GeomShapeAttr &a = attrs();
    try {
        std::optional<jgeom::Mesh> m = genShape(a);
        // An unknown name leaves the output's previous mesh in place, since the return comes
        // before setMesh.
        if (!m) {
            vdr_object_error(wrapper_, "invalid shape argument '%s'", a.shape ? a.shape->s_name : "");
            return;
        }
        // Has to precede setMesh, which is handed the mesh as it stands at that point.
        jgeom::flipTextureCoordinatesVertically(*m);
        if (VdrGeom *out = geomOutput0(wrapper_))
            out->setMesh(*m);
    } catch (const pmp::TopologyException &e) {
        // The text goes in as an argument, not as the format, so a percent sign in it is printed
        // as it is.
        vdr_object_error(wrapper_, "%s", e.what());
    } catch (...) {
        vdr_object_error(wrapper_, "Unknown exception");
    }
}

// Greys out the box attributes that the current shape does not use. It reads the live shape and
// not the snapshot, so the box follows a set at once, before any mesh is generated.
void GeomShape::updateAttrs()
{
    t_object *box = nullptr;
    object_obex_lookup(wrapper_, gensym("zovwrapper"), &box);
    if (!box)
        return;
    const t_symbol *s = wrapper_->attrs.shape;
    const auto is = [s](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (s && std::strcmp(s->s_name, n) == 0)
                return true;
        return false;
    };
    // Each row lists the shapes for which genShape reads that attribute, so a change to one needs
    // the same change in the other. A torus enables dim, radius and thickness; a cube enables none
    // of the six.
    const struct {
        const char *attr;
        bool enabled;
    } rows[] = {{"icodivisions", is({"icosphere"})},
                {"dim", is({"uv_sphere", "torus"})},
                {"radius", is({"cone", "cylinder", "torus"})},
                {"subdivisions", is({"cone", "cylinder", "plane"})},
                {"height", is({"cone", "cylinder"})},
                {"thickness", is({"torus"})}};
    for (const auto &r : rows)
        object_attr_setdisabled(box, gensym(r.attr), r.enabled ? 0 : 1);
}

void geom_shape_init()
{
    void *c = geomOpClassNew<GeomShape, GeomShapeAttr>("vdr_geom_shape", false);
    using A = GeomShapeAttr;
    addShapeAttr(c, "shape", "symbol", toMethod(setShape), offsetof(A, shape), "Shape");
    classAttrStyle(c, "shape", "enum");
    // Each word here must match a string compared in genShape, or choosing it would end in the
    // invalid shape error.
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym("shape"), "enumvals", gensym("symbol"), 0,
                             "icosphere uv_sphere plane cone cylinder torus cube icosahedron");
    addShapeAttr(c, "texcoord", "char", toMethod(setTexcoord), offsetof(A, texcoord), "Generate texture coordinates");
    classAttrStyle(c, "texcoord", "onoff");
    for (const char *basic : {"shape", "texcoord"})
        class_attr_addattr_parse(static_cast<t_class *>(c), gensym(basic), "basic", gensym("long"), 0, "1");
    addShapeAttr(c, "subdivisions", "long", toMethod(setSubdivisions), offsetof(A, subdivisions),
                 "Shape subdivisions");
    addShapeAttr(c, "icodivisions", "long", toMethod(setIcodivisions), offsetof(A, icodivisions),
                 "Recursive icosphere subdivisions");
    // Built directly because an array attribute needs two offsets, one for the count and one for
    // the values, and a maximum length, here 2. The integers are cast to pointers so that each
    // argument has the same width.
    void *dim = vdr_object_new(_vdr_sym_vdr_attr_offset_array, gensym("dim"), gensym("long"),
                               reinterpret_cast<void *>(2), reinterpret_cast<void *>(kShapeAttrFlags), nullptr,
                               toMethod(setDim), reinterpret_cast<void *>(attrOffset<W>(offsetof(A, dimcount))),
                               reinterpret_cast<void *>(attrOffset<W>(offsetof(A, dim))));
    vdr_attr_addfilterset_proc(dim, toMethod(shapeFilter));
    vdr_class_addattr(c, dim);
    class_attr_addattr_format(static_cast<t_class *>(c), gensym("dim"), "label", gensym("symbol"), 0, "s",
                              gensym_tr("Shape subdivisions (2D)"));
    addShapeAttr(c, "radius", "float32", toMethod(setFloatField<&A::radius>), offsetof(A, radius), "Shape radius");
    addShapeAttr(c, "height", "float32", toMethod(setFloatField<&A::height>), offsetof(A, height), "Shape height");
    addShapeAttr(c, "thickness", "float32", toMethod(setFloatField<&A::thickness>), offsetof(A, thickness),
                 "Torus thickness");
    vdr_class_addmethod(c, toMethod(shapeCompute), "compute", VDR_METHOD_DEFER_LOW, 0);
    vdr_class_addmethod(c, toMethod(shapeUpdateAttrs), "updateattrs", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(shapeAcceptsGeom), "acceptsgeom", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(shapeInletAssist), "getinletassist", VDR_METHOD_PRIVATE, 0);
    // Comes last, once the attributes and methods have all been added to the class.
    vdr_class_register(c);
}

} // namespace jutil
