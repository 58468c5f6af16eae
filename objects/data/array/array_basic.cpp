// The first group of array processing objects: concat, rotate, reverse,
// length, split, iter/foreach, tolist/tosymbol/tostring, thin, indexof,
// compare/change, index/at and shuffle.
#include "objects/data/array/array_family.h"
#include "objects/data/array_box.h"

#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"
#include "zov/registration.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dataobj::arrays {

namespace {

struct t_plain {
    t_object ob;
};

// ---- concat, reverse ----

t_class *s_concat, *s_reverse;

void *plain_new(t_symbol *s, long, t_atom *)
{
    // Any name but array.concat falls through to reverse, so a further class using this
    // constructor needs its own test here.
    t_class *c = s == gensym("array.concat") ? s_concat : s_reverse;
    auto *x = static_cast<t_plain *>(object_alloc(c));
    if (x)
        setup_object(&x->ob);
    return x;
}

// Given to every class here except array.tolist, which has a string to give up.
void plain_free(t_plain *) {}

void concat_bang(t_plain *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *a = l.in(0), *b = l.in(1), *out = l.out(0);
        if (a && b && out) {
            const long na = static_cast<long>(a->ac), nb = static_cast<long>(b->ac);
            // memcpy duplicates object pointers without counting them, so the references for the
            // output are added by hand. This goes for the places here that copy atoms into the
            // buffer from out_begin; callers of out_set add none.
            retain_objects(na, a->av);
            retain_objects(nb, b->av);
            if (t_atom *dst = out_begin(out, na + nb)) {
                // An empty array may have no storage, and memcpy must not get a null pointer even
                // for 0 bytes.
                if (na)
                    std::memcpy(dst, a->av, static_cast<size_t>(na) * sizeof(t_atom));
                if (nb)
                    std::memcpy(dst + na, b->av, static_cast<size_t>(nb) * sizeof(t_atom));
                out_commit(out, na + nb);
            }
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

void reverse_bang(t_plain *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *out = l.out(0);
        if (in && out) {
            const long n = static_cast<long>(in->ac);
            work_buffer w(&x->ob, n);
            // An empty input passes without a buffer and gives an empty output. If a buffer is
            // needed and missing, the output keeps its former content, which is still sent below.
            if (w.get() || n == 0) {
                for (long i = 0; i < n; ++i)
                    w.get()[i] = in->av[n - 1 - i];
                out_set(out, n, w.get());
            }
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

// ---- rotate, split ----

struct t_numbered {
    t_object ob;
    t_atom_long number; // rotation or split point
};

t_class *s_rotate, *s_split;

void *numbered_new(t_symbol *s, long ac, t_atom *av)
{
    t_class *c = s == gensym("array.rotate") ? s_rotate : s_split;
    auto *x = static_cast<t_numbered *>(object_alloc(c));
    if (!x)
        return nullptr;
    intin(x, 1);
    setup_object(&x->ob);
    // Takes the number only if it stands before the first attribute argument.
    if (attr_args_offset(ac, av) > 0 && (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT))
        x->number = atom_getlong(av);
    return x;
}

void numbered_in1(t_numbered *x, t_atom_long n)
{
    x->number = n;
}

void rotate_bang(t_numbered *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *out = l.out(0);
        const long n = in ? static_cast<long>(in->ac) : 0;
        if (n > 0 && out) {
            // The remainder keeps the sign of number and lies between -(n - 1) and n - 1, so turns
            // beyond the length wrap: 5 on four atoms acts as 1. The test n > 0 above keeps this
            // from dividing by zero.
            long k = static_cast<long>(x->number % n);
            // The first atom of the result, counted in the input.
            const long first = k > 0 ? n - k : -k;
            retain_objects(n, in->av);
            if (t_atom *dst = out_begin(out, n)) {
                // With a, b, c, d and k = 1, first is 3 and tail 1: d is copied, then a, b, c.
                // With k = -1, first is 1 and tail 3, giving b, c, d, a. With k = 0 the tail is
                // the whole array.
                const long tail = n - first;
                std::memcpy(dst, in->av + first, static_cast<size_t>(tail) * sizeof(t_atom));
                std::memcpy(dst + tail, in->av, static_cast<size_t>(first) * sizeof(t_atom));
                out_commit(out, n);
            }
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

void split_bang(t_numbered *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0);
        const long n = in ? static_cast<long>(in->ac) : 0;
        // Clamped to 0..n so that both counts below are valid. For 10, 20, 30, 40 a split point of
        // 1 gives 10 and 20, 30, 40; a negative one puts everything in the second output, one
        // above 4 everything in the first.
        long k = static_cast<long>(x->number < 0 ? 0 : x->number > n ? n : x->number);
        if (in) {
            out_set(l.out(0), k, in->av);
            out_set(l.out(1), n - k, in->av + k);
        }
    }
    // Right outlet first, so the second part has arrived when the left one triggers what follows.
    arrayobj_outlet_send(&x->ob, 1);
    arrayobj_outlet_send(&x->ob, 0);
}

// ---- length ----

struct t_length {
    t_object ob;
    void *outlet;
};

t_class *s_length;

void *length_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_length *>(object_alloc(s_length));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = intout(x);
    return x;
}

void length_bang(t_length *x)
{
    // Read under the lock and sent after it, so a receiver can change the input from within the
    // send. A missing input counts as 0.
    t_atom_long n = 0;
    {
        value_lock l(&x->ob);
        if (l.in(0))
            n = l.in(0)->ac;
    }
    outlet_int(x->outlet, n);
}

void length_clear(t_length *x)
{
    value_lock l(&x->ob);
    if (l.in(0))
        atomarray_dispose_nolock(l.in(0));
}

// ---- iter, foreach ----

struct t_iter {
    t_object ob;
    char foreach;
    void *index_outlet;
    void *element_outlet;
    void *done_outlet;
};

t_class *s_iter;

void *iter_new(t_symbol *s, long, t_atom *)
{
    auto *x = static_cast<t_iter *>(object_alloc(s_iter));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->foreach = s == gensym("array.foreach");
    // The outlet made first lies furthest right, so the index comes out of outlet 2, the element
    // of 1 and the closing bang of 0, the order of foreach_out in iter_assist.
    if (x->foreach) {
        x->index_outlet = intout(x);
        x->element_outlet = outlet_new(x, nullptr);
        x->done_outlet = outlet_new(x, nullptr);
    } else {
        x->element_outlet = outlet_new(x, nullptr);
    }
    return x;
}

// Elements prepared for output, each with the reference it holds.
struct prepared {
    // Both vectors have one entry per element; an entry of held is null where preparing gave no
    // reference.
    std::vector<t_atom> atoms;
    std::vector<t_object *> held;
    ~prepared()
    {
        for (t_object *o : held)
            if (o)
                object_release(o);
    }
};

void prepare_all(t_atomarray *in, prepared &p, bool prefer_symbols)
{
    const auto n = static_cast<size_t>(in ? in->ac : 0);
    p.atoms.resize(n);
    p.held.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i)
        p.held[i] = prepare_element(in->av + i, &p.atoms[i], prefer_symbols);
}

void iter_bang(t_iter *x)
{
    // Copies all elements under the lock and sends them without it, so input arriving during the
    // loop does not change what is being iterated.
    prepared p;
    {
        value_lock l(&x->ob);
        prepare_all(l.in(0), p, false);
    }
    // An empty input sends nothing at all, not even the closing bang of array.foreach.
    if (p.atoms.empty())
        return;
    for (size_t i = 0; i < p.atoms.size(); ++i) {
        if (x->foreach)
            outlet_int(x->index_outlet, static_cast<t_atom_long>(i));
        send_element(x->element_outlet, &p.atoms[i], x->foreach ? "<unknown>" : "<unknown");
        // Released right after its send rather than at the end; clearing the entry keeps the
        // destructor from releasing it a second time.
        if (p.held[i]) {
            object_release(p.held[i]);
            p.held[i] = nullptr;
        }
    }
    if (x->foreach)
        outlet_bang(x->done_outlet);
}

void iter_assist(t_iter *x, void *, long io, long index, char *s)
{
    static const char *const foreach_out[] = {"bang when finished", "element value", "element index"};
    if (io == 1)
        std::snprintf(s, 512, "array in");
    else if (!x->foreach)
        std::snprintf(s, 512, "iterated array elements");
    else if (index >= 0 && index < 3)
        std::snprintf(s, 512, "%s", foreach_out[index]);
}

void iter_helpname(t_iter *x, char *s)
{
    std::snprintf(s, 512, "%s", x->foreach ? "array.foreach" : "array.iter");
}

// ---- tolist, tosymbol, tostring ----

struct t_tolist {
    t_object ob;
    void *outlet;
    char flatten;
    char prefersym;
    char mode; // 0 list, 1 symbol, 2 string
    // Set in mode 2 only. Other modes count on object_alloc giving zeroed memory, since
    // tolist_free tests this pointer.
    t_string *string;
    t_symbol *string_name;
};

t_class *s_tolist;

void *tolist_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_tolist *>(object_alloc(s_tolist));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = outlet_new(x, nullptr);
    // Set before attr_args_process, so that an attribute typed into the box can override the
    // default.
    x->prefersym = 1;
    x->mode = s == gensym("array.tosymbol") ? 1 : s == gensym("array.tostring") ? 2 : 0;
    if (x->mode == 2) {
        x->prefersym = 0;
        // The output string lives as long as the object, registered under a name of its own;
        // tolist_json replaces its text and sends that name.
        x->string_name = symbol_unique();
        x->string = reinterpret_cast<t_string *>(
            stringobj_register(reinterpret_cast<t_object *>(string_new_lock("")), &x->string_name));
    }
    if (x->mode == 0)
        attr_args_process(x, ac, av);
    else
        hide_attributes(&x->ob, {"flatten", "prefersym"});
    return x;
}

void tolist_free(t_tolist *x)
{
    if (x->string) {
        stringobj_unregister(reinterpret_cast<t_object *>(x->string));
        stringobj_release(x->string);
    }
}

// With flatten on, nested arrays are opened at any depth: 1, [2, [3]] gives 1, 2, 3. Only elements
// with a reference add to held, so unlike in prepared its indices do not match those of the atoms.
void collect(t_atomarray *a, bool flatten, bool prefer, std::vector<t_atom> &out, std::vector<t_object *> &held)
{
    for (long i = 0; i < static_cast<long>(a->ac); ++i) {
        t_object *o = object_of(a->av + i);
        if (flatten && kind_of(o) == kind::array) {
            collect(reinterpret_cast<t_atomarray *>(o), true, prefer, out, held);
            continue;
        }
        t_atom p;
        if (t_object *h = prepare_element(a->av + i, &p, prefer))
            held.push_back(h);
        out.push_back(p);
    }
}

// The text is made under the lock and sent without it. It belongs to this call, which frees it
// once the symbol or the string has taken its content.
void tolist_json(t_tolist *x)
{
    t_string *text = nullptr;
    {
        value_lock l(&x->ob);
        if (l.in(0))
            text = arrayobj_atomarray_stringify(l.in(0));
    }
    if (!text)
        return;
    const char *t = string_getptr(text);
    if (x->mode == 1) {
        outlet_anything(x->outlet, gensym(t ? t : ""), 0, nullptr);
    } else if (x->string) {
        string_replace(x->string, t ? t : "");
        outlet_string(x->outlet, x->string_name);
    }
    object_free(text);
}

void tolist_bang(t_tolist *x)
{
    if (x->mode != 0) {
        tolist_json(x);
        return;
    }
    std::vector<t_atom> atoms;
    std::vector<t_object *> held;
    {
        value_lock l(&x->ob);
        if (t_atomarray *in = l.in(0)) {
            atoms.reserve(static_cast<size_t>(in->ac));
            collect(in, x->flatten, x->prefersym, atoms, held);
        }
    }
    // The count goes out as a short; atoms beyond 32767 are left off.
    const auto n = static_cast<short>(atoms.size() > 32767 ? 32767 : atoms.size());
    if (n == 1) {
        send_element(x->outlet, atoms.data());
    } else if (n > 1) {
        const t_atom &first = atoms[0];
        // The first atom decides the form: 1, foo goes out as a list, while foo, 1, 2 becomes the
        // message foo with n - 1 = 2 arguments. An empty array sends nothing.
        if (first.a_type == ATOM_LONG || first.a_type == ATOM_FLOAT)
            outlet_list(x->outlet, nullptr, n, atoms.data());
        else if (first.a_type == ATOM_SYMBOL)
            outlet_anything(x->outlet, first.a_w.w_sym, static_cast<short>(n - 1), atoms.data() + 1);
        else
            outlet_anything(x->outlet, gensym("<unknown>"), n, atoms.data());
    }
    // Kept until here because the sent atoms may point to these objects.
    for (t_object *o : held)
        object_release(o);
}

void tolist_helpname(t_tolist *x, char *s)
{
    // Indexed by mode, so the order must match the numbers given in tolist_new.
    static const char *const names[] = {"array.tolist", "array.tosymbol", "array.tostring"};
    std::snprintf(s, 512, "%s", names[static_cast<int>(x->mode)]);
}

// ---- thin ----

t_class *s_thin;

void *thin_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_plain *>(object_alloc(s_thin));
    if (x)
        setup_object(&x->ob);
    return x;
}

void thin_bang(t_plain *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *out = l.out(0);
        if (in && out) {
            const long n = static_cast<long>(in->ac);
            work_buffer w(&x->ob, n);
            long kept = 0;
            for (long i = 0; i < n && w.get(); ++i) {
                t_atom p;
                prepare_element(in->av + i, &p, false); // its reference keeps the name alive
                bool seen = false;
                // Compares with the elements kept so far, so the first of equal ones stays and the
                // order is preserved: 1, 2, 1, 3, 2 gives 1, 2, 3. The work grows with the square
                // of the length when most elements differ.
                for (long j = 0; j < kept && !seen; ++j)
                    seen = same_prepared(w.get() + j, &p);
                if (!seen)
                    w.get()[kept++] = p;
            }
            out_set(out, kept, w.get());
        }
    }
    arrayobj_outlet_send(&x->ob, 0);
}

// ---- indexof ----

struct t_indexof {
    t_object ob;
    void *outlet;
    char all;
    t_atom_long offset;
};

t_class *s_indexof;

void *indexof_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_indexof *>(object_alloc(s_indexof));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = outlet_new(x, nullptr);
    attr_args_process(x, ac, av);
    return x;
}

// An element that is an atom array, or names a registered one, whose atoms
// equal the term's.
bool holds_array(const t_atom *e, t_atomarray *term)
{
    t_object *o = object_of(e);
    if (kind_of(o) == kind::array) {
        auto *a = reinterpret_cast<t_atomarray *>(o);
        return dictionary_atoms_compare(static_cast<long>(a->ac), a->av, static_cast<long>(term->ac), term->av, 0) == 0;
    }
    // The prefix is 10 characters long, so for obj:array:foo the lookup is for foo.
    if (e->a_type != ATOM_SYMBOL || std::strncmp(e->a_w.w_sym->s_name, "obj:array:", 10) != 0)
        return false;
    t_atomarray *a = arrayobj_findregistered_retain(gensym(e->a_w.w_sym->s_name + 10));
    if (!a)
        return false;
    // A registered array can be in use elsewhere: the reference keeps it in being and the read
    // lock keeps its atoms still while they are compared.
    atomarray_rdlock(a);
    const bool same =
        dictionary_atoms_compare(static_cast<long>(a->ac), a->av, static_cast<long>(term->ac), term->av, 0) == 0;
    atomarray_rdunlock(a);
    arrayobj_release(a);
    return same;
}

void indexof_bang(t_indexof *x)
{
    std::vector<t_atom> found;
    {
        value_lock l(&x->ob);
        t_atomarray *term = l.in(0), *in = l.in(1);
        if (term && in) {
            for (t_atom_long i = x->offset < 0 ? 0 : x->offset; i < in->ac; ++i) {
                // A term of one atom is compared with the element itself; a longer or empty one
                // must equal an element that is an array. Searching for 2, 3 in the array 1, [2,
                // 3] finds index 1.
                const bool match = term->ac == 1 ? arrayobj_compare_atoms_complex(term->av, in->av + i) == 0
                                                 : holds_array(in->av + i, term);
                if (!match)
                    continue;
                t_atom a;
                atom_setlong(&a, i);
                found.push_back(a);
                if (!x->all)
                    break;
            }
        }
    }
    // -1 stands for no match. Indices count from the start of the array, whatever the offset.
    if (found.empty())
        outlet_int(x->outlet, -1);
    else if (found.size() == 1)
        outlet_int(x->outlet, found[0].a_w.w_long);
    else
        outlet_list(x->outlet, nullptr, static_cast<short>(found.size() > 32767 ? 32767 : found.size()), found.data());
}

// ---- compare, change ----

struct t_compare {
    t_object ob;
    void *int_outlet;
    char unordered;
    char change;
};

t_class *s_compare, *s_change;

void *compare_new(t_symbol *s, long ac, t_atom *av)
{
    const bool change = s == gensym("array.change");
    auto *x = static_cast<t_compare *>(object_alloc(change ? s_change : s_compare));
    if (!x)
        return nullptr;
    x->change = change;
    // The int outlet lies right of the value outlet of array.change.
    if (x->change)
        x->int_outlet = intout(x);
    setup_object(&x->ob);
    if (!x->change)
        x->int_outlet = intout(x);
    attr_args_process(x, ac, av);
    return x;
}

void compare_bang(t_compare *x)
{
    // Holds if either input is missing, which then counts as a difference.
    bool different = true;
    {
        value_lock l(&x->ob);
        t_atomarray *a = l.in(0), *b = l.in(1);
        if (a && b) {
            // For array.change the second input serves as memory of the previous array. A first 1,
            // 2 meets an empty memory and is reported as changed; the same array again gives 0 and
            // no output array.
            different = dictionary_atoms_compare(static_cast<long>(a->ac), a->av, static_cast<long>(b->ac), b->av,
                                                 x->unordered) != 0;
            if (x->change) {
                // Only this object reads its inputs, and it holds its own
                // mutex: the input's lock stays a read lock.
                long n = 0;
                t_atom *copy = nullptr;
                atomarray_dispose_nolock(b);
                if (a->ac > 0 && cloneatoms(static_cast<long>(a->ac), a->av, &n, &copy) == ERR_NONE) {
                    atomarray_setatoms_nolock(b, n, copy);
                    sysmem_freeptr(copy);
                }
                if (different)
                    out_set(l.out(0), static_cast<long>(a->ac), a->av);
            }
        }
    }
    if (!x->change) {
        // The two names report in opposite senses: array.compare sends 1 for equal, array.change
        // sends 1 for different.
        outlet_int(x->int_outlet, different ? 0 : 1);
        return;
    }
    outlet_int(x->int_outlet, different ? 1 : 0);
    if (different)
        arrayobj_outlet_send(&x->ob, 0);
}

// ---- index, at ----

struct t_index {
    t_object ob;
    void *element_outlet;
    t_atom_long index;
    char remainder;
};

t_class *s_index;

void *index_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_index *>(object_alloc(s_index));
    if (!x)
        return nullptr;
    intin(x, 1);
    setup_object(&x->ob);
    x->element_outlet = outlet_new(x, nullptr);
    // Also set ahead of the attributes, so that remainder can be turned off from the box.
    x->remainder = 1;
    if (attr_args_offset(ac, av) > 0 && (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT))
        x->index = atom_getlong(av);
    attr_args_process(x, ac, av);
    return x;
}

void index_in1(t_index *x, t_atom_long n)
{
    x->index = n;
}

void index_bang(t_index *x)
{
    t_atom element{};
    t_object *held = nullptr;
    bool have = false;
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0);
        const long n = in ? static_cast<long>(in->ac) : 0;
        // Negative positions count from the end, then everything is clamped. With four elements -1
        // gives 3, -9 gives -5 and so 0, and 9 gives 3. For an empty array i ends as -1, which is
        // why reading the element needs n > 0.
        long i = static_cast<long>(x->index);
        if (i < 0)
            i += n;
        if (i < 0)
            i = 0;
        if (i >= n)
            i = n - 1;
        if (n > 0) {
            held = prepare_element(in->av + i, &element, false);
            have = true;
        }
        if (x->remainder && in) {
            // Copies all but element i: from a, b, c with i = 1 the output is a, c. The references
            // are added after the loop, once it is known which atoms were copied.
            if (t_atom *dst = out_begin(l.out(0), n > 0 ? n - 1 : 0)) {
                long k = 0;
                for (long j = 0; j < n; ++j)
                    if (j != i)
                        dst[k++] = in->av[j];
                retain_objects(k, dst);
                out_commit(l.out(0), k);
            }
        }
    }
    // The remainder lies right of the element and goes first. The element's reference is held
    // until its own send is over.
    if (x->remainder)
        arrayobj_outlet_send(&x->ob, 0);
    if (have && element.a_type != ATOM_NONE)
        send_element(x->element_outlet, &element);
    if (held)
        object_release(held);
}

// ---- shuffle, scramble ----

struct t_shuffle {
    t_object ob;
    // The inlet that last received; shuffle_bang shuffles the array of that inlet.
    long latest;
    random_xoshiro256_state state;
    void *list_outlet;
    char scramble;
};

t_class *s_shuffle;

void *shuffle_new(t_symbol *s, long, t_atom *)
{
    auto *x = static_cast<t_shuffle *>(object_alloc(s_shuffle));
    if (!x)
        return nullptr;
    x->list_outlet = outlet_new(x, nullptr);
    setup_object(&x->ob);
    x->scramble = s == gensym("array.scramble");
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Setting the lowest bit keeps the seed from being 0.
    random_xoshiro256_seed(static_cast<uint64_t>(us) | 1u, &x->state);
    return x;
}

// Stands in front of the default handler only to note the inlet, since shuffle_bang has no other
// way of knowing which input is new.
t_zov_err shuffle_atomproc(t_shuffle *x, long ac, t_atom *av, long kind)
{
    x->latest = static_cast<long>(proxy_getinlet(&x->ob));
    return arrayobj_atomproc_default(&x->ob, ac, av, kind);
}

void shuffle_bang(t_shuffle *x)
{
    std::vector<t_atom> positions;
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(x->latest == 1 ? 1 : 0);
        const long n = in ? static_cast<long>(in->ac) : 0;
        if (n == 0)
            return;
        work_buffer w(&x->ob, n);
        if (!w.get())
            return;
        // Starts as 0, 1, 2 and so on, next to a copy of the elements, so the input itself is not
        // reordered.
        positions.resize(static_cast<size_t>(n));
        for (long k = 0; k < n; ++k) {
            atom_setlong(&positions[static_cast<size_t>(k)], k);
            w.get()[k] = in->av[k];
        }
        for (long k = 0; k < n; ++k) {
            // Unsigned arithmetic keeps c within 0..n - 1 even if the random number came back
            // negative.
            const auto c = static_cast<long>(static_cast<uint64_t>(random_xoshiro256_nextint(&x->state)) %
                                             static_cast<uint64_t>(n));
            // Both arrays get the same swap, so positions[k] tells where the element now at k
            // stood in the input. Swapping 0 and 2 in a, b, c gives c, b, a and 2, 1, 0.
            std::swap(positions[static_cast<size_t>(k)], positions[static_cast<size_t>(c)]);
            std::swap(w.get()[k], w.get()[c]);
        }
        out_set(l.out(0), n, w.get());
    }
    // List first, array second, from right to left. positions is local, so it can be sent after
    // unlocking; the count is capped to fit a short.
    outlet_list(x->list_outlet, nullptr, static_cast<short>(positions.size() > 32767 ? 32767 : positions.size()),
                positions.data());
    arrayobj_outlet_send(&x->ob, 0);
}

void shuffle_helpname(t_shuffle *x, char *s)
{
    std::snprintf(s, 512, "%s", x->scramble ? "array.scramble" : "array.shuffle");
}

}

void basic_init()
{
    s_concat = begin_class("array.concat", as_method(plain_new), as_method(plain_free), sizeof(t_plain), 2, 1,
                           as_method(concat_bang),
                           {"left array in will be concatenated with the right array", "set right array"},
                           {"array out"});
    finish(s_concat);

    s_rotate = begin_class("array.rotate", as_method(numbered_new), as_method(plain_free), sizeof(t_numbered), 1,
                           1, as_method(rotate_bang),
                           {"array to rotate", "positions to rotate (negative to rotate left)"}, {"array out"});
    class_addmethod(s_rotate, as_method(numbered_in1), "in1", ATOM_LONG, 0);
    finish(s_rotate);

    s_reverse = begin_class("array.reverse", as_method(plain_new), as_method(plain_free), sizeof(t_plain), 1, 1,
                            as_method(reverse_bang), {"array in"}, {"reversed array out"});
    finish(s_reverse);

    s_length = begin_class("array.length", as_method(length_new), as_method(plain_free), sizeof(t_length), 1, 0,
                           as_method(length_bang), {"array in"}, {"length out"});
    class_addmethod(s_length, as_method(length_clear), "clear", 0);
    finish(s_length);

    s_split = begin_class("array.split", as_method(numbered_new), as_method(plain_free), sizeof(t_numbered), 1, 2,
                          as_method(split_bang), {"position in array to split", "position in array to split"},
                          {"array < of split point", "array >= of split point"});
    // The default type lets a bare in1 through with a number of 0, unlike the in1 of array.rotate,
    // which asks for a long.
    class_addmethod(s_split, as_method(numbered_in1), "in1", ATOM_DEFAULT_LONG, 0);
    finish(s_split);

    s_iter = begin_class("array.iter", as_method(iter_new), as_method(plain_free), sizeof(t_iter), 1, 0,
                         as_method(iter_bang), {}, {});
    class_addmethod(s_iter, as_method(iter_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_iter, as_method(iter_helpname), "helpname", ATOM_PRIVATE, 0);
    // The added name uses the same class and constructor; iter_new tells the two apart by the name
    // it is given.
    finish(s_iter, {"array.foreach"});

    s_tolist = begin_class("array.tolist", as_method(tolist_new), as_method(tolist_free), sizeof(t_tolist), 1, 0,
                           as_method(tolist_bang), {"array in"}, {"list out"});
    class_addmethod(s_tolist, as_method(tolist_helpname), "helpname", ATOM_PRIVATE, 0);
    add_onoff(s_tolist, "flatten", offsetof(t_tolist, flatten), "Flatten subarrays");
    add_onoff(s_tolist, "prefersym", offsetof(t_tolist, prefersym), "Output strings as symbols if possible");
    finish(s_tolist, {"array.tosymbol", "array.tostring"});

    s_thin = begin_class("array.thin", as_method(thin_new), as_method(plain_free), sizeof(t_plain), 1, 1,
                         as_method(thin_bang), {"array in"}, {"thinned array out"});
    finish(s_thin);

    s_indexof = begin_class("array.indexof", as_method(indexof_new), as_method(plain_free), sizeof(t_indexof), 2,
                            0, as_method(indexof_bang), {"array in (search term)", "array in"}, {"index out"});
    add_onoff(s_indexof, "all", offsetof(t_indexof, all), "Output all matching indices");
    add_long(s_indexof, "offset", offsetof(t_indexof, offset), "Offset in array to begin search");
    // Sets the lower limit for the attribute; indexof_bang also treats a negative offset as 0.
    add_limits(s_indexof, "offset", "0", nullptr);
    finish(s_indexof);

    s_compare = begin_class("array.compare", as_method(compare_new), as_method(plain_free), sizeof(t_compare), 2,
                            0, as_method(compare_bang), {"array in", "array in"},
                            {"1 if equivalent, 0 if different"});
    add_onoff(s_compare, "unordered", offsetof(t_compare, unordered), "Ignore Order");
    finish(s_compare);
    // array.change owns an output array: a class of its own over the same code.
    s_change = begin_class("array.change", as_method(compare_new), as_method(plain_free), sizeof(t_compare),
                                  2, 1, as_method(compare_bang), {"array in", "array in"},
                                  {"array out if changed", "1 if different, 0 if equivalent"});
    add_onoff(s_change, "unordered", offsetof(t_compare, unordered), "Ignore Order");
    finish(s_change);

    s_index = begin_class("array.index", as_method(index_new), as_method(plain_free), sizeof(t_index), 1, 1,
                          as_method(index_bang), {"array in", "position in array to extract"},
                          {"indexed element of the array", "array with indexed element removed"});
    class_addmethod(s_index, as_method(index_in1), "in1", ATOM_LONG, 0);
    add_onoff(s_index, "remainder", offsetof(t_index, remainder), "Output remainder array");
    finish(s_index, {"array.at"});

    s_shuffle = begin_class("array.shuffle", as_method(shuffle_new), as_method(plain_free), sizeof(t_shuffle), 2, 1,
                            as_method(shuffle_bang), {"array in (trigger output)", "set array"},
                            {"scrambled array out", "reordered indexes list"});
    class_addmethod(s_shuffle, as_method(shuffle_helpname), "helpname", ATOM_PRIVATE, 0);
    // Takes the place of the usual input handler so that shuffle_atomproc can record the inlet.
    class_addmethod(s_shuffle, as_method(shuffle_atomproc), "atomproc", ATOM_PRIVATE, 0);
    finish(s_shuffle, {"array.scramble"});
}

}
