// The array selection and set objects: subarray/sub/slice, remove, insert,
// indexmap, union/unique/sect, wrap and flatten.
#include "objects/data/array/array_family.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdio>
#include <unordered_set>
#include <cstring>
#include <mutex>
#include <vector>

namespace dataobj::arrays {

namespace {

// Builds the array objects that pick, drop, add or restructure elements of a stored array. Each
// bang method follows one path: take a value_lock, read the stored input arrays, write the output
// array, let the lock go at the end of the inner block, then send outlet 0 or, for the routing
// object, the chosen outlet. Sending after the lock has ended means downstream code runs without
// it held. Atoms copied by hand through out_begin need retain_objects before out_commit, because a
// plain atom copy takes no reference. Settings such as positions and indices live in each object's
// struct and are applied at the next bang.
void plain_free(t_object *) {}

long min_l(long a, long b)
{
    return a < b ? a : b;
}

// ---- subarray, sub, slice ----

struct t_subarray {
    t_object ob;
    t_atom_long start;
    // Inclusive last index for array.subarray, exclusive bound for array.slice; it has meaning
    // just when end_given is set.
    t_atom_long end;
    // Tells an absent end (run to the last element) from an explicit end of 0, which the number
    // alone could not.
    char end_given;
    char slice;
};

t_class *s_subarray, *s_slice;

// Replaces both extents together: a single number also clears a previous end, so "2" after "1 3"
// means from index 2 to the last element. With no atoms the old extents stay.
void subarray_extents(t_subarray *x, long ac, const t_atom *av)
{
    if (ac < 1)
        return;
    x->start = atom_getlong(av);
    x->end_given = ac >= 2;
    x->end = ac >= 2 ? atom_getlong(av + 1) : 0;
}

// Constructor for both classes. The name the object was created under picks the class and the
// slice flag; other names, such as the array.sub alias, give a subarray.
void *subarray_new(t_symbol *s, long ac, t_atom *av)
{
    const bool slice = s == gensym("array.slice");
    auto *x = static_cast<t_subarray *>(object_alloc(slice ? s_slice : s_subarray));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->slice = slice;
    // The count stops before the first attribute argument, so attribute text is not read as an
    // extent.
    subarray_extents(x, attr_args_offset(ac, av), av);
    return x;
}

// Inlet 0 takes the array through the default handling, while the other inlet changes the extents
// without producing output. Kinds other than int, float and list are ignored there and still
// report success.
t_zov_err subarray_atomproc(t_subarray *x, long ac, t_atom *av, long kind)
{
    if (proxy_getinlet(&x->ob) == 0)
        return arrayobj_atomproc_default(&x->ob, ac, av, kind);
    if (kind == ARRAYOBJ_KIND_INT || kind == ARRAYOBJ_KIND_FLOAT || kind == ARRAYOBJ_KIND_LIST)
        subarray_extents(x, ac, av);
    return ERR_NONE;
}

void subarray_bang(t_subarray *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *out = l.out(0);
        const long n = in ? static_cast<long>(in->ac) : 0;
        // With an empty input no index can be valid, so the whole calculation is skipped; the
        // clamps below rely on n being at least 1.
        if (n > 0 && out) {
            long s = static_cast<long>(x->start);
            if (s > n - 1)
                s = n - 1;
            // Negative starts count from the end and stop at 0. With n = 5, -2 becomes 3 and -9
            // becomes 0, while a start of 8 was already cut to 4 above.
            if (s < 0)
                s = s + n < 0 ? 0 : s + n;
            long e = n - 1;
            if (x->end_given && !x->slice) {
                // The end is inclusive here: with n = 5, an end of -1 becomes 4, the last element,
                // and an end of 9 is also cut to 4.
                e = min_l(static_cast<long>(x->end), n - 1);
                if (e < 0)
                    e = e + n < 0 ? 0 : e + n;
            } else if (x->end_given) {
                // The slice end is exclusive, so it may reach n itself. With n = 5, an end of 3
                // gives e = 2 and an end of -1 gives excl = 4, e = 3.
                long excl = min_l(static_cast<long>(x->end), n);
                // An explicit 0 means up to the end of the array. This test must precede the
                // negative case, where a far negative end is clamped to 0 and has to stay an empty
                // range.
                if (excl == 0)
                    excl = n;
                if (excl < 0)
                    excl = excl + n < 0 ? 0 : excl + n;
                // Converts to the inclusive form shared with subarray. When excl is 0, e is -1,
                // which lies below any start and selects the empty result.
                e = excl - 1;
            }
            if (s <= e) {
                out_set(out, e - s + 1, in->av + s);
            } else if (x->slice) {
                // A slice whose start is at or past its end yields an empty array instead of a
                // reversed one.
                atomarray_dispose_nolock(out);
            } else if (t_atom *dst = out_begin(out, s - e + 1)) {
                // A subarray with start after end is copied backwards: start 3 and end 1 give
                // elements 3, 2, 1, so the length is s - e + 1 = 3.
                for (long i = s; i >= e; --i)
                    dst[s - i] = in->av[i];
                retain_objects(s - e + 1, dst);
                out_commit(out, s - e + 1);
            }
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

void subarray_helpname(t_subarray *x, char *s)
{
    std::snprintf(s, 512, "%s", x->slice ? "array.slice" : "array.subarray");
}

// ---- remove ----

struct t_remove {
    t_object ob;
    // First index to remove; a negative value passes the input through unchanged.
    t_atom_long start;
    // Last index to remove, inclusive; 0 means remove just the element at start.
    t_atom_long end;
};

t_class *s_remove;

void *remove_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_remove *>(object_alloc(s_remove));
    if (!x)
        return nullptr;
    // Inlets are created from right to left, so the higher number has to come first.
    intin(x, 2);
    intin(x, 1);
    setup_object(&x->ob);
    const long plain = attr_args_offset(ac, av);
    if (plain > 0)
        x->start = atom_getlong(av);
    if (plain > 1)
        x->end = atom_getlong(av + 1);
    return x;
}

void remove_in1(t_remove *x, t_atom_long n)
{
    x->start = n;
}

void remove_in2(t_remove *x, t_atom_long n)
{
    x->end = n;
}

// Copies the elements outside one inclusive index range. The range is clamped to the array and put
// in ascending order first, so at least one element is dropped whenever the bypass below does not
// apply.
void remove_bang(t_remove *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *out = l.out(0);
        const long n = in ? static_cast<long>(in->ac) : 0;
        if (in && out) {
            if (x->start < 0 || n == 0) {
                out_set(out, n, in->av);
            } else {
                const long s = min_l(static_cast<long>(x->start), n - 1);
                // With n = 5 and start 2, an end of 9 is cut to 4, an end of 0 repeats start, and
                // a negative end selects index 0, which gives the range 0 to 2.
                const long t = x->end > 0 ? min_l(static_cast<long>(x->end), n - 1) : x->end == 0 ? s : 0;
                // Start and end may come in either order: 3 and 1 remove the same elements as 1
                // and 3. With n = 5 both leave elements 0 and 4, matching the size 5 - 3 = 2
                // requested below.
                const long lo = min_l(s, t), hi = s > t ? s : t;
                if (t_atom *dst = out_begin(out, n - (hi - lo + 1))) {
                    long k = 0;
                    for (long i = 0; i < n; ++i)
                        if (i < lo || i > hi)
                            dst[k++] = in->av[i];
                    retain_objects(k, dst);
                    out_commit(out, k);
                }
            }
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

// ---- insert ----

struct t_insert {
    t_object ob;
    // Index in the first array before which the second is placed; negative values count back from
    // the position after the last element.
    t_atom_long position;
};

t_class *s_insert;

void *insert_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_insert *>(object_alloc(s_insert));
    if (!x)
        return nullptr;
    intin(x, 2);
    setup_object(&x->ob);
    if (attr_args_offset(ac, av) > 0)
        x->position = atom_getlong(av);
    return x;
}

void insert_in2(t_insert *x, t_atom_long n)
{
    x->position = n;
}

// Joins three stretches: the first p elements of the left array, all m of the right one, then the
// rest of the left. Either array may be empty, but both must be present for the output to be
// rewritten.
void insert_bang(t_insert *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *ins = l.in(1), *out = l.out(0);
        if (in && ins && out) {
            const long n = static_cast<long>(in->ac), m = static_cast<long>(ins->ac);
            long p = static_cast<long>(x->position);
            // Adding n + 1 rather than n lets -1 mean append. With n = 4, -1 becomes 4 and -2
            // becomes 3; -9 becomes -4 and is then raised to 0.
            if (p < 0)
                p += n + 1;
            if (p < 0)
                p = 0;
            if (p > n)
                p = n;
            if (t_atom *dst = out_begin(out, n + m)) {
                for (long i = 0; i < p; ++i)
                    dst[i] = in->av[i];
                for (long i = 0; i < m; ++i)
                    dst[p + i] = ins->av[i];
                // The tail keeps its order and moves up by m places, so in->av[p] lands right
                // after the last inserted element.
                for (long i = p; i < n; ++i)
                    dst[m + i] = in->av[i];
                retain_objects(n + m, dst);
                out_commit(out, n + m);
            }
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

// ---- indexmap ----

struct t_indexmap {
    t_object ob;
    void *proxy;
    // Number of atoms in indices; the two change together under the value lock.
    t_atom_long count;
    // Owned by this object and replaced as a whole; indexmap_set stores integer atoms in it, so
    // the bang can read w_long without checking the type.
    t_atom *indices;
};

t_class *s_indexmap;

// Builds the new list completely before taking the lock, so the lock covers no more than the
// exchange. An empty list or a failed allocation leaves the previous indices in place.
void indexmap_set(t_indexmap *x, long ac, const t_atom *av)
{
    if (ac <= 0)
        return;
    auto *next = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(ac) * sizeof(t_atom)));
    if (!next)
        return;
    for (long i = 0; i < ac; ++i)
        atom_setlong(next + i, atom_getlong(av + i));
    // indexmap_bang reads the indices under the same lock, so the old block cannot be freed while
    // a bang is walking it.
    value_lock l(&x->ob);
    sysmem_freeptr(x->indices);
    x->indices = next;
    x->count = ac;
}

void *indexmap_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_indexmap *>(object_alloc(s_indexmap));
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, nullptr);
    // This comes before indexmap_set, which takes a value_lock on the object and so needs it set
    // up.
    setup_object(&x->ob);
    indexmap_set(x, attr_args_offset(ac, av), av);
    return x;
}

void indexmap_free(t_indexmap *x)
{
    if (x->proxy)
        object_free(x->proxy);
    sysmem_freeptr(x->indices);
}

// Inlet 1 (this object's own proxy) sets the indices; inlet 0 stores.
void indexmap_int(t_indexmap *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    if (proxy_getinlet(&x->ob) == 1)
        indexmap_set(x, 1, &a);
    else
        arrayobj_setatoms(&x->ob, nullptr, 1, &a, ARRAYOBJ_KIND_INT);
}

void indexmap_float(t_indexmap *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    if (proxy_getinlet(&x->ob) == 1)
        indexmap_set(x, 1, &a);
    else
        arrayobj_setatoms(&x->ob, nullptr, 1, &a, ARRAYOBJ_KIND_FLOAT);
}

void indexmap_list(t_indexmap *x, t_symbol *, long ac, t_atom *av)
{
    if (proxy_getinlet(&x->ob) == 1)
        indexmap_set(x, ac, av);
    else
        arrayobj_setatoms(&x->ob, nullptr, ac, av, ARRAYOBJ_KIND_LIST);
}

// The output length is the number of indices, not the input length, so elements may repeat or be
// left out.
void indexmap_bang(t_indexmap *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *out = l.out(0);
        const long n = in ? static_cast<long>(in->ac) : 0;
        if (n > 0 && out) {
            const long m = static_cast<long>(x->count);
            if (t_atom *dst = out_begin(out, m)) {
                for (long k = 0; k < m; ++k) {
                    const t_atom_long i = x->indices[k].a_w.w_long;
                    // Indices are clamped rather than skipped. With n = 3, the list 2 0 7 -1 picks
                    // elements 2, 0, 2 and 0.
                    dst[k] = in->av[i > 0 ? min_l(static_cast<long>(i), n - 1) : 0];
                }
                // Counts one reference for each slot, so an object picked twice is held twice.
                retain_objects(m, dst);
                out_commit(out, m);
            }
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

// ---- union, unique, sect ----

struct t_union {
    t_object ob;
    char mode; // 0 union, 1 unique, 2 intersection
};

t_class *s_union;

// One class serves three names; the name used at creation fixes the mode for the object's
// lifetime.
void *union_new(t_symbol *s, long, t_atom *)
{
    auto *x = static_cast<t_union *>(object_alloc(s_union));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->mode = s == gensym("array.unique") ? 1 : s == gensym("array.sect") ? 2 : 0;
    return x;
}

// Membership by equivalence without comparing every pair: integers and
// symbols are equal exactly when type and word are, so they are hashed;
// floats (equal within a tolerance) and objects are compared one by one.
class atom_set {
public:
    // Floats and objects are kept as pointers, not copies, so the caller's atoms must stay alive
    // and in place for as long as the set is used.
    void add(const t_atom *a)
    {
        if (a->a_type == ATOM_LONG || a->a_type == ATOM_SYMBOL)
            exact_.insert(key(a));
        else
            others_.push_back(a);
    }
    // A symbol missing from the hash is still compared with the stored floats and objects; an
    // integer stops after the hash lookup. Integers and symbols thus avoid a scan on a hit, while
    // floats and objects cost one comparison for each entry scanned.
    bool has(t_atom *a) const
    {
        if ((a->a_type == ATOM_LONG || a->a_type == ATOM_SYMBOL) && exact_.count(key(a)))
            return true;
        if (a->a_type == ATOM_LONG)
            return false; // an integer equals no float and no object
        for (const t_atom *o : others_)
            if (arrayobj_compare_atoms(const_cast<t_atom *>(o), a) == 0)
                return true;
        return false;
    }

private:
    // The type is part of the key, so an integer and a symbol pointer with the same bits stay
    // distinct.
    static std::pair<long, t_ptr_uint> key(const t_atom *a)
    {
        t_ptr_uint word = 0;
        std::memcpy(&word, &a->a_w, sizeof(word));
        return {a->a_type, word};
    }
    struct hash {
        size_t operator()(const std::pair<long, t_ptr_uint> &k) const
        {
            return std::hash<t_ptr_uint>()(k.second) ^ static_cast<size_t>(k.first);
        }
    };
    std::unordered_set<std::pair<long, t_ptr_uint>, hash> exact_;
    std::vector<const t_atom *> others_;
};

// Walks the left array, and for a union the right one too, keeping the first occurrence of each
// value in order. Left 1 2 2 3 with right 2 4 gives 1 2 3 4 as union, 1 3 as unique and 2 as
// intersection.
void union_bang(t_union *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *left = l.in(0), *right = l.in(1), *out = l.out(0);
        if (left && right && out) {
            const long nl = static_cast<long>(left->ac), nr = static_cast<long>(right->ac);
            // Sized for the case where nothing is dropped. The buffer is not resized during the
            // loop, which keeps the pointers held by kept_set valid.
            work_buffer w(&x->ob, nl + nr);
            atom_set in_right, kept_set;
            // A union never asks what the right array contains, so the set is built for the other
            // two modes alone.
            if (x->mode != 0)
                for (long i = 0; i < nr; ++i)
                    in_right.add(right->av + i);
            long kept = 0;
            auto consider = [&](const t_atom *e) {
                t_atom p;
                prepare_element(e, &p, false); // its reference keeps the name alive
                // Unique drops what the right array has, intersection drops what it lacks;
                // comparing the lookup with mode == 2 covers both in one test.
                if (x->mode != 0 && in_right.has(&p) != (x->mode == 2))
                    return;
                if (kept_set.has(&p))
                    return;
                w.get()[kept] = p;
                // The set must point at the slot in the buffer, because p is a local that ends
                // with this call.
                kept_set.add(w.get() + kept++);
            };
            // Without a buffer nothing is considered, kept stays 0 and the output is set with a
            // count of zero.
            if (w.get()) {
                for (long i = 0; i < nl; ++i)
                    consider(left->av + i);
                for (long i = 0; x->mode == 0 && i < nr; ++i)
                    consider(right->av + i);
            }
            out_set(out, kept, w.get());
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

void union_helpname(t_union *x, char *s)
{
    static const char *const names[] = {"array.union", "array.unique", "array.sect"};
    std::snprintf(s, 512, "%s", names[static_cast<int>(x->mode)]);
}

// ---- wrap ----

t_class *s_wrap;

void *wrap_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_object *>(object_alloc(s_wrap));
    if (x)
        setup_object(x);
    return x;
}

void wrap_bang(t_object *x);

// Every value becomes one nested array holding clones of its atoms.
t_zov_err wrap_atomproc(t_object *x, long ac, t_atom *av, long)
{
    t_atomarray *nested = atomarray_newflags(0, nullptr, 1);
    if (!nested)
        return ERR_NO_MEMORY;
    if (ac > 0 && av)
        atomarray_setatoms_clone(nested, ac, av);
    t_atom a;
    atom_setobj(&a, nested);
    {
        // The stored input array takes over the nested array as its single element. If there is no
        // input array to hold it, nested is freed here, as nobody else would.
        value_lock l(x);
        if (t_atomarray *in = l.in(0))
            atomarray_setatoms_nolock(in, 1, &a);
        else
            object_free(nested);
    }
    // Runs after the block above has ended, since wrap_bang takes the lock itself.
    wrap_bang(x);
    return ERR_NONE;
}

// Copies the already wrapped input to the output, so a plain bang repeats the last wrapped value
// without nesting it again.
void wrap_bang(t_object *x)
{
    {
        value_lock l(x);
        if (l.in(0) && l.out(0))
            out_set(l.out(0), static_cast<long>(l.in(0)->ac), l.in(0)->av);
    }
    arrayobj_outlet_send(x, 0);
}

// ---- flatten ----

struct t_flatten {
    t_object ob;
    // 0 flattens through every level, any other value opens one level only.
    t_atom_long mode;
};

t_class *s_flatten;

void *flatten_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_flatten *>(object_alloc(s_flatten));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    attr_args_process(x, ac, av);
    return x;
}

// Appends the elements of a to out in order, opening nested arrays on the way. For 1 [2 [3 4]] 5,
// deep gives 1 2 3 4 5 and shallow gives 1 2 [3 4] 5. An empty nested array adds nothing; other
// objects are appended whole.
void flatten_into(t_atomarray *out, t_atomarray *a, bool deep)
{
    for (long i = 0; i < static_cast<long>(a->ac); ++i) {
        t_object *o = object_of(a->av + i);
        if (kind_of(o) == kind::array) {
            auto *nested = reinterpret_cast<t_atomarray *>(o);
            if (deep)
                flatten_into(out, nested, true);
            else
                out_append(out, static_cast<long>(nested->ac), nested->av);
        } else {
            out_append(out, 1, a->av + i);
        }
    }
}

void flatten_bang(t_flatten *x)
{
    {
        value_lock l(&x->ob);
        if (l.in(0) && l.out(0)) {
            // flatten_into can only append, so the previous result has to be cleared first.
            atomarray_dispose_nolock(l.out(0));
            flatten_into(l.out(0), l.in(0), x->mode == 0);
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

// ---- routepass ----

struct t_routepass {
    t_object ob;
    t_atomarray *values; // owns the objects it holds
    // Guards values, which the inlets may change while a bang or an assist request reads it.
    std::mutex *mutex;
    // Number of comparison values, fixed at creation; it doubles as the index of the outlet for
    // arrays that match none.
    long count;
};

t_class *s_routepass;

// Creates one comparison value for each argument, plus one extra inlet for the array and one extra
// outlet for no match. Three arguments give four inlets and four outlets.
void *routepass_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_routepass *>(object_alloc(s_routepass));
    if (!x)
        return nullptr;
    x->mutex = new std::mutex;
    x->values = atomarray_newflags(0, nullptr, 1);
    for (long i = 0; i < ac; ++i) {
        // The values array releases its objects when it is freed or an entry is replaced, so it
        // needs a reference of its own beside the caller's.
        if (t_object *o = object_of(av + i))
            object_retain(o);
        atomarray_appendatom(x->values, av + i);
    }
    x->count = ac;
    // More than seven values are served: the object locks with its counts.
    arrayobj_setupobject_direct(&x->ob, ac + 1, ac + 1);
    return x;
}

void routepass_free(t_routepass *x)
{
    if (x->values)
        object_free(x->values);
    delete x->mutex;
}

// The comparison value a value stores: its first atom, or the name of the
// empty kind.
bool comparison_value(long ac, t_atom *av, long kind, t_atom *out)
{
    if (ac > 0 && av) {
        const t_atom &a = av[0];
        t_object *o = object_of(&a);
        if (kind_of(o) == kind::array && reinterpret_cast<t_atomarray *>(o)->ac == 0)
            atom_setsym(out, gensym("emptyarray"));
        else if (kind_of(o) == kind::string && !*(string_getptr(reinterpret_cast<t_string *>(o)) ?: ""))
            atom_setsym(out, gensym("emptystring"));
        else if (kind_of(o) == kind::dictionary && dictionary_getentrycount(reinterpret_cast<t_dictionary *>(o)) == 0)
            atom_setsym(out, gensym("emptydict"));
        else
            *out = a;
        return true;
    }
    if (kind == ARRAYOBJ_KIND_ARRAY) {
        atom_setsym(out, gensym("emptyarray"));
        return true;
    }
    return false;
}

// Inlet 0 receives the array; inlet k + 1 replaces comparison value k and sends nothing, so inlet
// 2 changes index 1.
t_zov_err routepass_atomproc(t_routepass *x, long ac, t_atom *av, long kind)
{
    const long inlet = static_cast<long>(proxy_getinlet(&x->ob));
    if (inlet == 0)
        return arrayobj_atomproc_default(&x->ob, ac, av, kind);
    t_atom v;
    if (inlet > x->count || !comparison_value(ac, av, kind, &v))
        return ERR_NONE;
    // The stored entry needs its own reference, because v merely borrows the object from the
    // incoming atoms.
    if (t_object *o = object_of(&v))
        object_retain(o);
    std::lock_guard<std::mutex> hold(*x->mutex);
    atomarray_setindex_nolock(x->values, inlet - 1, &v); // frees the replaced object
    return ERR_NONE;
}

void routepass_bang(t_routepass *x)
{
    // Starting at count means no match yet. The loop stops at the first hit, so with duplicate
    // values the lowest outlet wins; with three values and no hit, outlet 3 is used.
    long chosen = x->count;
    {
        // The mutex comes first and the value lock second; keep this order wherever both are held.
        // Both end before the send: this mutex is not recursive, so a patch feeding a value back
        // into this object on the same thread would otherwise block on it.
        std::lock_guard<std::mutex> hold(*x->mutex);
        value_lock l(&x->ob, 1, x->count + 1);
        t_atomarray *in = l.in(0);
        const long n = in ? static_cast<long>(in->ac) : 0;
        for (long k = 0; k < x->count && chosen == x->count; ++k) {
            t_atom *v = x->values->av + k;
            if (n > 0 ? arrayobj_compare_atoms_complex(in->av, v) == 0
                      : v->a_type == ATOM_SYMBOL && v->a_w.w_sym == gensym("<empty>"))
                chosen = k;
        }
        // The whole array is passed on, although a non-empty one is matched by its first element
        // alone.
        if (t_atomarray *out = l.out(chosen))
            out_set(out, n, n ? in->av : nullptr);
    }
    arrayobj_outlet_send(&x->ob, chosen);
}

// Outlet texts are built from the current comparison values, so they follow changes made through
// the inlets.
void routepass_assist(t_routepass *x, void *, long io, long index, char *s)
{
    if (io == 1) {
        std::snprintf(s, 512, "array in");
    } else if (index < x->count) {
        // Held while the value is turned into text, since an inlet could otherwise replace the
        // entry and release its object midway.
        std::lock_guard<std::mutex> hold(*x->mutex);
        long size = 0;
        char *text = nullptr;
        atom_gettext(1, x->values->av + index, &size, &text, 386);
        std::snprintf(s, 512, "array out if comparison matches '%s'", text && *text ? text : "<invalid>");
        // The text was allocated by atom_gettext and belongs to this method.
        sysmem_freeptr(text);
    } else {
        std::snprintf(s, 512, "array out if there are no matches");
    }
}

}

void routepass_init()
{
    // Inlet and outlet counts are 0 and the help lists empty because both depend on the arguments:
    // routepass_new sets the counts and routepass_assist writes the texts.
    s_routepass = begin_class("array.routepass", as_method(routepass_new), as_method(routepass_free),
                              sizeof(t_routepass), 0, 0, as_method(routepass_bang), {}, {});
    class_addmethod(s_routepass, as_method(routepass_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_routepass, as_method(routepass_atomproc), "atomproc", ATOM_PRIVATE, 0);
    finish(s_routepass);
}

void select_init()
{
    s_subarray = begin_class("array.subarray", as_method(subarray_new), as_method(plain_free), sizeof(t_subarray), 2,
                             1, as_method(subarray_bang), {"array in", "subarray extents (0-based)"},
                             {"subarray out"});
    class_addmethod(s_subarray, as_method(subarray_atomproc), "atomproc", ATOM_PRIVATE, 0);
    class_addmethod(s_subarray, as_method(subarray_helpname), "helpname", ATOM_PRIVATE, 0);
    finish(s_subarray, {"array.sub"});
    // Slice is a class of its own but shares the struct and every method with subarray; the flag
    // set in subarray_new tells them apart.
    s_slice = begin_class("array.slice", as_method(subarray_new), as_method(plain_free), sizeof(t_subarray), 2, 1,
                          as_method(subarray_bang), {"array in", "slice extents (0-based)"}, {"sliced array out"});
    class_addmethod(s_slice, as_method(subarray_atomproc), "atomproc", ATOM_PRIVATE, 0);
    class_addmethod(s_slice, as_method(subarray_helpname), "helpname", ATOM_PRIVATE, 0);
    finish(s_slice);

    s_remove = begin_class("array.remove", as_method(remove_new), as_method(plain_free), sizeof(t_remove), 1, 1,
                           as_method(remove_bang),
                           {"array in", "remove start index (0-based, -1 = bypass)", "remove end index (0-based)"},
                           {"array out"});
    // The names in1 and in2 pair with the numbers given to intin in remove_new.
    class_addmethod(s_remove, as_method(remove_in1), "in1", ATOM_LONG, 0);
    class_addmethod(s_remove, as_method(remove_in2), "in2", ATOM_LONG, 0);
    finish(s_remove);

    s_union = begin_class("array.union", as_method(union_new), as_method(plain_free), sizeof(t_union), 2, 1,
                          as_method(union_bang), {"array in", "array in"}, {"array out"});
    class_addmethod(s_union, as_method(union_helpname), "helpname", ATOM_PRIVATE, 0);
    // The extra names create the same class, and union_new reads the name to choose the mode.
    finish(s_union, {"array.unique", "array.sect"});

    s_indexmap = begin_class("array.indexmap", as_method(indexmap_new), as_method(indexmap_free),
                             sizeof(t_indexmap), 1, 1, as_method(indexmap_bang), {"array in", "indices list"},
                             {"array out"});
    class_addmethod(s_indexmap, as_method(indexmap_int), "int", ATOM_LONG, 0);
    class_addmethod(s_indexmap, as_method(indexmap_float), "float", ATOM_FLOAT, 0);
    class_addmethod(s_indexmap, as_method(indexmap_list), "list", ATOM_VARARGS, 0);
    finish(s_indexmap);

    s_wrap = begin_class("array.wrap", as_method(wrap_new), as_method(plain_free), sizeof(t_object), 1, 1,
                         as_method(wrap_bang), {"array in"}, {"wrapped array out"});
    class_addmethod(s_wrap, as_method(wrap_atomproc), "atomproc", ATOM_PRIVATE, 0);
    finish(s_wrap);

    s_flatten = begin_class("array.flatten", as_method(flatten_new), as_method(plain_free), sizeof(t_flatten), 1, 1,
                            as_method(flatten_bang), {"array in"}, {"flattened array out"});
    // The attribute writes straight into the mode field with no setter, so flatten_bang sees a new
    // value at the next bang.
    class_addattr(s_flatten, attr_offset_new("mode", _sym_long, 0, nullptr, nullptr, offsetof(t_flatten, mode)));
    class_attr_addattr_parse(s_flatten, gensym("mode"), "style", _sym_symbol, 0, "enumindex");
    // The order of the names matters: the menu index is the stored value, and flatten_bang treats
    // 0 as recursive.
    class_attr_addattr_parse(s_flatten, gensym("mode"), "enumvals", _sym_atom, 0,
                             "\"Recursive Sequential\" \"Simple Sequential\"");
    add_label(s_flatten, "mode", "Flatten Mode");
    add_limits(s_flatten, "mode", "0", "1");
    finish(s_flatten);

    s_insert = begin_class("array.insert", as_method(insert_new), as_method(plain_free), sizeof(t_insert), 2, 1,
                           as_method(insert_bang),
                           {"array in", "array in (to insert)", "position in array to insert"}, {"array out"});
    class_addmethod(s_insert, as_method(insert_in2), "in2", ATOM_LONG, 0);
    finish(s_insert);
}

}
