// Collecting and running the transforms of a box.
#include "ui/editing/transforms/box_transforms.h"

#include "core/object/messages/dispatch.h"
#include "zov/symbol.h"
#include "zov/atomarray.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

// Finds the methods that a box and its object offer as transforms, and runs one by name to get a
// dictionary for a new box. A method counts as a transform when its method object carries a
// "transformlabel". Collecting walks the class tables through a callback that appends to a shared
// collection, whose target must be set before each walk. The two result arrays run in parallel,
// name beside label.
struct taken {
    t_symbol *name;
    t_object *target;
};

struct collection {
    t_object *target = nullptr;
    std::vector<taken> list;
};

// Missing record, missing attribute and empty symbol all come back as null, so callers need one
// test.
t_symbol *method_attr(t_object *record, const char *name)
{
    t_symbol *s = record ? object_attr_getsym(record, gensym(name)) : nullptr;
    return s && s != gensym("") ? s : nullptr;
}

void offer_class(t_class *c, collection &ctx)
{
    // Through the extras: the table's method objects may be made on this read.
    if (auto *methods = c && c->c_methods ? static_cast<hashtab *>(class_extra_lookup(c, gensym("methods"))) : nullptr)
        hashtab_objfunall(methods, fn_cast<method>(jbox_add_transforms_cb), &ctx);
}

t_symbol *label_of(const taken &t)
{
    t_class *c = object_class(t.target);
    return c ? method_attr(class_getmethod_object(c, t.name), "transformlabel") : nullptr;
}

}

extern "C" {

void jbox_add_transforms_cb(t_object *methodrecord, void *context)
{
    auto &ctx = *static_cast<collection *>(context);
    if (!methodrecord || !method_attr(methodrecord, "transformlabel"))
        return;
    t_symbol *name = reinterpret_cast<t_method_object *>(methodrecord)->messlist_entry.m_sym;
    if (!name)
        return;
    if (t_symbol *enabler = method_attr(methodrecord, "transformenabler")) {
        // Starts as enabled, so a target that lacks the enabler method, or one that leaves the
        // value alone, keeps the transform. The method's name is passed along, which lets one
        // enabler decide for several transforms.
        long enable = 1;
        if (method m = zgetfn(ctx.target, enabler))
            fn_cast<void (*)(t_object *, t_symbol *, long *)>(m)(ctx.target, name, &enable);
        if (!enable)
            return;
    }
    ctx.list.push_back({name, ctx.target});
}

void jbox_copy_transform_cb(void *entry, void *context)
{
    auto *t = static_cast<const taken *>(entry);
    auto *out = static_cast<std::vector<t_symbol *> *>(context);
    // Pushes one entry per call, null included, to keep labels at the same index as their names.
    out->push_back(label_of(*t));
}

// With no object nothing is written, not even the count, so callers should set their variables
// beforehand. With no transforms the count becomes 0 and the arrays stay untouched. Arrays handed
// out are the caller's to free with sysmem_freeptr.
void jbox_get_transforms(t_object *box, long *count, t_symbol ***names, t_symbol ***labels)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (!o)
        return;
    collection ctx;
    bool hidden = false;
    // A box may hide its object's transforms; its own are still offered.
    if (method m = zgetfn(box, gensym("hideobjecttransforms")))
        hidden = fn_cast<long (*)(t_object *)>(m)(box) != 0;
    if (!hidden) {
        ctx.target = o;
        offer_class(object_class(o), ctx);
    }
    // Where the object is its own box, a second walk would list the same methods twice.
    if (o != box) {
        ctx.target = box;
        offer_class(object_class(box), ctx);
    }
    const long n = static_cast<long>(ctx.list.size());
    if (count)
        *count = n;
    if (!n)
        return;
    std::vector<t_symbol *> found;
    for (const taken &t : ctx.list)
        jbox_copy_transform_cb(const_cast<taken *>(&t), &found);
    auto *nv = static_cast<t_symbol **>(sysmem_newptr(n * static_cast<long>(sizeof(t_symbol *))));
    auto *lv = static_cast<t_symbol **>(sysmem_newptr(n * static_cast<long>(sizeof(t_symbol *))));
    for (long i = 0; i < n; ++i) {
        nv[i] = ctx.list[i].name;
        // A transform without a label found here shows under its method name.
        lv[i] = found[i] ? found[i] : ctx.list[i].name;
    }
    if (names)
        *names = nv;
    else
        sysmem_freeptr(nv);
    if (labels)
        *labels = lv;
    else
        sysmem_freeptr(lv);
}

void jbox_make_transform_dictionary(t_object *box, t_symbol *name, t_dictionary **d)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (!box || !name || !d)
        return;
    // The object is asked first and the box takes over when it has no such method, matching the
    // order of collection.
    t_object *target = o && zgetfn(o, name) ? o : box;
    method m = zgetfn(target, name);
    if (!m)
        return;
    t_dictionary *made = nullptr;
    fn_cast<void (*)(t_object *, t_symbol *, t_dictionary **)>(m)(target, name, &made);
    // A method that makes nothing leaves the caller's pointer as it was.
    if (!made)
        return;
    // Wraps the result as a patcher lists its boxes: a "boxes" array whose single entry holds the
    // new dictionary under "box".
    t_dictionary *wrap = dictionary_new();
    dictionary_appenddictionary(wrap, gensym("box"), &made->d_obj);
    t_atom a;
    atom_setobj(&a, wrap);
    t_dictionary *result = dictionary_new();
    t_atomarray *boxes = atomarray_newflags(1, &a, ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(result, gensym("boxes"), reinterpret_cast<t_object *>(boxes));
    *d = result;
}
}
