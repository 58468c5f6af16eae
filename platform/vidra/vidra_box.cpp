// Box wrappers: a patcher box that holds one engine object and answers its
// public messages and attributes.
#include "zov/vidra.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <cstring>

namespace {

t_zov_vdr_obex *obex_of(void *x)
{
    if (!x || !object_valid(x))
        return nullptr;
    const long offset = class_obexoffset_get(object_class(x));
    return offset > 0 ? reinterpret_cast<t_zov_vdr_obex *>(static_cast<char *>(x) + offset) : nullptr;
}

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

bool has_prefix_get(t_symbol *s) { return std::strncmp(s->s_name, "get", 3) == 0 && s->s_name[3]; }

long attr_flags(t_object *attr) { return attr ? long(reinterpret_cast<t_attr *>(attr)->flags) : 0; }

void box_attr_set(void *x, t_symbol *s, short ac, t_atom *av)
{
    if (void *ob = zov_vdr_obex_vdrob_get(x))
        object_attr_setvalueof(ob, s, ac, av);
}

void box_attr_get(void *x, t_symbol *s, short, t_atom *)
{
    void *ob = zov_vdr_obex_vdrob_get(x);
    if (!ob)
        return;
    t_symbol *name = gensym(s->s_name + 3);
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(ob, name, &ac, &av) == ERR_NONE) {
        if (void *out = zov_vdr_obex_dumpout_get(x))
            outlet_anything(out, name, short(ac), av);
    }
    if (av)
        sysmem_freeptr(av);
}

// Messages the box has no method for go to the engine object: its
// attributes (a user may touch only what its flags allow) and its public
// messages, the interface's included.
void box_anything(void *x, t_symbol *s, long ac, t_atom *av)
{
    void *ob = zov_vdr_obex_vdrob_get(x);
    if (!ob || !s)
        return;
    if (t_object *attr = object_attr_get(ob, s)) {
        if (!object_attr_usercanset(ob, s)) {
            object_error(static_cast<t_object *>(x), "doesn't understand \"%s\"", s->s_name);
            return;
        }
        if (attr_flags(attr) & VDR_ATTR_SET_USURP_LOW)
            defer_low(x, to_method(box_attr_set), s, short(ac), av);
        else
            box_attr_set(x, s, short(ac), av);
        return;
    }
    if (has_prefix_get(s)) {
        t_symbol *name = gensym(s->s_name + 3);
        if (t_object *attr = object_attr_get(ob, name)) {
            if (!object_attr_usercanget(ob, name)) {
                object_error(static_cast<t_object *>(x), "doesn't understand \"%s\"", s->s_name);
                return;
            }
            if (attr_flags(attr) & VDR_ATTR_GET_DEFER_LOW)
                defer_low(x, to_method(box_attr_get), s, 0, nullptr);
            else
                box_attr_get(x, s, 0, nullptr);
            return;
        }
    }
    void *target = vdr_object_target(ob, s);
    messlist *m = class_mess(object_class(target), s);
    if (m && m->m_fun && m->m_type[0] != ATOM_PRIVATE
        && m->m_fun != to_method(method_false)) {
        object_method_typed(target, s, ac, av, nullptr);
        return;
    }
    object_error(static_cast<t_object *>(x), "doesn't understand \"%s\"", s->s_name);
}

// The box's attributes are its engine object's: box-text "@" arguments and
// the kernel's attribute calls on the box reach them.
t_object *box_attr_hook(void *x, t_symbol *s)
{
    void *ob = zov_vdr_obex_vdrob_get(x);
    return ob ? object_attr_get(ob, s) : nullptr;
}

// Direct calls the box lacks (the kernel's attribute arguments among them)
// go on to the engine object.
void *box_decorator(void *x, t_symbol *) { return zov_vdr_obex_vdrob_get(x); }

void *box_attr_target(void *x, t_symbol *s)
{
    void *ob = zov_vdr_obex_vdrob_get(x);
    return ob ? vdr_object_target(ob, s) : x;
}

} // namespace

void zov_vdr_class_obex_setup(void *c, long byteoffset)
{
    if (!c)
        return;
    class_obexoffset_set(static_cast<t_class *>(c), byteoffset);
    // Marks the class as a wrapper, for zov_vdr_box_vdrob.
    class_addmethod(static_cast<t_class *>(c), to_method(zov_vdr_obex_vdrob_get), "zov_vdr_getvdrob", ATOM_PRIVATE, 0);
}

void *zov_vdr_box_vdrob(void *x)
{
    if (!x || !object_valid(x))
        return nullptr;
    messlist *m = class_mess(object_class(x), gensym("zov_vdr_getvdrob"));
    return m && m->m_fun == to_method(zov_vdr_obex_vdrob_get) ? zov_vdr_obex_vdrob_get(x) : nullptr;
}

t_zov_err zov_vdr_class_wrap_standard(void *boxclass, void *vdrclass, long)
{
    if (!boxclass)
        return ERR_BAD_POINTER;
    auto *c = static_cast<t_class *>(boxclass);
    // The engine class is found again by each box through its object, so a
    // class named but not (yet) registered still gives a working box class.
    (void)vdrclass;
    class_addmethod(c, to_method(box_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, to_method(box_attr_hook), "attr_get", ATOM_PRIVATE, 0);
    class_addmethod(c, to_method(box_attr_target), "attr_gettarget", ATOM_PRIVATE, 0);
    class_addmethod(c, to_method(box_decorator), "decorator", ATOM_PRIVATE, 0);
    return ERR_NONE;
}

void *zov_vdr_object_alloc(void *c)
{
    void *x = c ? object_alloc(static_cast<t_class *>(c)) : nullptr;
    if (t_zov_vdr_obex *e = obex_of(x)) {
        e->vdrob = nullptr;
        e->dumpout = nullptr;
    }
    return x;
}

// The kernel frees the extension table with the box; the engine object is
// the box's own to free first.
void zov_vdr_object_free(void *x)
{
    if (t_zov_vdr_obex *e = obex_of(x)) {
        e->vdrob = nullptr;
        e->dumpout = nullptr;
    }
}

void zov_vdr_obex_vdrob_set(void *x, void *vdrob)
{
    if (t_zov_vdr_obex *e = obex_of(x)) {
        e->vdrob = static_cast<t_object *>(vdrob);
        // The engine object finds its box through "zovwrapper", a reference
        // its free leaves alone: the box frees the engine object, not the
        // other way round.
        if (vdrob)
            object_obex_storeflags(vdrob, gensym("zovwrapper"), static_cast<t_object *>(x), CONTAINER_FLAG_REF);
    }
}

void *zov_vdr_obex_vdrob_get(void *x)
{
    t_zov_vdr_obex *e = obex_of(x);
    return e ? e->vdrob : nullptr;
}

void zov_vdr_obex_dumpout_set(void *x, void *outlet)
{
    if (t_zov_vdr_obex *e = obex_of(x))
        e->dumpout = outlet;
}

void *zov_vdr_obex_dumpout_get(void *x)
{
    t_zov_vdr_obex *e = obex_of(x);
    return e ? e->dumpout : nullptr;
}

void *zov_vdr_obex_proxy_new(void *x, long inletnumber) { return x ? proxy_new(x, inletnumber, nullptr) : nullptr; }

long zov_vdr_obex_inletnumber_get(void *x) { return x ? long(proxy_getinlet(x)) : 0; }

long zov_vdr_attr_args_offset(short ac, t_atom *av) { return attr_args_offset(ac, av); }

void zov_vdr_attr_args(void *x, short ac, t_atom *av)
{
    if (x)
        attr_args_process(x, ac, av);
}

t_zov_err zov_vdr_class_mop_wrap(void *boxclass, void *vdrclass, long flags)
{
    return zov_vdr_class_wrap_standard(boxclass, vdrclass, flags);
}

t_zov_err zov_vdr_class_wrap_ob3d_inletinfo(void *boxclass) { return boxclass ? t_zov_err(ERR_NONE) : t_zov_err(ERR_BAD_POINTER); }

t_zov_err zov_vdr_class_ob3d_wrap(void *boxclass) { return boxclass ? t_zov_err(ERR_NONE) : t_zov_err(ERR_BAD_POINTER); }

t_zov_err zov_vdr_ob3d_attach(void *x, void *vdrob, void *)
{
    if (!x || !vdrob)
        return ERR_BAD_POINTER;
    vdr_object_attach(object_attr_getsym(vdrob, gensym("name")), x);
    return ERR_NONE;
}

void zov_vdr_obex_gimmeback_dumpout(void *x, t_symbol *s, long ac, t_atom *av)
{
    void *ob = zov_vdr_obex_vdrob_get(x);
    if (!ob || !s || !vdr_object_getmethod(ob, s))
        return;
    t_atom reply[VDR_GIMMEBACK_MAX];
    long n = VDR_GIMMEBACK_MAX;
    vdr_object_method(ob, s, s, reinterpret_cast<void *>(std::intptr_t(ac)), av, &n, reply);
    if (void *out = zov_vdr_obex_dumpout_get(x))
        outlet_anything(out, s, short(n < 0 ? 0 : n > VDR_GIMMEBACK_MAX ? VDR_GIMMEBACK_MAX : n), reply);
}
