// The array box and its wrapper class: a named atom array that boxes of
// one name share, edited by messages and sent on by name.
#include "objects/data/array_box.h"
#include "objects/data/value_kind.h"
#include "objects/data/wrappers.h"
#include "zov/dataobj.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/json.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"

#include "core/object/messages/outlet_atoms.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace dataobj;

namespace {

// Keeps a named, shared atom array and edits it for two classes built on this one struct: a box
// with outlets and a proxy inlet, and a wrapper without them whose methods hand results back in a
// return atom. Positional edits change the array under its write lock and notify once the lock is
// released. Downstream the box sends the array's name, not its contents, unless asked for atoms.
// The get, insert, replace and delete operands go through one path resolver and so share its
// rules. arrayobj_initclass has to run before objects are made, since it sets the class pointers
// that creation and the class test rely on.
struct t_arrayobj {
    t_object ob;
    t_atomarray *value;
    t_symbol *name;
    void *atoms_outlet;
    void *array_outlet;
    void *proxy;
    t_atom_long length; // arraywrap's alias of "size"
};

t_class *s_array_class;
t_class *s_arraywrap_class;

// Both classes share the struct and the constructor, so the class pointer is what tells them
// apart.
bool is_wrap(t_arrayobj *x)
{
    return object_class(x) == s_arraywrap_class;
}

// The notification names "size" even when only the contents differ, as after a replace.
void changed(t_arrayobj *x)
{
    touch_and_notify(&x->ob, "size", nullptr);
}

// array_new makes this outlet for the box only, so for the wrapper the call does nothing.
void send_array(t_arrayobj *x)
{
    if (x->array_outlet && x->value)
        outlet_array(x->array_outlet, x->name);
}

// Setter of the name attribute, also called by array_new without arguments. A missing or
// non-symbol argument gets a unique name, which gives the object an array of its own.
t_zov_err array_setname(t_arrayobj *x, void *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && av && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr;
    if (!name || name == gensym(""))
        name = symbol_unique();
    // Setting the same name again must not take a second reference, because only one is released
    // later.
    if (name == x->name && x->value)
        return ERR_NONE;
    // The reference obtained here is the one that the next rename or array_free gives back.
    t_atomarray *value = arrayobj_findregistered_retain(name);
    if (!value) {
        t_symbol *n = name;
        // Bit 1 of the flags is set on a new array; array_delete and insert_or_replace read that
        // bit as the array owning its objects.
        value = reinterpret_cast<t_atomarray *>(
            arrayobj_register(reinterpret_cast<t_object *>(atomarray_newflags(0, nullptr, 3)), &n));
    }
    // The fields move to the new array before the old one is released, so x->value never points at
    // an array this object has given up.
    t_atomarray *old = x->value;
    x->value = value;
    x->name = name;
    if (old)
        arrayobj_release(old);
    changed(x);
    return ERR_NONE;
}

t_zov_err array_getsize(t_arrayobj *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    t_atom_long n = 0;
    if (x->value) {
        // The count is read under the lock so that it cannot be taken in the middle of another
        // thread's edit.
        atomarray_rdlock(x->value);
        n = x->value->ac;
        atomarray_rdunlock(x->value);
    }
    atom_setlong(*av, n);
    *ac = 1;
    return ERR_NONE;
}

// The atom procedure: the contents become clones of the atoms.
t_zov_err array_atomproc(t_arrayobj *x, long ac, t_atom *av, long)
{
    if (!x->value)
        return ERR_FAILED;
    if (ac > 0 && av)
        atomarray_setatoms_clone(x->value, ac, av);
    else
        atomarray_dispose(x->value);
    changed(x);
    // Only the left inlet, number 0, passes the array on; atoms arriving at the right inlet are
    // stored silently.
    if (!is_wrap(x) && proxy_getinlet(&x->ob) == 0)
        send_array(x);
    return ERR_NONE;
}

// The steps of an index operand; false when it holds none.
bool index_steps(const t_atom *a, std::vector<long> &steps, bool &path)
{
    path = false;
    if (a->a_type == ATOM_LONG || a->a_type == ATOM_FLOAT) {
        steps.push_back(static_cast<long>(atom_getlong(a)));
        return true;
    }
    if (a->a_type != ATOM_SYMBOL)
        return false;
    path = true;
    // Each round reads one number, then jumps to the next bracket: "2[0][1]" gives 2, 0, 1. Text
    // that does not parse ends the loop and keeps the steps already read, so "3[x]" gives just 3.
    for (const char *p = a->a_w.w_sym->s_name; p && *p;) {
        long n = 0;
        if (std::sscanf(p, *p == '[' ? "[%ld]" : "%ld", &n) != 1)
            break;
        steps.push_back(n);
        p = std::strchr(p + 1, '[');
    }
    return !steps.empty();
}

long from_end(long n, t_atom_long count)
{
    // With 5 elements -1 becomes 4, while -7 becomes -2 and stays negative, which the callers
    // reject.
    return n < 0 ? n + static_cast<long>(count) : n;
}

// The array holding the operand's element and the element's index, with the
// value locked by the caller. A single number counts from the end once; a
// path's last step is taken as written.
t_atomarray *locate(t_atomarray *top, const t_atom *operand, long *index)
{
    std::vector<long> steps;
    bool path = false;
    if (!index_steps(operand, steps, path))
        return nullptr;
    t_atomarray *cur = top;
    // All steps but the last must land on a nested array. For "2[0]" element 2 has to be an array,
    // which is returned together with index 0.
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        long n = from_end(steps[i], cur->ac);
        if (n < 0 || n >= cur->ac)
            return nullptr;
        t_object *o = object_of(cur->av + n);
        if (kind_of(o) != kind::array)
            return nullptr;
        cur = reinterpret_cast<t_atomarray *>(o);
    }
    *index = path ? steps.back() : from_end(steps.back(), cur->ac);
    // The index is not checked against the length here, since insert accepts one past the end.
    // Callers must test the range themselves.
    return cur;
}

void array_bang(t_arrayobj *x)
{
    send_array(x);
}

void array_get(t_arrayobj *x, t_symbol *s, long ac, t_atom *av)
{
    if (ac < 1 || !x->value)
        return;
    // The reply starts with the operand, so a hit sends operand and value and a miss sends the
    // operand alone.
    t_atom reply[2] = {av[0], {}};
    t_object *held = nullptr;
    bool found = false;
    atomarray_rdlock(x->value);
    long n = 0;
    if (t_atomarray *a = locate(x->value, av, &n); a && n >= 0 && n < a->ac) {
        held = prepare_element(a->av + n, reply + 1, false);
        found = true;
    }
    // The lock is released before the output, so that objects downstream can edit this array in
    // response.
    atomarray_rdunlock(x->value);
    void *out = nullptr;
    object_obex_lookup(x, _sym_dumpout, reinterpret_cast<t_object **>(&out));
    if (out)
        outlet_anything(out, s, found ? 2 : 1, reply);
    // The element's object is held until the output has returned, because receivers may still be
    // using it.
    if (held)
        object_release(held);
}

void array_delete(t_arrayobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !x->value)
        return;
    t_object *gone = nullptr;
    atomarray_wrlock(x->value);
    long n = 0;
    t_atomarray *a = locate(x->value, av, &n);
    if (a && n >= 0 && n < a->ac) {
        // The object must be read before the atom is removed; afterwards the slot may hold the
        // next element.
        gone = object_of(a->av + n);
        atomarray_deleteindex_nolock(a, n, 0);
    }
    atomarray_wrunlock(x->value);
    // Freed only when owned: a joined array may not own its objects.
    if (gone && (a->flags & 1))
        object_free(gone);
    changed(x);
}

// Converted copies the call did not keep.
void free_unused(t_atom *av, long from, long to, const t_atom *orig, long origc)
{
    // Frees the objects in the given range of av, except those whose pointers also occur among the
    // caller's original atoms, which remain the caller's.
    for (long i = from; i < to; ++i) {
        t_object *o = object_of(av + i);
        bool given = false;
        for (long j = 0; j < origc && o; ++j)
            given = given || object_of(orig + j) == o;
        if (o && !given)
            object_free(o);
    }
}

void insert_or_replace(t_arrayobj *x, long ac, t_atom *av, bool replace)
{
    if (ac < 2 || !x->value)
        return;
    std::vector<t_atom> conv(static_cast<size_t>(ac));
    long n = convertatoms_impl(ac, av, conv.data(), true);
    bool kept = false;
    t_object *gone = nullptr;
    atomarray_wrlock(x->value);
    long i = 0;
    // An index and a value must both survive the conversion. Otherwise a stays null and nothing is
    // edited, but the clean-up below still runs.
    t_atomarray *a = n >= 2 ? locate(x->value, conv.data(), &i) : nullptr;
    if (a && i >= 0) {
        if (!replace) {
            // An index at or past the end appends: in an array of 3, index 10 puts the value at
            // position 3. A plain -1 resolves to 2 and inserts before the last element.
            if (i >= a->ac)
                atomarray_appendatoms_nolock(a, 1, conv.data() + 1);
            else
                atomarray_insertatom_atindex_nolock(a, i, conv.data() + 1);
            kept = true;
        } else if (i < a->ac) {
            // The old object is remembered only when the array owns it, and it is freed after the
            // lock is released.
            gone = (a->flags & 1) ? object_of(a->av + i) : nullptr;
            atomarray_setindex_nolock(a, i, conv.data() + 1);
            kept = true;
        }
    }
    atomarray_wrunlock(x->value);
    if (gone)
        object_free(gone);
    // A stored value at position 1 now belongs to the array, so the sweep starts at 2; if nothing
    // was stored it starts at 1. Only one value is used, so further arguments are dropped here.
    free_unused(conv.data(), kept ? 2 : 1, n, av, ac);
    // The index atom is never stored, so an object made for it is freed in either case.
    free_unused(conv.data(), 0, 1, av, ac);
    changed(x);
}

void array_insert(t_arrayobj *x, t_symbol *, long ac, t_atom *av)
{
    insert_or_replace(x, ac, av, false);
}

void array_replace(t_arrayobj *x, t_symbol *, long ac, t_atom *av)
{
    insert_or_replace(x, ac, av, true);
}

void add_atoms(t_arrayobj *x, long ac, t_atom *av, bool front)
{
    if (!x->value)
        return;
    std::vector<t_atom> conv(static_cast<size_t>(ac > 0 ? ac : 1));
    // Every converted atom goes into the array, which is why free_unused is not needed here as it
    // is for insert and replace.
    long n = ac > 0 ? convertatoms_impl(ac, av, conv.data(), true) : 0;
    if (n > 0) {
        if (front)
            atomarray_prependatoms(x->value, n, conv.data());
        else
            atomarray_appendatoms(x->value, n, conv.data());
    }
    changed(x);
}

void array_prepend(t_arrayobj *x, t_symbol *, long ac, t_atom *av)
{
    add_atoms(x, ac, av, true);
}

void array_append(t_arrayobj *x, t_symbol *, long ac, t_atom *av)
{
    add_atoms(x, ac, av, false);
}

void array_clear(t_arrayobj *x)
{
    if (!x->value)
        return;
    atomarray_dispose(x->value);
    changed(x);
}

// Shrinking and reserving affect storage rather than elements, so neither one notifies.
void array_shrink(t_arrayobj *x)
{
    if (x->value)
        atomarray_shrink(x->value);
}

void array_reserve(t_arrayobj *x, t_atom_long n)
{
    if (x->value && n > 0) {
        // The capacity is compared under the write lock, so no other writer can change it between
        // the test and the reallocation. A request at or below the current capacity does nothing.
        atomarray_wrlock(x->value);
        if (n > x->value->size)
            atomarray_realloc_nolock(x->value, n, 0, 1);
        atomarray_wrunlock(x->value);
    }
}

void array_atoms(t_arrayobj *x)
{
    if (!x->value || !x->atoms_outlet)
        return;
    // Works on a cloned list, so the output runs without holding the array's lock.
    long n = 0;
    t_atom *av = nullptr;
    if (arrayobj_cloneatoms_reducing(x->value, &n, &av) != ERR_NONE || n == 0) {
        sysmem_freeptr(av);
        return;
    }
    // The outlet calls take the count as a short, so longer arrays are cut at 32767 atoms.
    const auto count = static_cast<short>(n > 32767 ? 32767 : n);
    // A leading symbol becomes the message name: foo 1 2 goes out as the message foo with two
    // arguments. A single number leaves as an int or float rather than as a list.
    if (av[0].a_type == ATOM_SYMBOL)
        outlet_anything(x->atoms_outlet, av[0].a_w.w_sym, count - 1, av + 1);
    else if (n > 1)
        outlet_list(x->atoms_outlet, nullptr, count, av);
    else if (av[0].a_type == ATOM_LONG)
        outlet_int(x->atoms_outlet, av[0].a_w.w_long);
    else if (av[0].a_type == ATOM_FLOAT)
        outlet_float(x->atoms_outlet, av[0].a_w.w_float);
    sysmem_freeptr(av);
}

t_zov_err array_getvalueof(t_arrayobj *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    // The atom points at the live shared array, not at a clone made here.
    atom_setobj(*av, x->value);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err array_setvalueof(t_arrayobj *x, long ac, t_atom *av)
{
    if (!x->value)
        return ERR_FAILED;
    t_object *first = ac > 0 && av ? object_of(av) : nullptr;
    if (kind_of(first) == kind::array) {
        // The contents are copied into the existing array instead of swapping the pointer, so
        // other objects with the same name see the new value.
        atomarray_clone_to_existing(reinterpret_cast<t_atomarray *>(first), x->value);
        changed(x);
        send_array(x);
        return ERR_NONE;
    }
    long size = 0;
    char *text = nullptr;
    if (ac > 0 && av)
        atom_gettext(ac, av, &size, &text, 386);
    t_atom one;
    atom_setsym(&one, gensym(text ? text : ""));
    sysmem_freeptr(text);
    // The text is tried as JSON first. A failure also covers plain message text that the parser
    // has already stored; the original atoms are then set in its place.
    if (arrayobj_parse_impl(&x->ob, &one, 0) != ERR_NONE)
        arrayobj_setatoms(&x->ob, nullptr, ac, av, ARRAYOBJ_KIND_LIST);
    return ERR_NONE;
}

void array_assist(t_arrayobj *, void *, long io, long index, char *s)
{
    static const char *const inlets[] = {"messages in", "set array value, messages in"};
    static const char *const outlets[] = {"arrayobj out", "atoms out", "dumpout"};
    if (!s)
        return;
    if (io == 1 && index >= 0 && index < 2)
        std::snprintf(s, 512, "%s", inlets[index]);
    else if (io == 2 && index >= 0 && index < 3)
        std::snprintf(s, 512, "%s", outlets[index]);
}

void array_free(t_arrayobj *x)
{
    if (x->proxy)
        object_free(x->proxy);
    // The array may be shared with other objects of the same name, so this one gives up its
    // reference and does not free the array itself.
    if (x->value)
        arrayobj_release(x->value);
    x->value = nullptr;
}

void *array_new(t_symbol *s, long ac, t_atom *av)
{
    t_class *c = s == gensym("arraywrap") ? s_arraywrap_class : s_array_class;
    auto *x = static_cast<t_arrayobj *>(object_alloc(c));
    if (!x)
        return nullptr;
    // The number of plain arguments is taken first; attributes are then applied before those
    // arguments are stored, so that a name given at creation selects the array they go into.
    const long plain = attr_args_offset(ac, av);
    arrayobj_atomcache_add(&x->ob, "atomcache_setatoms");
    attr_args_process(x, ac, av);
    // The name setter fills in value, so a null here means that no name was given; the object then
    // gets a unique one.
    if (!x->value)
        array_setname(x, nullptr, 0, nullptr);
    if (plain > 0)
        arrayobj_setatoms(&x->ob, nullptr, plain, av, ARRAYOBJ_KIND_LIST);
    if (c == s_array_class) {
        // Outlets are created from right to left, so dumpout, made first, is the rightmost one,
        // index 2 in array_assist.
        void *dump = outlet_new(x, nullptr);
        // array_get looks the dump outlet up under this same key, as the struct has no field for
        // it.
        object_obex_storeflags(x, _sym_dumpout, static_cast<t_object *>(dump), CONTAINER_FLAG_REF);
        x->atoms_outlet = outlet_new(x, nullptr);
        x->array_outlet = outlet_new(x, "array");
        x->proxy = proxy_new(x, 1, nullptr);
    }
    return x;
}

// ---- arraywrap ----

void set_result_none(t_atom *rv)
{
    // The return atom may be null, so it is tested before it is written.
    if (rv) {
        rv->a_type = ATOM_NONE;
        rv->a_w.w_long = 0;
    }
}

t_zov_err wrap_get(t_arrayobj *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (!x->value) {
        set_result_none(rv);
        return ERR_FAILED;
    }
    atom_setobj(rv, x->value);
    return ERR_NONE;
}

t_zov_err wrap_set(t_arrayobj *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    if (!x->value)
        return ERR_FAILED;
    arrayobj_setatoms(&x->ob, nullptr, ac, av, ARRAYOBJ_KIND_LIST);
    return ERR_NONE;
}

t_zov_err wrap_at(t_arrayobj *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // The result is cleared first so that each failure path below leaves a defined atom.
    set_result_none(rv);
    if (!x->value || ac < 1)
        return ERR_FAILED;
    // Unlike the box's get, this takes a plain index only: negative numbers fail instead of
    // counting from the end, and paths are not followed.
    const t_atom_long n = atom_getlong(av);
    t_zov_err err = ERR_FAILED;
    atomarray_rdlock(x->value);
    if (n >= 0 && n < x->value->ac) {
        *rv = x->value->av[n];
        err = ERR_NONE;
    }
    atomarray_rdunlock(x->value);
    return err;
}

// Adapts a box message handler, which returns nothing, to the wrapper's signature. The result is
// therefore ERR_NONE even when the index was out of range and nothing changed.
template <void (*F)(t_arrayobj *, t_symbol *, long, t_atom *)>
t_zov_err wrap_edit(t_arrayobj *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    F(x, s, ac, av);
    return ERR_NONE;
}

t_zov_err wrap_clear(t_arrayobj *x, t_symbol *, long, t_atom *, t_atom *)
{
    array_clear(x);
    return ERR_NONE;
}

t_zov_err wrap_stringify(t_arrayobj *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    set_result_none(rv);
    t_string *s = x->value ? arrayobj_atomarray_stringify(x->value) : nullptr;
    if (!s)
        return ERR_FAILED;
    atom_setobj(rv, s);
    return ERR_NONE;
}

t_zov_err wrap_parse(t_arrayobj *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    t_atom none;
    atom_setlong(&none, 0);
    return arrayobj_parse_impl(&x->ob, ac > 0 ? av : &none, 1);
}

t_atomarray *wrap_getatomarray(t_arrayobj *x)
{
    return x->value;
}

t_zov_err wrap_getlength(t_arrayobj *x, void *a, long *ac, t_atom **av)
{
    return array_getsize(x, a, ac, av);
}

void add_value_methods(t_class *c)
{
    class_addmethod(c, as_method(array_atomproc), "atomproc", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(array_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(array_setvalueof), "setvalueof", ATOM_PRIVATE, 0);
    // Only the setter is custom: changing the name has to swap the array as well, while reading
    // can take the field directly.
    class_addattr(c, attr_offset_new("name", _sym_symbol, 0, nullptr, as_method(array_setname),
                                     offsetof(t_arrayobj, name)));
    class_addattr(c, attribute_new("size", _sym_long, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   as_method(array_getsize), nullptr));
}

void array_class_init()
{
    t_class *c = class_new("array", as_method(array_new), as_method(array_free), sizeof(t_arrayobj), nullptr,
                           ATOM_VARARGS, 0);
    arrayobj_setupclass(c, 0, 0, 0);
    add_value_methods(c);
    class_addmethod(c, as_method(array_bang), "bang", 0);
    class_addmethod(c, as_method(array_atoms), "atoms", 0);
    class_addmethod(c, as_method(array_clear), "clear", 0);
    class_addmethod(c, as_method(array_shrink), "shrink", 0);
    class_addmethod(c, as_method(array_reserve), "reserve", ATOM_LONG, 0);
    class_addmethod(c, as_method(array_prepend), "prepend", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(array_append), "append", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(array_insert), "insert", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(array_replace), "replace", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(array_delete), "delete", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(array_get), "get", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(array_assist), "assist", ATOM_PRIVATE, 0);
    class_attr_addattr_parse(c, _sym_name, "label", _sym_symbol, 0, "\"Array Name\"");
    class_register(_sym_box, c);
    s_array_class = c;
}

void arraywrap_class_init()
{
    t_class *c = class_new("arraywrap", as_method(array_new), as_method(array_free), sizeof(t_arrayobj), nullptr,
                           ATOM_VARARGS, 0);
    arrayobj_setupclass(c, 0, 0, 0xff);
    c->c_flags |= 2;
    add_value_methods(c);
    class_addattr(c, attribute_new("length", _sym_long, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   as_method(wrap_getlength), nullptr));
    // Declares length as an alias of size; both getters end in array_getsize and so cannot
    // disagree.
    class_attr_addattr_parse(c, gensym("length"), "alias", _sym_symbol, 0, "size");
    class_addmethod(c, as_method(method_true), "atomex_constructor", ATOM_PRIVATE, 0);
    // The last column decides how the loop registers an entry: true adds it with the "atomex" mark
    // set to 1, false as a plain method.
    const struct {
        const char *name;
        method m;
        bool atomex;
    } methods[] = {
        {"get", as_method(wrap_get), true},
        {"set", as_method(wrap_set), true},
        {"at", as_method(wrap_at), true},
        {"prepend", as_method(wrap_edit<array_prepend>), true},
        {"append", as_method(wrap_edit<array_append>), true},
        {"insert", as_method(wrap_edit<array_insert>), true},
        {"replace", as_method(wrap_edit<array_replace>), true},
        {"parse", as_method(wrap_parse), true},
        {"delete", as_method(wrap_edit<array_delete>), false},
        {"clear", as_method(wrap_clear), false},
        {"stringify", as_method(wrap_stringify), false},
    };
    for (const auto &m : methods) {
        if (m.atomex)
            addmethod_marked(c, m.m, m.name, ATOM_VARARGS_RESULT, "atomex", 1);
        else
            class_addmethod(c, m.m, m.name, ATOM_VARARGS_RESULT, 0);
    }
    class_addmethod(c, as_method(wrap_getatomarray), "getatomarray", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_arraywrap_class = c;
}

}

namespace dataobj {

// Gives null for a null object, for an object of another class, and before the wrapper class is
// registered. The pointer returned is the wrapper's own array, with no reference added here.
t_object *arraywrap_value(t_object *o)
{
    return o && s_arraywrap_class && object_class(o) == s_arraywrap_class
               ? reinterpret_cast<t_object *>(reinterpret_cast<t_arrayobj *>(o)->value)
               : nullptr;
}

}

extern "C" {

t_string *arrayobj_atomarray_stringify(t_atomarray *a)
{
    t_jsonwriter *w = a ? jsonwriter_new() : nullptr;
    if (!w)
        return string_new("[ ]");
    t_string *s = nullptr;
    t_handle h = nullptr;
    // Each step must succeed and the handle must hold text; otherwise s stays null and the
    // fallback string is returned after the writer is freed.
    if (jsonwriter_writeatomarray(w, a) == ERR_NONE && jsonwriter_getoutput(w, &h) == ERR_NONE && h && *h)
        s = string_new(*h);
    object_free(w);
    return s ? s : string_new("[ ]");
}

t_zov_err arrayobj_parse_impl(t_object *ob, t_atom *a, long notify)
{
    auto *x = reinterpret_cast<t_arrayobj *>(ob);
    if (!x || !x->value)
        return ERR_FAILED;
    const char *text = text_of(a);
    if (!text)
        text = "[]";
    t_atom result;
    result.a_type = ATOM_NONE;
    t_jsonreader *r = jsonreader_new();
    t_zov_err err = r ? jsonreader_parse(r, text, &result) : t_zov_err{ERR_FAILED};
    if (r)
        object_free(r);
    t_zov_err outcome = ERR_NONE;
    t_object *got = object_of(&result);
    // A parse that succeeds without producing a value is treated like one that failed, so it is
    // read as message text too.
    if (err != ERR_NONE || result.a_type == ATOM_NONE) {
        // Not JSON: the text read as message text, one token at a time.
        std::vector<t_atom> atoms;
        std::vector<char> token(32768);
        char *p = const_cast<char *>(text);
        t_ptr_int at = 0;
        const auto end = static_cast<t_ptr_int>(std::strlen(text));
        t_atom one;
        while (readatom_flags(token.data(), &p, &at, end, &one, 11))
            atoms.push_back(one);
        // Emptying the array first means that text without any tokens leaves it empty rather than
        // unchanged.
        atomarray_dispose(x->value);
        if (!atoms.empty())
            atomarray_setatoms_clone(x->value, static_cast<long>(atoms.size()), atoms.data());
        // The array received clones, so objects among the tokens read here are still this
        // function's to free.
        for (t_atom &t : atoms)
            if (t_object *o = object_of(&t))
                object_free(o);
        // Failure is reported although the tokens were stored, which lets array_setvalueof tell
        // JSON from plain text.
        outcome = ERR_FAILED;
    } else if (result.a_type == ATOM_LONG || result.a_type == ATOM_FLOAT || result.a_type == ATOM_SYMBOL) {
        // A bare JSON value becomes a one-element array: the text 5 gives an array holding 5.
        atomarray_setatoms(x->value, 1, &result);
    } else if (kind_of(got) == kind::array) {
        // The elements are cloned into the shared array, so the parsed one is no longer needed and
        // is freed.
        atomarray_clone_to_existing(reinterpret_cast<t_atomarray *>(got), x->value);
        object_free(got);
    } else if (kind_of(got) == kind::string || kind_of(got) == kind::dictionary) {
        atomarray_dispose(x->value);
        // The parsed object itself goes into the array as its only element, so unlike the array
        // case it must not be freed here.
        atomarray_setatoms(x->value, 1, &result);
    } else {
        // An object of any other kind is discarded before anything is written, so the old contents
        // remain.
        if (got)
            object_free(got);
        object_error(ob, "could not parse text to arrayobj");
        return ERR_FAILED;
    }
    // Reached after a stored JSON value as well as after the message text fallback, since both
    // change the contents.
    if (notify)
        changed(x);
    return outcome;
}

void arrayobj_initclass(void)
{
    // The flag makes repeated calls harmless; without it the classes would be registered twice and
    // the class pointers replaced.
    static bool done = false;
    if (done)
        return;
    done = true;
    array_class_init();
    arraywrap_class_init();
    array_internals_init();
}


}
