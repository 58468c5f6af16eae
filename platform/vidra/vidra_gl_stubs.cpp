// Engine stubs of the renderer's material and transform-feedback objects:
// named objects with a `drawto` that keep what they are sent. The material
// answers its parameter queries from a fixed list.
#include "platform/vidra/vidra_gl.h"

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstring>

namespace {

// Defines two engine classes that draw nothing: a material that logs its input messages and
// answers parameter queries from a constant table, and a transform-feedback object that just holds
// attributes. Both get a unique name on creation, are registered under it and unregister when
// freed. The material owns its log, which vidra_gl_pbr_log_of lends out for reading.
// vidra_gl_stubs_initclasses must have run before either kind can be made.
struct t_vdr_gl_pbr {
    t_object ob;
    t_symbol *name;
    t_symbol *drawto;
    t_atom_long activeinput;
    vidra_gl_pbr_log *log;
};

struct t_vdr_gl_tf {
    t_object ob;
    t_symbol *name;
    t_symbol *drawto;
    t_atom_long numbuffers;
};

// The material's parameters: name, type and default.
struct pbr_param {
    const char *name;
    const char *type;
    // Answers both getparamval and getparamdefault, which therefore give the same number.
    float value;
};
constexpr pbr_param kParams[] = {{"roughness", "float32", 0.5f}, {"metallic", "float32", 0.0f},
                                 {"height_scale", "float32", 1.0f}, {"emission_scale", "float32", 1.0f}};

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

void name_object(void *x, t_symbol *&field)
{
    field = vdr_symbol_unique();
    vdr_object_register(x, field);
}

void *pbr_new(t_symbol *context)
{
    auto *x = static_cast<t_vdr_gl_pbr *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_gl_pbr"))));
    if (!x)
        return nullptr;
    // Without a context the field holds the empty symbol rather than null.
    x->drawto = context ? context : _vdr_sym_nothing;
    x->activeinput = 0;
    x->log = new vidra_gl_pbr_log;
    // Registers the object, so it follows the log: a material found by name already has one.
    name_object(x, x->name);
    return x;
}

void pbr_free(t_vdr_gl_pbr *x)
{
    vdr_object_unregister(x);
    delete x->log;
}

void pbr_input(t_vdr_gl_pbr *x, t_symbol *s, long, t_atom *)
{
    // Records the activeinput of this moment: set it to 2, send "clear", and the log gains
    // ("clear", 2), which later changes leave alone. The message's atoms are not kept.
    x->log->inputs.emplace_back(s, long(x->activeinput));
}

const pbr_param *param_named(long ac, t_atom *av)
{
    // Looks at the first atom alone; with no atoms the symbol is null and no parameter matches.
    t_symbol *s = ac > 0 ? atom_getsym(av) : nullptr;
    for (const pbr_param &p : kParams)
        if (s && std::strcmp(s->s_name, p.name) == 0)
            return &p;
    return nullptr;
}

// Replies per the layer's rule: at most *rac atoms into rav.
void pbr_query(t_vdr_gl_pbr *, t_symbol *s, long ac, t_atom *av, long *rac, t_atom *rav)
{
    if (!rac || !rav)
        return;
    // The count is capacity on entry and atoms written on return, so it is read before being
    // overwritten.
    const long room = *rac;
    long n = 0;
    if (s == gensym("getparamlist")) {
        // A short buffer gets the first names that fit: room for 3 yields roughness, metallic and
        // height_scale.
        for (const pbr_param &p : kParams)
            if (n < room)
                atom_setsym(rav + n++, gensym(p.name));
    } else if (const pbr_param *p = param_named(ac, av); p && room >= 2) {
        // Name and answer are written as a pair or not at all. "getparamval" with roughness
        // replies roughness, 0.5 and a count of 2; an unknown name or room for one atom gives a
        // count of 0.
        atom_setsym(rav + n++, gensym(p->name));
        if (s == gensym("getparamtype"))
            atom_setsym(rav + n++, gensym(p->type));
        else
            atom_setfloat(rav + n++, p->value);
    }
    *rac = n;
}

void *tf_new(t_symbol *context)
{
    auto *x = static_cast<t_vdr_gl_tf *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_gl_tf"))));
    if (!x)
        return nullptr;
    x->drawto = context ? context : _vdr_sym_nothing;
    x->numbuffers = 1;
    name_object(x, x->name);
    return x;
}

void tf_free(t_vdr_gl_tf *x) { vdr_object_unregister(x); }

} // namespace

const vidra_gl_pbr_log *vidra_gl_pbr_log_of(void *pbr)
{
    if (!pbr || vdr_object_classname(pbr) != gensym("vdr_gl_pbr"))
        return nullptr;
    return static_cast<t_vdr_gl_pbr *>(pbr)->log;
}

void vidra_gl_stubs_initclasses()
{
    void *c = vdr_class_new("vdr_gl_pbr", to_method(pbr_new), to_method(pbr_free), sizeof(t_vdr_gl_pbr),
                            VDR_METHOD_PRIVATE, 0);
    // ATOM_VARARGS matches the (s, ac, av) form of pbr_input, which gets the message name as s.
    for (const char *m : {"vdr_matrix", "vdr_gl_texture", "clear"})
        vdr_class_addmethod(c, to_method(pbr_input), m, ATOM_VARARGS, 0);
    // Private, because pbr_query also takes the reply count and reply atoms, which a plain atom
    // list call has no place for.
    for (const char *m : {"getparamlist", "getparamtype", "getparamval", "getparamdefault"})
        vdr_class_addmethod(c, to_method(pbr_query), m, VDR_METHOD_PRIVATE, 0);
    vidra_add_offset_attr(c, "name", "symbol", VDR_ATTR_SET_OPAQUE_USER, offsetof(t_vdr_gl_pbr, name));
    vidra_add_offset_attr(c, "drawto", "symbol", 0, offsetof(t_vdr_gl_pbr, drawto));
    vidra_add_offset_attr(c, "activeinput", "long", 0, offsetof(t_vdr_gl_pbr, activeinput));
    vdr_class_register(c);

    c = vdr_class_new("vdr_gl_tf", to_method(tf_new), to_method(tf_free), sizeof(t_vdr_gl_tf), VDR_METHOD_PRIVATE,
                      0);
    vidra_add_offset_attr(c, "name", "symbol", VDR_ATTR_SET_OPAQUE_USER, offsetof(t_vdr_gl_tf, name));
    vidra_add_offset_attr(c, "drawto", "symbol", 0, offsetof(t_vdr_gl_tf, drawto));
    vidra_add_offset_attr(c, "numbuffers", "long", 0, offsetof(t_vdr_gl_tf, numbuffers));
    vdr_class_register(c);
}
