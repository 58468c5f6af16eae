// Array generators: array.fill (alias array.random) stretches a source or
// draws random numbers to a length; array.expr evaluates an expression per
// element over several arrays.
#include "objects/data/array/array_family.h"

#include "objects/control/expr/expr.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/expr.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/utils.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dataobj::arrays {

namespace {

// Builds whole arrays in one pass on a bang; the two classes here share the fill modes and the
// interpolation. fill_bang either stretches the inlet-0 array through fill_into or draws numbers
// through random_into, whose range is kept in that same array. expr_bang evaluates an expression
// once per element of its first input and fits the other inputs to that length through
// expr_argument. Both compute under a value_lock and send after it is gone. The constructors set
// up the slots before they process attributes, because attribute setters lock or write those
// slots.
bool is_number(const t_atom &a)
{
    return a.a_type == ATOM_LONG || a.a_type == ATOM_FLOAT;
}

// Symbols and objects count as 0 in arithmetic, so a mixed source still interpolates: 4 foo read
// halfway gives 2.
double number_or_zero(const t_atom &a)
{
    return is_number(a) ? atom_getfloat(&a) : 0.0;
}

// Element i of n read from a source of s elements by linear interpolation;
// integers unless floats is set. A length of 1 reads the first element.
t_atom interpolate(const t_atom *src, long s, long i, long n, bool floats)
{
    // src must hold at least one atom; both callers deal with an empty source themselves.
    t_atom a;
    double v = 0;
    if (n <= 1 || s == 1) {
        v = number_or_zero(src[0]);
    } else {
        // Ends map onto ends: the position i * (s - 1) / (n - 1) is split in integers into element
        // j and remainder r. Source 0 10 read to n = 5 at i = 1 has num 1, j 0, r 1, t 0.25 and v
        // 2.5.
        const long long num = static_cast<long long>(i) * (s - 1);
        const long j = static_cast<long>(num / (n - 1));
        const long long r = num % (n - 1);
        // The last element lands here: i = n - 1 gives j = s - 1 and r = 0, so src[j + 1], one
        // past the end, is not read.
        if (r == 0) {
            v = number_or_zero(src[j]);
        } else {
            const double t = static_cast<double>(r) / static_cast<double>(n - 1);
            v = (1 - t) * number_or_zero(src[j]) + t * number_or_zero(src[j + 1]);
        }
    }
    // The cast to an integer drops the fraction: 2.5 becomes 2 and -2.5 becomes -2.
    if (floats)
        atom_setfloat(&a, v);
    else
        atom_setlong(&a, static_cast<t_atom_long>(v));
    return a;
}

bool any_float(const t_atom *av, long n)
{
    for (long i = 0; i < n; ++i)
        if (av[i].a_type == ATOM_FLOAT)
            return true;
    return false;
}

// The source extended to n elements by a fill mode, into the output.
void fill_into(t_atomarray *out, const t_atom *src, long s, long n, t_atom_long mode)
{
    // Emptied before the mode is checked, so a mode outside 0 to 3 leaves an empty output and not
    // the former result.
    atomarray_dispose_nolock(out);
    if (mode < 0 || mode > 3)
        return;
    t_atom *dst = out_begin(out, n);
    if (!dst)
        return;
    // Matters to mode 3 alone: one float in the source makes each interpolated element a float,
    // while the other modes copy atoms with the types they have.
    const bool floats = any_float(src, s);
    for (long i = 0; i < n; ++i) {
        // This test stays first, as the branches below read src[0] or src[s - 1] or divide by s.
        // Mode 3 comes before the plain copy because it also squeezes: five atoms read to n = 3
        // give elements 0, 2 and 4. Source 1 2 3 at n = 5 ends in 1 2 with mode 0, 3 3 with mode 1
        // and 0 0 with mode 2.
        if (s == 0)
            atom_setlong(dst + i, 0);
        else if (mode == 3)
            dst[i] = interpolate(src, s, i, n, floats);
        else if (i < s)
            dst[i] = src[i];
        else if (mode == 0)
            dst[i] = src[i % s];
        else if (mode == 1)
            dst[i] = src[s - 1];
        else
            atom_setlong(dst + i, 0);
    }
    // The atoms were copied as plain words and a repeated object sits in several places; each
    // place needs a reference of its own.
    retain_objects(n, dst);
    out_commit(out, n);
}

// ---- fill, random ----

struct t_fill {
    t_object ob;
    // Kept at 0 or above by both writers, fill_new and fill_in1.
    t_atom_long length;
    t_atom_long mode;
    random_xoshiro256_state state;
    t_atom_long seed;
    // No integer repeats until the whole range has come up; float ranges ignore it.
    char urn;
    // Fixed in fill_new from the name the box was made under, since both names share this class.
    char random;
};

t_class *s_fill;

struct range {
    double lo, hi;
    bool floats;
};

// The range stored in the inlet-0 array, normalised; equal ends widen the
// stored range by one.
range get_range(t_atomarray *a)
{
    // Call with the values locked, since equal ends are written back into the array. An empty
    // array, or a lone atom that is not a number, leaves 0 to 1.
    range r{0, 1, false};
    const long n = a ? static_cast<long>(a->ac) : 0;
    if (n >= 2) {
        r.floats = a->av[0].a_type == ATOM_FLOAT || a->av[1].a_type == ATOM_FLOAT;
        r.lo = number_or_zero(a->av[0]);
        r.hi = number_or_zero(a->av[1]);
        // Just the local copy is put in order: the array keeps 10 3 while the range reads 3 to 10.
        if (r.lo > r.hi)
            std::swap(r.lo, r.hi);
        // Integer ends 4 4 become 4 to 5, and index 1 of the array is overwritten with 5, so later
        // reads find the wider pair.
        if (r.lo == r.hi) {
            t_atom wider;
            atom_setlong(&wider, static_cast<t_atom_long>(r.lo) + 1);
            atomarray_setindex_nolock(a, 1, &wider);
            r.hi = static_cast<double>(static_cast<t_atom_long>(r.lo) + 1);
        }
    } else if (n == 1 && is_number(a->av[0])) {
        r.floats = a->av[0].a_type == ATOM_FLOAT;
        const double v = atom_getfloat(a->av);
        // A lone number spans from 0 to itself on whichever side it lies: -5 gives -5 to 0, 5
        // gives 0 to 5.
        r = v < 0 ? range{v, 0, r.floats} : v > 0 ? range{0, v, r.floats} : range{0, 1, r.floats};
    }
    return r;
}

void set_range(t_fill *x, long ac, t_atom *av)
{
    t_atom stored[2];
    // Two atoms are stored in all cases; without a usable argument, or with a lone 0, they are 0
    // and 1. A pair is stored in the order given, because get_range sorts when reading.
    atom_setlong(stored, 0);
    atom_setlong(stored + 1, 1);
    if (ac >= 2) {
        stored[0] = av[0];
        stored[1] = av[1];
    } else if (ac == 1 && is_number(av[0]) && atom_getfloat(av) != 0) {
        const bool neg = atom_getfloat(av) < 0;
        stored[neg ? 0 : 1] = av[0];
        atom_setlong(stored + (neg ? 1 : 0), 0);
    }
    in_store(&x->ob, 0, 2, stored);
}

void *fill_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_fill *>(object_alloc(s_fill));
    if (!x)
        return nullptr;
    x->random = s == gensym("array.random");
    intin(x, 1);
    // The slots have to exist before in_store below and before the attributes: range_set stores
    // into slot 0 and seed_set locks the values.
    setup_object(&x->ob);
    const long plain = attr_args_offset(ac, av);
    if (plain > 0)
        x->length = atom_getlong(av) < 0 ? 0 : atom_getlong(av);
    if (x->random) {
        // Runs even without range arguments, so a new array.random holds 0 1.
        set_range(x, plain > 1 ? plain - 1 : 0, av + 1);
    } else if (plain > 0) {
        // Arguments 4 7 8 store 7 8 as the source; a lone 4 stores a single 0 and so gives four
        // zeros. Without arguments the slot is left alone.
        t_atom zero;
        atom_setlong(&zero, 0);
        in_store(&x->ob, 0, plain > 1 ? plain - 1 : 1, plain > 1 ? av + 1 : &zero);
    }
    attr_args_process(x, ac, av);
    if (x->random)
        hide_attributes(&x->ob, {"mode"});
    else
        hide_attributes(&x->ob, {"seed", "range", "urn"});
    // Comes after the attributes: a seed given there has already set the state through seed_set.
    // Otherwise the state is seeded here and the value returned is kept for the attribute to show.
    if (x->random && x->seed == 0)
        x->seed = static_cast<t_atom_long>(random_xoshiro256_seed(0, &x->state));
    return x;
}

void fill_in1(t_fill *x, t_atom_long n)
{
    x->length = n < 0 ? 0 : n;
}

void random_into(t_fill *x, t_atomarray *out, t_atomarray *range_array)
{
    const range r = get_range(range_array);
    const long n = static_cast<long>(x->length);
    t_atom *dst = out_begin(out, n);
    if (!dst)
        return;
    const auto lo = static_cast<t_atom_long>(r.lo), span = static_cast<t_atom_long>(r.hi) - lo;
    // Urn mode: how many elements just before i belong to the current pass. It is local, so each
    // bang begins a new pass.
    long cycle = 0;
    for (long i = 0; i < n; ++i) {
        if (r.floats) {
            atom_setfloat(dst + i, random_xoshiro256_nextdouble_unipolar(&x->state) * (r.hi - r.lo) + r.lo);
            continue;
        }
        // hi - lo as an unsigned span: a range across the whole integer
        // line cannot overflow it.
        const auto uspan = static_cast<uint64_t>(span);
        // The upper end is left out: a range of 0 5 has span 5, and the remainder gives 0 to 4. A
        // span of 0 cannot be divided by and gives lo.
        auto draw = [&] {
            const auto v = static_cast<uint64_t>(random_xoshiro256_nextint(&x->state));
            return static_cast<t_atom_long>(static_cast<uint64_t>(lo) + (uspan ? v % uspan : 0));
        };
        t_atom_long v = draw();
        if (x->urn && uspan > 1) {
            // After a redraw the scan starts again from the beginning of the pass, because the new
            // value may equal an element already compared.
            for (bool clash = true; clash;) {
                clash = false;
                for (long k = i - cycle; k < i; ++k)
                    if (dst[k].a_w.w_long == v) {
                        clash = true;
                        v = draw();
                        break;
                    }
            }
        }
        atom_setlong(dst + i, v);
        // After span elements each value has come up once. Without the reset the next draw would
        // clash with one of them each time and the loop above would not end. Range 0 3 at length 7
        // gives two passes of three different values and one value more.
        if (x->urn && static_cast<uint64_t>(++cycle) >= uspan)
            cycle = 0;
    }
    out_commit(out, n);
}

void fill_bang(t_fill *x)
{
    {
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0), *out = l.out(0);
        if (in && out) {
            if (x->random) {
                random_into(x, out, in);
            } else {
                fill_into(out, in->av, static_cast<long>(in->ac), static_cast<long>(x->length), x->mode);
            }
        }
    }
    // Sent without the lock, so that receivers can bang or write to this object meanwhile. Reached
    // in all cases, also when the fill left an empty array.
    arrayobj_outlet_send(&x->ob, 0);
}

t_zov_err seed_set(t_fill *x, void *, long ac, t_atom *av)
{
    const auto want = static_cast<uint64_t>(ac > 0 && av ? atom_getlong(av) : 0);
    // random_into draws under the same lock, so a sequence is not reseeded halfway. The seed kept
    // is the one the call returns, not the one asked for.
    value_lock l(&x->ob);
    x->seed = static_cast<t_atom_long>(random_xoshiro256_seed(want, &x->state));
    return ERR_NONE;
}

t_zov_err range_get(t_fill *x, void *, long *ac, t_atom **av)
{
    range r;
    {
        // The attribute shows the normalised range, not the stored atoms, and reading it can widen
        // equal ends in the array.
        value_lock l(&x->ob);
        r = get_range(l.in(0));
    }
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    if (r.floats) {
        atom_setfloat(*av, r.lo);
        atom_setfloat(*av + 1, r.hi);
    } else {
        atom_setlong(*av, static_cast<t_atom_long>(r.lo));
        atom_setlong(*av + 1, static_cast<t_atom_long>(r.hi));
    }
    *ac = 2;
    return ERR_NONE;
}

// The attribute has no field of its own: it writes the inlet-0 array, so a setting and an array
// arriving there replace one another.
t_zov_err range_set(t_fill *x, void *, long ac, t_atom *av)
{
    set_range(x, ac, av);
    return ERR_NONE;
}

void fill_helpname(t_fill *x, char *s)
{
    std::snprintf(s, 512, "%s", x->random ? "array.random" : "array.fill");
}

void fill_assist(t_fill *x, void *, long io, long index, char *s)
{
    if (io == 1)
        std::snprintf(s, 512, "%s", index == 1 ? "new array length" : x->random ? "range in (array)" : "array in");
    else
        std::snprintf(s, 512, "filled array");
}

// The attribute holds the index of the chosen entry, so the order of enumvals has to match the
// mode numbers tested in fill_into and expr_argument. No limits are set: for an index off the list
// fill_into leaves an empty output, while expr_argument repeats.
void add_fill_mode(t_class *c, const char *name, long offset)
{
    class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, offset));
    class_attr_addattr_parse(c, gensym(name), "style", _sym_symbol, 0, "enumindex");
    class_attr_addattr_parse(c, gensym(name), "enumvals", _sym_atom, 0,
                             "Repeat \"Repeat Last\" \"Repeat Zero\" \"Interpolate (Linear)\"");
    add_label(c, name, "Fill Mode");
}

// ---- expr ----

constexpr long kInputs = 9;

struct t_arrayexpr {
    t_object ob;
    // Null when the box has no expression; a bang then does nothing.
    void *expr;
    t_atom_long fillmode;
    // The lock in expr_bang uses this count, so it must equal the one given to
    // arrayobj_setupobject_direct.
    t_atom_long inlets;
    t_atom_long index;
    t_atom types[kInputs];
    // Lives in the object because expr_find_func hands out its address.
    t_ex_func arrayidx;
};

t_class *s_expr;

void arrayidx_fn(t_object *owner, long, t_ex_ex *, t_ex_ex *result, t_expr *)
{
    // The cast from the owner relies on ob being the first member. The index is written by
    // expr_bang before each evaluation and starts at 0.
    result->ex_type = ET_INT;
    result->ex_cont.v_int = reinterpret_cast<t_arrayexpr *>(owner)->index;
}

t_ex_func *expr_find_func(t_arrayexpr *x, const char *name)
{
    if (std::strcmp(name, "arrayidx") != 0)
        return nullptr;
    x->arrayidx.f_name = "arrayidx";
    x->arrayidx.f_func = reinterpret_cast<void (*)(void)>(arrayidx_fn);
    x->arrayidx.f_argc = 0;
    return &x->arrayidx;
}

void *expr_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_arrayexpr *>(object_alloc(s_expr));
    if (!x)
        return nullptr;
    const long plain = attr_args_offset(ac, av);
    x->expr = plain > 0 ? expr_new_owner(plain, av, x->types, &x->ob) : nullptr;
    long inlets = 1;
    for (long k = 1; x->expr && k < kInputs; ++k)
        if (x->types[k].a_type != EXPR_SLOT_NONE)
            ++inlets;
    x->inlets = inlets;
    // Nine inputs are served: the object locks with its own counts.
    arrayobj_setupobject_direct(&x->ob, inlets, 1);
    arrayobj_atomcache_add(&x->ob, "atomcache");
    attr_args_process(x, ac, av);
    return x;
}

void expr_free(t_arrayexpr *x)
{
    if (x->expr)
        object_free(x->expr);
}

// The argument for input k at index b of n.
t_atom expr_argument(t_arrayexpr *x, t_atomarray *a, long k, long b, long n)
{
    // The atom returned carries no reference of its own, so it is good while the caller keeps the
    // values locked.
    const long len = a ? static_cast<long>(a->ac) : 0;
    const long read = x->types[k].a_type;
    t_atom e;
    atom_setlong(&e, 0);
    if (len > 0) {
        // An input as long as the first is read as it stands, so its symbols survive;
        // interpolating would turn them into 0. For input 1 2 3 and n = 5, index 4 reads 2 when
        // repeating, 3 with mode 1 and 0 with mode 2.
        if (x->fillmode == 3 && len != n)
            e = interpolate(a->av, len, b, n, read != EXPR_SLOT_INT);
        else if (b < len)
            e = a->av[b];
        else if (x->fillmode == 1)
            e = a->av[len - 1];
        else if (x->fillmode != 2)
            e = a->av[b % len]; // Repeat, also for modes past the list
    }
    // Converted after the fill, so a numeric slot gets its own type whatever the input holds; a
    // symbol arrives there as 0. Other slots pass the atom unchanged.
    if (read == EXPR_SLOT_INT)
        atom_setlong(&e, is_number(e) ? atom_getlong(&e) : 0);
    else if (read == EXPR_SLOT_FLOAT)
        atom_setfloat(&e, is_number(e) ? atom_getfloat(&e) : 0.0);
    return e;
}

void expr_bang(t_arrayexpr *x)
{
    if (!x->expr)
        return;
    long computed = 0;
    {
        value_lock l(&x->ob, static_cast<long>(x->inlets), 1);
        t_atomarray *first = l.in(0), *out = l.out(0);
        // The first input alone sets the length: three elements there mean three evaluations,
        // however long the others are.
        const long n = first ? static_cast<long>(first->ac) : 0;
        if (out)
            atomarray_dispose_nolock(out);
        for (long b = 0; out && b < n; ++b) {
            t_atom args[kInputs];
            for (long k = 0; k < kInputs; ++k) {
                t_atomarray *a = l.in(k);
                // Inputs beyond the object's inlets come back null from the lock and enter as 0,
                // because the evaluator is handed all kInputs arguments.
                args[k] = a ? expr_argument(x, a, k, b, n) : t_atom{};
                if (!a)
                    atom_setlong(args + k, 0);
            }
            x->index = b;
            t_atom result;
            // A failure ends the run but keeps what is done: at index 2 two results are still
            // sent, at index 0 nothing is.
            if (!expr_eval(x->expr, kInputs, args, &result))
                break;
            out_append(out, 1, &result);
            ++computed;
        }
    }
    // An empty first input sends nothing either, though the output has been cleared.
    if (computed > 0)
        arrayobj_outlet_send(&x->ob, 0);
}

void expr_assist(t_arrayexpr *, void *, long io, long, char *s)
{
    std::snprintf(s, 512, "%s", io == 1 ? "array in" : "array result out");
}

}

void generate_init()
{
    s_fill = begin_class("array.fill", as_method(fill_new), nullptr, sizeof(t_fill), 1, 1, as_method(fill_bang), {},
                         {});
    class_addmethod(s_fill, as_method(fill_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_fill, as_method(fill_helpname), "helpname", ATOM_PRIVATE, 0);
    // The length inlet is a plain integer inlet made by intin, not a value slot, so the class
    // counts one input.
    class_addmethod(s_fill, as_method(fill_in1), "in1", ATOM_LONG, 0);
    add_fill_mode(s_fill, "mode", offsetof(t_fill, mode));
    class_addattr(s_fill, attr_offset_new("seed", _sym_long, 0, nullptr, as_method(seed_set), offsetof(t_fill, seed)));
    add_label(s_fill, "seed", "Random Seed");
    class_addattr(s_fill, attribute_new("range", _sym_atom, 0, as_method(range_get), as_method(range_set)));
    add_label(s_fill, "range", "Range of Generated Values");
    add_onoff(s_fill, "urn", offsetof(t_fill, urn), "Urn Mode");
    finish(s_fill, {"array.random"});

    // Counts differ per object (one inlet per input the expression reads).
    s_expr = begin_class("array.expr", as_method(expr_new), as_method(expr_free), sizeof(t_arrayexpr), 0, 1,
                         as_method(expr_bang), {}, {});
    class_addmethod(s_expr, as_method(expr_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(s_expr, as_method(expr_find_func), "expr_find_func", ATOM_PRIVATE, 0);
    add_fill_mode(s_expr, "fillmode", offsetof(t_arrayexpr, fillmode));
    finish(s_expr);
}

}
