/*
 * Wraps a geometry value in an engine object and manages the name it is found by. A name lives in
 * three places: the attribute field, the symbol's s_thing and the engine's registry. The name
 * setter moves all three together, and geomFree undoes them. Lookups run the other way, from
 * symbol to object to value, checking the class on the way. The class must be registered before
 * geomNew can allocate an object.
 */
#include "externals/geometry/value/vdr_geometry_class.h"

#include "externals/geometry/value/geom_syms.h"
#include "zov/atom.h"
#include "zov/obex.h"
#include "zov/symbol.h"

#include <cstddef>

namespace jutil {

namespace {

t_symbol *classSym() { return gensym("vdr_geometry"); }

void *geomNew()
{
    auto *x = static_cast<GeomObject *>(vdr_object_alloc(vdr_class_findbyname(classSym())));
    if (!x)
        return nullptr;
    x->iface = nullptr;
    // Set before init, whose name setter reads the old name to decide whether there is a binding
    // to undo.
    x->attrs.name = _vdr_sym_nothing;
    x->attrs.enable = 1;
    x->op = new VdrGeom(x);
    jc::Result<void> r = x->op->init();
    if (!r)
        vdr_object_error(x, "%s", r.error().message.c_str());
    return x;
}

void geomFree(GeomObject *x)
{
    t_symbol *name = x->attrs.name;
    if (name && name != _vdr_sym_nothing) {
        // An operator can be registered under its output's name, so the entry is removed only when
        // it is this object's own.
        if (vdr_object_findregistered(name) == x)
            vdr_object_unregister(x);
        if (name->s_thing == &x->ob)
            name->s_thing = nullptr;
    }
    // Deleted last, after the name has stopped leading here, so a lookup cannot reach a freed
    // value.
    delete x->op;
    x->op = nullptr;
}

// The object stored under "zovwrapper", or null when there is none. The name setter uses it to
// move the attachment along with the name.
void *wrapperBox(void *x)
{
    t_object *box = nullptr;
    object_obex_lookup(x, gensym("zovwrapper"), &box);
    return box;
}

} // namespace

jc::Result<void> VdrGeom::init()
{
    t_atom a;
    atom_setsym(&a, vdr_symbol_unique());
    // Goes through the attribute setter so that the generated name is bound and registered exactly
    // like one set by a user.
    vdr_geometry_setattr_name(static_cast<GeomObject *>(owner_), nullptr, 1, &a);
    return {};
}

t_symbol *VdrGeom::name() const noexcept { return static_cast<GeomObject *>(owner_)->attrs.name; }

void VdrGeom::initVidraClass()
{
    if (vdr_class_findbyname(classSym()))
        return;
    void *c = vdr_class_new("vdr_geometry", toMethod(geomNew), toMethod(geomFree), sizeof(GeomObject), 0);
    vdr_class_addattr(c, offsetAttr("name", "symbol", kGeomAttrFlags, nullptr, toMethod(vdr_geometry_setattr_name),
                                    attrOffset<GeomObject>(offsetof(VdrGeomAttr, name))));
    classAttrLabel(c, "name", "Name");
    vdr_class_addattr(c, offsetAttr("enable", "long", kGeomAttrFlags, nullptr, toMethod(vdr_geometry_setattr_enable),
                                    attrOffset<GeomObject>(offsetof(VdrGeomAttr, enable))));
    classAttrLabel(c, "enable", "Enable");
    classAttrStyle(c, "enable", "onoff");
    vdr_class_addmethod(c, toMethod(vdr_geometry_vdr_geometry), "vdr_geometry", ATOM_VARARGS, 0);
    vdr_class_addmethod(c, toMethod(vdr_geometry_output), "output", VDR_METHOD_DEFER_LOW, 0);
    vdr_class_register(c);
}

bool isGeomObject(void *x) { return x && vdr_object_classname(x) == classSym(); }

GeomObject *geomObjectOf(t_symbol *name)
{
    // A symbol can be bound to an object of another class, so the class is checked before the
    // cast.
    if (!name || name == _vdr_sym_nothing || !isGeomObject(name->s_thing))
        return nullptr;
    // The cast relies on ob being the first member of the wrapper.
    return reinterpret_cast<GeomObject *>(name->s_thing);
}

VdrGeom *geometryOf(t_symbol *name)
{
    GeomObject *g = geomObjectOf(name);
    return g ? g->op : nullptr;
}

t_zov_err vdr_geometry_setattr_name(GeomObject *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    t_symbol *s = atom_getsym(av);
    if (vdr_object_findregistered(s)) {
        vdr_object_error(x, "name %s already in use, multiple bindings not allowed", s->s_name);
        return ERR_FAILED;
    }
    t_symbol *old = x->attrs.name;
    if (!s || s == _vdr_sym_nothing || s == old)
        return ERR_NONE;
    void *box = wrapperBox(x);
    if (old && old != _vdr_sym_nothing) {
        // Attachments are made by name, so the box leaves the old name while it is still
        // registered and joins the new one only after registration.
        if (box)
            vdr_object_detach(old, box);
        vdr_object_unregister(x);
        // From here on geometryOf(old) gives null instead of this object.
        old->s_thing = nullptr;
    }
    x->attrs.name = s;
    s->s_thing = &x->ob;
    vdr_object_register(x, s);
    if (box)
        vdr_object_attach(s, box);
    return ERR_NONE;
}

t_zov_err vdr_geometry_setattr_enable(GeomObject *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    x->attrs.enable = atom_getlong(av);
    // The content is unchanged, but the flag is raised so that a switch of enable counts as a
    // change.
    x->op->markDirty();
    return ERR_NONE;
}

void vdr_geometry_vdr_geometry(GeomObject *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return;
    t_symbol *s = atom_getsym(av);
    GeomObject *other = geomObjectOf(s);
    // An object of another class bound to the name is no geometry either.
    if (!other) {
        vdr_object_error(x, "error retrieving vdr_geometry %s", s->s_name);
        return;
    }
    // Naming itself is ignored here and does not mark the value dirty, which copyDataFrom would
    // do.
    if (other == x)
        return;
    x->op->copyDataFrom(*other->op);
}

void vdr_geometry_output(GeomObject *x, t_symbol *, long, t_atom *)
{
    // Sends the name, not the data; a receiver can reach the value with geometryOf.
    vdr_object_notify(x, geomSyms().vdr_geometry, x->attrs.name);
}

} // namespace jutil
