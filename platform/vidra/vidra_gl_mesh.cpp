// The renderer's mesh object, as a recording stub: "vdr_gl_mesh" (named,
// with `draw_mode` and `drawto`), its geometry holder that records
// "build_from_data", and the "vdr.gl.mesh" box wrapping it.
#include "platform/vidra/vidra_gl.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Sets up a mesh engine class, its geometry holder class and a box around the mesh, which record
// what they are sent instead of drawing it. A mesh makes its holder on creation and hands it out
// through get_geometry; build_from_data on the holder then writes, through a back pointer, into
// the log the mesh owns. The attribute and wrapping box functions are general helpers, and a box
// class must be registered before a box of it can be made. vidra_gl_initclasses registers
// everything here and then starts the set-up of the scanwrap and stub classes.
struct t_vdr_gl_mesh;

struct t_vdr_gl_geometry {
    t_object ob;
    // Not owned. The mesh frees its holder before its log, so the pointer stays good for the
    // holder's life.
    t_vdr_gl_mesh *mesh;
};

struct t_vdr_gl_mesh {
    t_object ob;
    t_symbol *name;
    t_symbol *draw_mode;
    t_symbol *drawto;
    t_symbol *material;
    t_symbol *tf_name;
    t_vdr_gl_geometry *holder;
    vidra_gl_mesh_log *log;
};

// A method stored this way must be cast back to its true signature before it is called.
template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

void *holder_new(t_vdr_gl_mesh *mesh)
{
    auto *x = static_cast<t_vdr_gl_geometry *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_gl_geometry"))));
    if (x)
        x->mesh = mesh;
    return x;
}

// (count, positions, texture coordinates or none, normals or none)
t_zov_err holder_build_from_data(t_vdr_gl_geometry *x, void *count, const float *positions, const float *texcoords,
                                 const float *normals)
{
    vidra_gl_mesh_log &log = *x->mesh->log;
    // The count travels in a pointer-sized argument slot, so it is turned back into a number here.
    const long n = long(reinterpret_cast<std::intptr_t>(count));
    ++log.builds;
    log.count = n < 0 ? 0 : n;
    // Copies the values, so the log does not depend on the caller's arrays afterwards. A count of
    // 4 copies 12 position floats and 8 texture floats; a null array empties what an earlier build
    // left.
    const auto copy = [&](std::vector<float> &to, const float *from, long width) {
        if (from)
            to.assign(from, from + std::size_t(log.count * width));
        else
            to.clear();
    };
    copy(log.positions, positions, 3);
    copy(log.texcoords, texcoords, 2);
    copy(log.normals, normals, 3);
    // Tells whether an array was passed, not whether it held anything: with count 0 and a non-null
    // array this is true while the vector is empty.
    log.hasTexcoords = texcoords != nullptr;
    log.hasNormals = normals != nullptr;
    return ERR_NONE;
}

void *mesh_new(t_symbol *name)
{
    auto *x = static_cast<t_vdr_gl_mesh *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_gl_mesh"))));
    if (!x)
        return nullptr;
    x->log = new vidra_gl_mesh_log;
    x->draw_mode = _vdr_sym_gl_triangles;
    x->drawto = _vdr_sym_nothing;
    x->material = _vdr_sym_nothing;
    x->tf_name = _vdr_sym_nothing;
    // May be null if the allocation fails; the mesh is still made, and mesh_free checks for it.
    x->holder = static_cast<t_vdr_gl_geometry *>(holder_new(x));
    x->name = name && name != _vdr_sym_nothing ? name : vdr_symbol_unique();
    // Comes last, so whoever finds the mesh by name sees its log and holder in place.
    vdr_object_register(x, x->name);
    return x;
}

void mesh_free(t_vdr_gl_mesh *x)
{
    // Unregistered first, so the name no longer leads to a mesh that is being taken apart.
    vdr_object_unregister(x);
    if (x->holder)
        vdr_object_free(x->holder);
    delete x->log;
}

void *mesh_get_geometry(t_vdr_gl_mesh *x) { return x->holder; }

void mesh_update_from_geom(t_vdr_gl_mesh *x, t_symbol *s)
{
    ++x->log->updates;
    x->log->updatedFrom = s;
}

void mesh_reset(t_vdr_gl_mesh *x) { ++x->log->resets; }

void *mesh_box_new(t_symbol *, long ac, t_atom *av)
{
    // A null engine object needs no check here, because vidra_wrapping_box_new returns null for
    // it.
    return vidra_wrapping_box_new("vdr.gl.mesh", vdr_object_new(gensym("vdr_gl_mesh")), ac, av);
}

void wrapping_box_free(vidra_wrapping_box *x)
{
    // Goes first, while the box it is read from is still whole.
    vdr_object_free(zov_vdr_obex_vdrob_get(x));
    zov_vdr_object_free(x);
}

void mesh_box_geometry(vidra_wrapping_box *, t_symbol *, long, t_atom *) {}

} // namespace

// The type must fit the field at offset: "symbol" for a t_symbol pointer, "long" for a
// t_atom_long. Flags and offset are cast to pointers because vdr_object_new reads its arguments as
// pointers.
void vidra_add_offset_attr(void *c, const char *name, const char *type, long flags, std::size_t offset)
{
    vdr_class_addattr(c, vdr_object_new(_vdr_sym_vdr_attr_offset, gensym(name), gensym(type),
                                        reinterpret_cast<void *>(flags), nullptr, nullptr,
                                        reinterpret_cast<void *>(offset)));
}

void vidra_wrapping_box_register(const char *boxname, method mnew)
{
    if (class_findbyname(gensym("box"), gensym(boxname)))
        return;
    t_class *b = class_new(boxname, mnew, to_method(wrapping_box_free), sizeof(vidra_wrapping_box), nullptr,
                           ATOM_VARARGS, 0);
    zov_vdr_class_obex_setup(b, offsetof(vidra_wrapping_box, obex));
    zov_vdr_class_wrap_standard(b, nullptr, 0);
    // Geometry operators announce their outputs to what they are patched to.
    if (std::strcmp(boxname, "vdr.gl.mesh") == 0)
        class_addmethod(b, to_method(mesh_box_geometry), "vdr_geometry", ATOM_VARARGS, 0);
    class_register(gensym("box"), b);
}

void *vidra_wrapping_box_new(const char *boxname, void *ob, long ac, t_atom *av)
{
    t_class *c = class_findbyname(gensym("box"), gensym(boxname));
    // Null when the box class is not registered, ob is null or the allocation fails. From here ob
    // belongs to this function, which either stores it in the box or frees it.
    auto *x = c && ob ? static_cast<vidra_wrapping_box *>(zov_vdr_object_alloc(c)) : nullptr;
    if (!x) {
        if (ob)
            vdr_object_free(ob);
        return nullptr;
    }
    // Stored before the arguments are applied, so that they can reach the engine object's
    // attributes.
    zov_vdr_obex_vdrob_set(x, ob);
    zov_vdr_obex_dumpout_set(x, outlet_new(x, nullptr));
    zov_vdr_attr_args(x, short(ac), av);
    return x;
}

const vidra_gl_mesh_log *vidra_gl_mesh_log_of(void *mesh)
{
    // The class is checked before the cast, since a static_cast from void pointer verifies
    // nothing.
    if (!mesh || vdr_object_classname(mesh) != gensym("vdr_gl_mesh"))
        return nullptr;
    return static_cast<t_vdr_gl_mesh *>(mesh)->log;
}

void vidra_scanwrap_initclasses();
void vidra_gl_stubs_initclasses();

void vidra_gl_initclasses()
{
    // mesh_new looks this class up by name, so it has to be registered before the first mesh is
    // made.
    void *c = vdr_class_new("vdr_gl_geometry", to_method(holder_new), nullptr, sizeof(t_vdr_gl_geometry),
                            VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(holder_build_from_data), "build_from_data", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);

    c = vdr_class_new("vdr_gl_mesh", to_method(mesh_new), to_method(mesh_free), sizeof(t_vdr_gl_mesh),
                      VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(mesh_get_geometry), "get_geometry", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(mesh_update_from_geom), "update_from_geom", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, to_method(mesh_reset), "reset", VDR_METHOD_PRIVATE, 0);
    // Closed to user writes, because the field has to keep matching the name mesh_new registered.
    vidra_add_offset_attr(c, "name", "symbol", VDR_ATTR_SET_OPAQUE_USER, offsetof(t_vdr_gl_mesh, name));
    vidra_add_offset_attr(c, "draw_mode", "symbol", 0, offsetof(t_vdr_gl_mesh, draw_mode));
    vidra_add_offset_attr(c, "drawto", "symbol", 0, offsetof(t_vdr_gl_mesh, drawto));
    vidra_add_offset_attr(c, "material", "symbol", 0, offsetof(t_vdr_gl_mesh, material));
    vidra_add_offset_attr(c, "tf_name", "symbol", 0, offsetof(t_vdr_gl_mesh, tf_name));
    vdr_class_register(c);

    vidra_wrapping_box_register("vdr.gl.mesh", to_method(mesh_box_new));
    vidra_scanwrap_initclasses();
    vidra_gl_stubs_initclasses();
}
