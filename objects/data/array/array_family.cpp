// The shared set-up and output helpers of the array processing objects, and
// the family's registration.
#include "objects/data/array/array_family.h"
#include "objects/data/array_box.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace dataobj::arrays {

namespace {

// Assistance texts of one class, placed so that the position in the list is the number of the
// inlet or outlet.
struct texts {
    std::vector<std::string> inlets;
    std::vector<std::string> outlets;
};

std::mutex s_texts_lock;

// The map is built on first use, so it does not depend on the order in which static objects are
// set up. Callers hold s_texts_lock while they use the reference.
std::unordered_map<t_class *, texts> &all_texts()
{
    static std::unordered_map<t_class *, texts> m;
    return m;
}

// An unknown class, or an index outside the list, leaves the caller's text as it was.
void family_assist(t_object *x, void *, long io, long index, char *s)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> hold(s_texts_lock);
    auto it = all_texts().find(object_class(x));
    if (it == all_texts().end() || index < 0)
        return;
    const auto &list = io == 1 ? it->second.inlets : it->second.outlets;
    if (index < static_cast<long>(list.size()))
        std::snprintf(s, 512, "%s", list[static_cast<size_t>(index)].c_str());
}

// The number is stored in the pointer itself and not behind it, so the value is cast and never
// dereferenced. A null result reads as 0.
long class_long(t_object *x, const char *key)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(class_extra_lookup(object_class(x), gensym(key))));
}

}

// The class comes back unregistered: the caller adds its own methods and attributes and then calls
// finish. Passing no texts at all leaves the assist method to the caller.
t_class *begin_class(const char *name, method newfn, method freefn, size_t size, long incount, long outcount,
                     method bang, std::initializer_list<const char *> inlets,
                     std::initializer_list<const char *> outlets)
{
    t_class *c = class_new(name, newfn, freefn, static_cast<long>(size), nullptr, ATOM_VARARGS, 0);
    arrayobj_setupclass(c, incount, outcount, 0);
    if (bang)
        class_addmethod(c, bang, "bang", 0);
    if (inlets.size() == 0 && outlets.size() == 0)
        return c; // the class has its own assistance
    class_addmethod(c, as_method(family_assist), "assist", ATOM_PRIVATE, 0);
    std::lock_guard<std::mutex> hold(s_texts_lock);
    texts &t = all_texts()[c];
    t.inlets.assign(inlets.begin(), inlets.end());
    t.outlets.assign(outlets.begin(), outlets.end());
    return c;
}

void finish(t_class *c, std::initializer_list<const char *> aliases)
{
    class_register(_sym_box, c);
    for (const char *a : aliases)
        class_alias(c, gensym(a));
}

// The label goes in as one ready symbol atom. Parsed from text, a label with spaces would split
// into several atoms.
void add_label(t_class *c, const char *name, const char *label)
{
    t_atom a;
    atom_setsym(&a, gensym(label));
    class_attr_addattr_atoms(c, gensym(name), "label", _sym_symbol, 0, 1, &a);
}

// The offset must be that of a char field, as the attribute reads and writes that size.
void add_onoff(t_class *c, const char *name, long offset, const char *label)
{
    class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, offset));
    class_attr_addattr_parse(c, gensym(name), "style", _sym_symbol, 0, "onoff");
    add_label(c, name, label);
}

void add_long(t_class *c, const char *name, long offset, const char *label)
{
    class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, offset));
    add_label(c, name, label);
}

// The attribute must already have been added, since it is looked up by name here. A null limit
// leaves that side open, and its 0.0 is only a filler: "-1" with a null max turns -7 into -1 but
// lets 500 through.
void add_limits(t_class *c, const char *name, const char *min, const char *max)
{
    t_symbol *attr = gensym(name);
    if (min)
        class_attr_addattr_parse(c, attr, "min", _sym_long, 0, min);
    if (max)
        class_attr_addattr_parse(c, attr, "zez", _sym_long, 0, max);
    attr_addfilter_clip(class_attr_get(c, attr), min != nullptr, max != nullptr, min ? std::atof(min) : 0.0,
                        max ? std::atof(max) : 0.0);
}

// This affects the given object alone; other objects of its class keep the attributes.
void hide_attributes(t_object *x, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        object_attr_setdisabled(x, gensym(n), 1);
        object_attr_setinvisible(x, gensym(n), 1);
    }
}

long incount_of(t_object *x)
{
    return class_long(x, "arrayobj_incount");
}

long outcount_of(t_object *x)
{
    return class_long(x, "arrayobj_outcount");
}

// The inlet and outlet counts come from the class, so they must have been stored there before the
// first object is made.
void setup_object(t_object *x)
{
    arrayobj_setupobject_direct(x, incount_of(x), outcount_of(x));
    arrayobj_atomcache_add(x, "atomcache");
}

// Takes the counts the class declares; objects with counts of their own use the other constructor.
value_lock::value_lock(t_object *x)
    : x_(x), incount_(incount_of(x)), outcount_(outcount_of(x)), wide_(false)
{
    arrayobj_lock_direct(x, table_, incount_, outcount_);
}

// Returns null for an object that has no entry under "lock", so callers test the result before
// locking.
std::mutex *object_mutex(t_object *x)
{
    t_object *m = nullptr;
    object_obex_lookup(x, gensym("lock"), &m);
    return reinterpret_cast<std::mutex *>(m);
}

// Inlets and outlets share one table: with 3 inlets and 2 outlets, slots 0 to 2 are the inputs and
// 3 to 4 the outputs. A slot without an array stays null and is passed over when locking and
// unlocking.
value_lock::value_lock(t_object *x, long incount, long outcount)
    : x_(x), incount_(incount), outcount_(outcount), wide_(true)
{
    // Counts of the object's own: the table form's order (the mutex, read
    // locks, write locks), undone by the same counts.
    wide_table_.assign(static_cast<size_t>(incount + outcount), nullptr);
    ins_ = wide_table_.data();
    outs_ = wide_table_.data() + incount;
    if (std::mutex *m = object_mutex(x))
        m->lock();
    for (long i = 0; i < incount; ++i)
        if ((ins_[i] = arrayobj_inlet_value(x, i)))
            atomarray_rdlock(ins_[i]);
    for (long i = 0; i < outcount; ++i)
        if ((outs_[i] = arrayobj_outlet_value(x, i)))
            atomarray_wrlock(outs_[i]);
}

// Stores a message's atoms as the value of inlet n; an empty message empties the value. A thread
// that already holds this object's mutex, for instance through a wide value_lock, must not call
// this, since a std::mutex cannot be locked twice by one thread.
void in_store(t_object *x, long n, long ac, t_atom *av)
{
    std::mutex *m = object_mutex(x);
    if (m)
        m->lock();
    if (t_atomarray *a = arrayobj_inlet_value(x, n)) {
        if (ac > 0 && av)
            atomarray_setatoms_clone(a, ac, av);
        else
            atomarray_dispose(a);
    }
    if (m)
        m->unlock();
}

void value_lock::release()
{
    // A second call does nothing, so code may release early, before it sends output, without
    // unlocking twice.
    if (!held_)
        return;
    held_ = false;
    if (!wide_) {
        arrayobj_unlock(x_, table_);
        return;
    }
    if (std::mutex *m = object_mutex(x_))
        m->unlock();
    // The arrays unlocked are the ones remembered in the table, not looked up again, so each
    // unlock meets the array that was locked.
    for (long i = 0; i < incount_; ++i)
        if (ins_[i])
            atomarray_rdunlock(ins_[i]);
    for (long i = 0; i < outcount_; ++i)
        if (outs_[i])
            atomarray_wrunlock(outs_[i]);
}

// For atoms about to be copied bit by bit: each copy of an object atom needs a reference of its
// own.
void retain_objects(long n, const t_atom *av)
{
    for (long i = 0; i < n; ++i)
        if (t_object *o = object_of(av + i))
            object_retain(o);
}

// First half of writing an output in place: fill up to n atoms at the returned address, then call
// out_commit. The output must be write-locked, and its old content is gone even when null is
// returned.
t_atom *out_begin(t_atomarray *out, long n)
{
    if (!out)
        return nullptr;
    atomarray_dispose_nolock(out);
    if (atomarray_realloc_nolock(out, n, 0, 0) != ERR_NONE)
        return nullptr;
    return out->av;
}

// A count beyond the allocated size is ignored, which keeps ac within the storage.
void out_commit(t_atomarray *out, long filled)
{
    if (out && filled >= 0 && filled <= out->size)
        out->ac = filled;
}

void out_set(t_atomarray *out, long n, const t_atom *av)
{
    if (!out)
        return;
    // The references are taken before the output is emptied, because emptying it could drop the
    // last one to an object that is also in av. The caller keeps its own references.
    retain_objects(n, av);
    // The atoms may lie in the output itself: keep them while it empties.
    if (n > 0 && av >= out->av && av < out->av + out->size) {
        atomarray_setatoms_nolock(out, n, const_cast<t_atom *>(av));
        return;
    }
    t_atom *dst = out_begin(out, n);
    if (!dst) {
        // Gives back the references taken above, as no copy was stored.
        for (long i = 0; i < n; ++i)
            if (t_object *o = object_of(av + i))
                object_free(o);
        return;
    }
    if (n > 0)
        std::memcpy(dst, av, static_cast<size_t>(n) * sizeof(t_atom));
    out_commit(out, n);
}

void out_append(t_atomarray *out, long n, const t_atom *av)
{
    if (!out || n <= 0)
        return;
    retain_objects(n, av);
    // The new atoms start at the old count: adding 2 to an array of 3 fills slots 3 and 4.
    const long at = static_cast<long>(out->ac);
    if (atomarray_realloc_nolock(out, at + n, 1, 1) != ERR_NONE)
        return;
    std::memcpy(out->av + at, av, static_cast<size_t>(n) * sizeof(t_atom));
}

// An atom that is not a number or a symbol, such as an object, sends only the message named by
// unknown.
void send_element(void *outlet, const t_atom *a, const char *unknown)
{
    switch (a->a_type) {
    case ATOM_LONG:
        outlet_int(outlet, a->a_w.w_long);
        break;
    case ATOM_FLOAT:
        outlet_float(outlet, a->a_w.w_float);
        break;
    case ATOM_SYMBOL:
        outlet_anything(outlet, a->a_w.w_sym, 0, nullptr);
        break;
    default:
        outlet_anything(outlet, gensym(unknown), 0, nullptr);
        break;
    }
}

t_symbol *created_as(t_symbol *s)
{
    return s ? s : gensym("");
}

// Types must match, so the integer 1 and the float 1.0 differ. Floats may be apart by a small
// tolerance, while other atoms are compared by their bits: two separate arrays with equal content
// are different objects and do not match.
bool same_prepared(const t_atom *a, const t_atom *b)
{
    if (a->a_type != b->a_type)
        return false;
    if (a->a_type == ATOM_FLOAT)
        return a->a_w.w_float == b->a_w.w_float || fuzzy_floatcmp(a->a_w.w_float, b->a_w.w_float, 1e-6);
    return std::memcmp(&a->a_w, &b->a_w, sizeof(a->a_w)) == 0;
}

namespace {

bool is_number(const t_atom *a)
{
    return a->a_type == ATOM_LONG || a->a_type == ATOM_FLOAT;
}

}

// Order test for sorting: text comes before numbers, so "b" precedes 3, and equal atoms give false
// both ways. Text is compared byte by byte, which puts "Z" before "a".
bool sort_before(const t_atom *a, const t_atom *b)
{
    if (is_number(a)) {
        if (!is_number(b))
            return false;
        // Two integers are compared as integers, because large neighbours such as 9007199254740992
        // and 9007199254740993 become equal as doubles.
        if (a->a_type == ATOM_LONG && b->a_type == ATOM_LONG)
            return a->a_w.w_long < b->a_w.w_long;
        return atom_getfloat(a) < atom_getfloat(b);
    }
    const char *ta = text_of(a);
    if (!ta)
        return false;
    if (is_number(b))
        return true;
    const char *tb = text_of(b);
    if (!tb)
        return false;
    return std::strcmp(ta, tb) < 0;
}

}

// Repeated or simultaneous calls register the classes once; a second caller waits until the first
// has finished.
extern "C" void array_internals_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The symbols are created ahead of the classes. Their addresses need not be kept, since
        // gensym gives the same symbol for the same text later.
        for (const char *s : {"emptystring", "emptyarray", "emptydict", "<empty>"})
            gensym(s);
        dataobj::arrays::basic_init();
        dataobj::arrays::select_init();
        dataobj::arrays::sort_init();
        dataobj::arrays::iterate_init();
        dataobj::arrays::accumulate_init();
        dataobj::arrays::routepass_init();
        dataobj::arrays::group_init();
        dataobj::arrays::buffer_init();
        dataobj::arrays::generate_init();
        dataobj::arrays::stats_init();
    });
}
