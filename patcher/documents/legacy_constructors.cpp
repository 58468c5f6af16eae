// The old-format records the new-object receiver answers: a new patcher
// window, a picture, the comment of the next inlet or outlet, a table, and
// the legacy preset container with its records.
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/opened.h"

#include "zov/loader.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

t_class *s_vpreset_class = nullptr;
t_class *s_preobj_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void vpreset_classes()
{
    if (!s_preobj_class) {
        t_class *c = class_new("preobj", fn_cast<method>(preobj_new), fn_cast<method>(preobj_free), sizeof(t_preobj),
                               nullptr, 0);
        class_addmethod(c, fn_cast<method>(preobj_append), "append", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
        s_preobj_class = c;
    }
    if (!s_vpreset_class) {
        t_class *c = class_new("vpreset", fn_cast<method>(vpreset_new), fn_cast<method>(vpreset_free),
                               sizeof(t_vpreset), nullptr, ATOM_DEFAULT_LONG, 0);
        class_addmethod(c, fn_cast<method>(vpreset_append), "append", ATOM_VARARGS, 0);
        class_register(_sym_nobox, c);
        s_vpreset_class = c;
    }
}

} // namespace

extern "C" {

void *vpatcher_new(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom)
{
    // Pasting old text: its patcher record adds to the patcher pasted into.
    t_symbol *po = sym("#PO");
    if (void *target = po->s_thing) {
        po->s_thing = nullptr;
        return target;
    }
    t_atom av[6];
    atom_setfloat(av, static_cast<float>(left));
    atom_setfloat(av + 1, static_cast<float>(top));
    atom_setfloat(av + 2, static_cast<float>(right - left));
    atom_setfloat(av + 3, static_cast<float>(bottom - top));
    atom_setlong(av + 4, 1);
    atom_setlong(av + 5, 0);
    return object_new_typed(_sym_nobox, sym("jpatcher"), 6, av);
}

void *picture_new(t_symbol *, long, t_atom *)
{
    return object_new_typed(_sym_nobox, sym("picture"), 0, nullptr);
}

void *comlet_new(t_symbol *, long argc, t_atom *argv)
{
    // The inlet or outlet box that reads the buffer frees it and clears the
    // binding, so a buffer is made whenever the binding is empty.
    t_symbol *binlet = sym("g_inout_binlet");
    auto *b = static_cast<t_binbuf *>(binlet->s_thing);
    if (!b) {
        b = binbuf_new();
        if (!b)
            return nullptr;
        binlet->s_thing = b;
    }
    binbuf_set(b, nullptr, static_cast<short>(argc), argv);
    // The buffer is the binding's: made nothing, so that no box takes it as
    // its object (a box whose text is "comlet", a "#P newobj" record after it).
    return nullptr;
}

void *vtable_new(t_symbol *, long argc, t_atom *argv)
{
    return newload(_sym_table, argc, argv);
}

void *vpreset_new(t_atom_long)
{
    vpreset_classes();
    auto *x = static_cast<t_vpreset *>(object_alloc(s_vpreset_class));
    if (!x)
        return nullptr;
    x->records = linklist_new();
    sym("#X")->s_thing = x;
    return x;
}

void vpreset_append(t_vpreset *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || !x->records || argc < 2 || !argv)
        return;
    const t_atom_long slot = atom_getlong(argv);
    if (slot < 1)
        return;
    // Every slot up to the one named is made: a document may not ask for any number.
    if (slot > kVpresetSlotLimit) {
        error("preset: slot %lld past the limit of %ld: left out", static_cast<long long>(slot), kVpresetSlotLimit);
        return;
    }
    while (linklist_getsize(x->records) < slot) {
        t_preobj *record = preobj_new();
        if (!record)
            return;
        linklist_append(x->records, record);
    }
    auto *record = static_cast<t_preobj *>(linklist_getindex(x->records, slot - 1));
    record->used = 1;
    record->number = static_cast<char>(atom_getlong(argv + 1));
    if (atomarray_getsize(record->atoms) < 2)
        atomarray_setatoms(record->atoms, argc - 2, argv + 2);
    else
        atomarray_appendatoms(record->atoms, argc - 2, argv + 2);
}

void vpreset_free(t_vpreset *x)
{
    t_symbol *px = sym("#X");
    if (px->s_thing == x)
        px->s_thing = nullptr;
    if (x->records)
        object_free(x->records);
}

t_preobj *preobj_new(void)
{
    vpreset_classes();
    auto *x = static_cast<t_preobj *>(object_alloc(s_preobj_class));
    if (!x)
        return nullptr;
    x->atoms = atomarray_new(0, nullptr);
    x->name = sym("");
    return x;
}

void preobj_append(t_preobj *x, t_object *obj, t_symbol *selector, long argc, t_atom *argv)
{
    if (!x || !x->atoms)
        return;
    if (argc < 0 || !argv)
        argc = 0;
    t_atom head[4];
    atom_setlong(head, argc + 4);
    atom_setobj(head + 1, obj);
    atom_setsym(head + 2, object_classname(obj));
    atom_setsym(head + 3, selector ? selector : sym(""));
    atomarray_appendatoms(x->atoms, 4, head);
    if (argc)
        atomarray_appendatoms(x->atoms, argc, argv);
}

void preobj_free(t_preobj *x)
{
    if (x->atoms)
        object_free(x->atoms);
}

void zov_patcher_register_legacy_constructors(t_class *c)
{
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(vpatcher_new), "vpatcher", ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(vpreset_new), "vpreset", ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(picture_new), "picture", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(comlet_new), "comlet", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(opened_new), "opened", ATOM_DEFAULT_SYMBOL, ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(vtable_new), "vtable", ATOM_VARARGS, 0);
}

}
