#include "externals/geometry/box/vdr_geometry_box.h"

#include "externals/geometry/value/geom_syms.h"
#include "externals/geometry/value/vdr_object_wrapper.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/inherit.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace jutil {

const char *const SUBCLASS_NAMES[kGeometrySubclassCount] = {
    "vdr.geom.matrix",    "vdr.geom.shape",     "vdr.geom.multiple", "vdr.geom.distribute", "vdr.geom.todict",
    "vdr.geom.tomatrix",  "vdr.geom.togeom",    "vdr.geom.tomesh",   "vdr.geom.normgen",    "vdr.geom.texgen",
    "vdr.geom.prop",      "vdr.geom.xform",     "vdr.geom.thru",     "vdr.geom.join",       "vdr.geom.subdivide",
    "vdr.geom.decimate",  "vdr.geom.smooth",    "vdr.geom.remesh",   "vdr.geom.waves",      "vdr.geom.twist",
    "vdr.geom.dimples",   "vdr.geom.normalize", "vdr.geom.displace", "vdr.geom.crop",       "vdr.geom.close"};

t_class *zov_vdr_geometry_class = nullptr;
hashtab *zov_vdr_geometry_subclasses = nullptr;

namespace {

constexpr long kAssistInlet = 1;
constexpr long kAssistMax = 512;

void *asPtr(long v) { return reinterpret_cast<void *>(std::intptr_t(v)); }
long asLong(void *p) { return long(reinterpret_cast<std::intptr_t>(p)); }

std::string engineName(t_symbol *boxName)
{
    std::string name = boxName ? boxName->s_name : "";
    for (char &c : name)
        if (c == '.')
            c = '_';
    return name;
}

void *vdrobOf(GeometryBox *x) { return zov_vdr_obex_vdrob_get(x); }

bool isOperator(void *ob) { return ob && vdr_object_getmethod(ob, gensym("connectgeomsrc")); }

// The incoming geometry (or "clear"): the inlet it came on rides in front.
void boxRouteNow(GeometryBox *x, t_symbol *s, short ac, t_atom *av)
{
    void *ob = vdrobOf(x);
    if (!ob || ac < 1)
        return;
    if (!x->plain)
        vdr_attr_setlong(ob, gensym("active_inlet"), atom_getlong(av));
    vdr_object_method_typed(ob, s, ac - 1, av + 1, nullptr);
    if (x->plain)
        vdr_object_method_typed(ob, geomSyms().output, 0, nullptr, nullptr);
}

void boxRoute(GeometryBox *x, t_symbol *s, long ac, t_atom *av)
{
    // Read now: only while the message passes is its inlet known.
    std::vector<t_atom> args(std::size_t(ac) + 1);
    atom_setlong(&args[0], zov_vdr_obex_inletnumber_get(x));
    for (long i = 0; i < ac; ++i)
        args[std::size_t(i) + 1] = av[i];
    defer_low(x, toMethod(boxRouteNow), s, short(args.size()), args.data());
}

void boxFreeCord(GeometryBox *x, t_symbol *, short ac, t_atom *av)
{
    if (ac > 0 && atom_gettype(av) == ATOM_OBJECT)
        object_free(atom_getobj(av));
    x->unplugging = 0;
}

void removeCordLater(GeometryBox *x, void *cord)
{
    t_atom a;
    atom_setobj(&a, cord);
    defer_low(x, toMethod(boxFreeCord), nullptr, 1, &a);
}

void *boxNew(t_symbol *s, long ac, t_atom *av)
{
    const std::string engine = engineName(s);
    t_class *boxClass = nullptr;
    if (engine == "vdr_geometry")
        boxClass = zov_vdr_geometry_class;
    else if (zov_vdr_geometry_subclasses)
        hashtab_lookup(zov_vdr_geometry_subclasses, s, reinterpret_cast<void **>(&boxClass));
    if (!boxClass)
        return nullptr;
    auto *x = static_cast<GeometryBox *>(zov_vdr_object_alloc(boxClass));
    if (!x)
        return nullptr;
    t_symbol *engineSym = gensym(engine.c_str());
    void *ob = vdr_object_new(engineSym, engineSym, asPtr(ac), av);
    if (!ob) {
        object_error(&x->ob, "vdr.geometry: could not allocate object");
        zov_vdr_object_free(x);
        object_free(x);
        return nullptr;
    }
    zov_vdr_obex_vdrob_set(x, ob);
    const bool plain = boxClass == zov_vdr_geometry_class;
    zov_vdr_obex_dumpout_set(x, outlet_new(x, nullptr));
    t_symbol *type = plain ? geomSyms().vdr_geometry : static_cast<t_symbol *>(vdr_object_method(ob, gensym("getouttype")));
    if (!type)
        type = geomSyms().vdr_geometry;
    x->outlet = outlet_new(x, type->s_name);
    if (type == geomSyms().vdr_geometry)
        object_method(x->outlet, gensym("setexact"), asPtr(1));
    x->plain = plain ? 1 : 0;
    x->unplugging = 0;
    if (plain || vdr_object_method(ob, gensym("acceptsgeom")))
        object_addmethod(&x->ob, toMethod(boxRoute), "vdr_geometry", ATOM_VARARGS, 0);
    if (vdr_object_method(ob, gensym("acceptsmatrix")))
        object_addmethod(&x->ob, toMethod(boxRoute), "vdr_matrix", ATOM_VARARGS, 0);
    if (!plain && ac > 0 && atom_gettype(av) == ATOM_LONG) {
        const t_atom_long n = atom_getlong(av);
        vdr_attr_setlong(ob, geomSyms().inlet_count, n < 2 ? 1 : n > 8 ? 9 : n);
    }
    zov_vdr_attr_args(x, short(ac), av);
    const long inlets = plain ? 1 : long(vdr_attr_getlong(ob, geomSyms().inlet_count));
    for (long i = inlets - 1; i >= 1; --i)
        zov_vdr_obex_proxy_new(x, i);
    vdr_object_attach(vdr_attr_getsym(ob, gensym("name")), x);
    vdr_object_method(ob, gensym("updateattrs"));
    return x;
}

void boxFree(GeometryBox *x)
{
    if (void *ob = vdrobOf(x)) {
        vdr_object_detach(vdr_attr_getsym(ob, gensym("name")), x);
        vdr_object_free(ob);
    }
    zov_vdr_object_free(x);
}

void boxBang(GeometryBox *x)
{
    if (void *ob = vdrobOf(x))
        vdr_object_method_typed(ob, geomSyms().output, 0, nullptr, nullptr);
}

t_zov_err boxNotify(GeometryBox *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (x->unplugging || !msg)
        return ERR_NONE;
    if (msg == geomSyms().vdr_geometry || msg == gensym("vdr_matrix") || msg == gensym("dictionary")) {
        t_atom a;
        atom_setsym(&a, static_cast<t_symbol *>(data));
        outlet_anything(x->outlet, msg, 1, &a);
    } else if (msg == geomSyms().geomlist && data) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(data), &ac, &av);
        outlet_anything(x->outlet, geomSyms().vdr_geometry, short(ac), av);
    }
    return ERR_NONE;
}

void boxPatchlineUpdate(GeometryBox *x, void *cord, void *kind, void *src, void *srcOutlet, void *dst, void *dstInlet)
{
    const long update = asLong(kind);
    if (src != x || asLong(srcOutlet) != 0)
        return;
    void *S = vdrobOf(x);
    void *D = zov_vdr_box_vdrob(dst);
    t_symbol *dstClass = dst ? object_classname(dst) : nullptr;
    if (object_classname(x) == gensym("vdr.geom.tomesh")) {
        if (dstClass == gensym("vdr.gl.mesh")) {
            if (update == 1 && D)
                vdr_attr_setsym(S, gensym("mesh"), vdr_attr_getsym(D, gensym("name")));
            else if (update == 0)
                vdr_attr_setsym(S, gensym("mesh"), _vdr_sym_nothing);
        } else if (update == 1) {
            object_error(&x->ob, "only connections to vdr.gl.mesh are supported");
            removeCordLater(x, cord);
        }
        return;
    }
    const bool sOp = isOperator(S), dOp = isOperator(D);
    if (!sOp || dOp) {
        if (S && D && sOp && dOp && (update == 0 || update == 1))
            vdr_object_method(D, gensym(update ? "connectgeomsrc" : "disconnectgeomsrc"), S, dstInlet);
        return;
    }
    if (dstClass == gensym("outlet") || dstClass == gensym("jpatcher") || dstClass == gensym("vdr.geometry"))
        return;
    if (update == 1 && static_cast<t_symbol *>(vdr_object_method(S, gensym("getouttype"))) == geomSyms().vdr_geometry) {
        object_error(&x->ob, "unsupported geometry connection");
        x->unplugging = 1;
        removeCordLater(x, cord);
    }
}

void copyAssist(char *s, const char *text)
{
    if (!s)
        return;
    std::strncpy(s, text ? text : "", kAssistMax - 1);
    s[kAssistMax - 1] = 0;
}

void boxAssist(GeometryBox *, void *, long io, long index, char *s)
{
    if (io == kAssistInlet)
        copyAssist(s, index == 0 ? "geometry input and other messages" : "");
    else
        copyAssist(s, index == 0 ? "geometry output" : "dumpout");
}

void subclassAssist(GeometryBox *x, void *, long io, long index, char *s)
{
    void *ob = vdrobOf(x);
    const char *text = ob ? static_cast<const char *>(vdr_object_method(
                                ob, gensym(io == kAssistInlet ? "getinletassist" : "getoutletassist"), asPtr(index)))
                          : nullptr;
    copyAssist(s, text);
}

} // namespace

void zov_vdr_geometry_initclass()
{
    if (zov_vdr_geometry_class)
        return;
    t_class *c = class_new("vdr.geometry", toMethod(boxNew), toMethod(boxFree), sizeof(GeometryBox), nullptr,
                           ATOM_VARARGS, 0);
    zov_vdr_class_obex_setup(c, long(offsetof(GeometryBox, obex)));
    zov_vdr_class_wrap_standard(c, vdr_class_findbyname(geomSyms().vdr_geometry), 0);
    class_addmethod(c, toMethod(boxBang), "bang", 0);
    class_addmethod(c, toMethod(boxNotify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, toMethod(boxPatchlineUpdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_addmethod(c, toMethod(boxAssist), "assist", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    zov_vdr_geometry_class = c;
    zov_vdr_geometry_init_subclass();
}

void zov_vdr_geometry_init_subclass()
{
    zov_vdr_geometry_subclasses = hashtab_new(kGeometrySubclassCount);
    for (const char *name : SUBCLASS_NAMES) {
        // No destructor of its own: the base's frees the engine object.
        t_class *c = class_new(name, toMethod(boxNew), nullptr, sizeof(GeometryBox), nullptr, ATOM_VARARGS, 0);
        class_subclass(zov_vdr_geometry_class, c);
        zov_vdr_class_wrap_standard(c, vdr_class_findbyname(gensym(engineName(gensym(name)).c_str())), 0);
        class_addmethod(c, toMethod(boxRoute), "clear", ATOM_VARARGS, 0);
        if (t_object *mo = class_getmethod_object(c, gensym("clear")))
            object_addattr_parse(mo, "vdrgeommethod", gensym("long"), 0, "1");
        class_addmethod(c, toMethod(subclassAssist), "assist", ATOM_PRIVATE, 0);
        class_register(gensym("box"), c);
        hashtab_store(zov_vdr_geometry_subclasses, gensym(name), c);
    }
}

} // namespace jutil
