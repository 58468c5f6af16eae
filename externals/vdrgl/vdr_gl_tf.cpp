// "vdr.gl.tf": one inlet per transform-feedback buffer, and its name bound
// as `tf_name` on the mesh renderer box it is patched to.
#include "vdrgl.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct t_vdr_gl_tf_box {
    t_object ob;
    t_zov_vdr_obex obex;
    long buffers; // 1 to 8
    void *outlet;
};

t_class *s_tf_class = nullptr;

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }
long as_long(void *p) { return long(reinterpret_cast<std::intptr_t>(p)); }

// At most the first two plain arguments, in any order: a number of buffers
// and a context name; an "@" word ends the scan.
void scan_arguments(long ac, t_atom *av, long &buffers, t_symbol *&context)
{
    // Once set, a second symbol is ignored while a later number still counts: "ctx 4" gives
    // context ctx and 4 buffers, and "2 3" gives 3 because the later number overwrites the earlier
    // one.
    bool named = false;
    const long plain = zov_vdr_attr_args_offset(short(ac), av);
    for (long i = 0; i < ac && i < 2 && i < plain; ++i) {
        const long type = atom_gettype(av + i);
        if (type == ATOM_LONG || type == ATOM_FLOAT) {
            const t_atom_long n = atom_getlong(av + i);
            // Clamped to 1 to 8, so 0 or -3 becomes 1 and 12 becomes 8; tf_new relies on this
            // range when it makes the inlets.
            buffers = n < 2 ? 1 : n > 8 ? 8 : long(n);
        } else if (type == ATOM_SYMBOL && !named) {
            t_symbol *s = atom_getsym(av + i);
            if (s->s_name[0] == '@')
                break;
            context = s;
            named = true;
        }
    }
}

void *tf_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_vdr_gl_tf_box *>(zov_vdr_object_alloc(s_tf_class));
    if (!x)
        return nullptr;
    // Both defaults are set before the scan, which writes only what it finds; a box without
    // arguments gets one buffer and the empty context.
    x->buffers = 1;
    t_symbol *context = _vdr_sym_nothing;
    scan_arguments(ac, av, x->buffers, context);
    void *ob = vdr_object_new(gensym("vdr_gl_tf"), context);
    if (!ob) {
        object_error(&x->ob, "vdr.gl.tf: could not allocate object");
        zov_vdr_object_free(x);
        object_free(x);
        return nullptr;
    }
    vdr_attr_setlong(ob, gensym("numbuffers"), x->buffers);
    // Inlets are made from right to left, and inlet 0 is the box itself: with 3 buffers, proxies 2
    // and 1 are made, and with 1 buffer none.
    for (long i = x->buffers - 1; i >= 1; --i)
        zov_vdr_obex_proxy_new(x, i);
    zov_vdr_obex_vdrob_set(x, ob);
    // Outlets are also made from right to left, so dumpout comes first and ends up as outlet 1.
    // The one made next is outlet 0, the only outlet tf_patchlineupdate reacts to.
    zov_vdr_obex_dumpout_set(x, outlet_new(x, nullptr));
    x->outlet = outlet_new(x, nullptr);
    zov_vdr_attr_args(x, short(ac), av);
    // The name is read after the attribute arguments have been applied, so the box attaches to the
    // name in force at that point.
    vdr_object_attach(vdr_attr_getsym(ob, gensym("name")), x);
    return x;
}

void tf_free(t_vdr_gl_tf_box *x)
{
    vdr_object_free(zov_vdr_obex_vdrob_get(x));
    zov_vdr_object_free(x);
}

void tf_assist(t_vdr_gl_tf_box *, void *, long io, long index, char *s)
{
    const char *text = nullptr;
    if (io == 1)
        text = index == 0 ? "messages to this 3d object and vdr.gl.buffer input" : "vdr.gl.buffer input";
    else if (io == 2)
        text = index == 0 ? "connect to vdr.gl.mesh object to bind" : "dumpout";
    // For any other io the buffer is left as it was.
    if (text)
        std::snprintf(s, 512, "%s", text);
}

// Refuses a mesh that is not the renderer's, but the cord stays.
void *tf_patchlineupdate(t_vdr_gl_tf_box *x, void *, void *kind, void *src, void *srcOutlet, void *dst, void *)
{
    // The class hears of cords in general; only those leaving the first outlet of this box bind a
    // mesh.
    if (src != x || as_long(srcOutlet) != 0)
        return nullptr;
    if (!dst || object_classname(dst) != gensym("vdr.gl.mesh")) {
        object_error(&x->ob, "attached object is not vdr.gl.mesh");
        return reinterpret_cast<void *>(std::intptr_t(-1));
    }
    // Kind 1 writes the current name into the mesh and kind 0 clears it; other kinds leave the
    // binding alone.
    if (as_long(kind) == 1)
        object_attr_setsym(dst, gensym("tf_name"), object_attr_getsym(x, gensym("name")));
    else if (as_long(kind) == 0)
        object_attr_setsym(dst, gensym("tf_name"), _vdr_sym_nothing);
    return nullptr;
}

} // namespace

void vdr_gl_tf_initclass()
{
    // Registration happens once; the static is set as the last step, and tf_new allocates from it.
    if (s_tf_class)
        return;
    vidra_init();
    t_class *c = class_new("vdr.gl.tf", to_method(tf_new), to_method(tf_free), sizeof(t_vdr_gl_tf_box), nullptr,
                           ATOM_VARARGS, 0);
    zov_vdr_class_obex_setup(c, offsetof(t_vdr_gl_tf_box, obex));
    zov_vdr_class_wrap_standard(c, vdr_class_findbyname(gensym("vdr_gl_tf")), 0);
    class_addmethod(c, to_method(tf_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, to_method(tf_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    s_tf_class = c;
}
