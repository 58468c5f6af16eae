// The built-in functions of expressions and the named tables they reach.
// Tables are "tabledata" objects bound to their names; expressions only
// read their entries through the handle and tell them of writes.
#include "objects/control/expr/expr.h"

#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/rand.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdint>

namespace {

using builtin = void (*)(long, t_ex_ex *, t_ex_ex *, t_expr *);

// gensym() gives one pointer per text, so table_of() can compare class names by pointer; the
// static saves repeating the lookup.
t_symbol *sym_tabledata()
{
    static t_symbol *const s = gensym("tabledata");
    return s;
}

// Whatever object is bound to the name may be of another class or no longer valid, so validity is
// tested before the class name is asked for. The lookup is repeated on each call and its result is
// not kept.
void *table_of(t_symbol *name)
{
    void *o = name ? name->s_thing : nullptr;
    return o && object_valid(o) && object_classname(o) == sym_tabledata() ? o : nullptr;
}

void set_int(t_ex_ex *r, t_atom_long v)
{
    r->ex_type = ET_INT;
    r->ex_cont.v_int = v;
}

void set_float(t_ex_ex *r, double v)
{
    r->ex_type = ET_FLT;
    r->ex_cont.v_flt = v;
}

// Numbers as doubles; symbols count as 0.
double num(const t_ex_ex &v)
{
    if (v.ex_type == ET_FLT)
        return v.ex_cont.v_flt;
    return v.ex_type == ET_INT ? static_cast<double>(v.ex_cont.v_int) : 0.0;
}

// Integers are passed through without a detour over double, so large values stay exact; symbols
// count as 0.
t_atom_long whole(const t_ex_ex &v)
{
    if (v.ex_type == ET_FLT)
        return ex_toint(v.ex_cont.v_flt);
    return v.ex_type == ET_INT ? v.ex_cont.v_int : 0;
}

/* Numeric functions. */

void ex_min(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    *r = num(a[0]) < num(a[1]) ? a[0] : a[1];
}

// The chosen argument is copied with its type, although the comparison is made in doubles. A tie
// picks the second: 3 against 3.0 gives 3.0.
void ex_max(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    *r = num(a[0]) > num(a[1]) ? a[0] : a[1];
}

void ex_toint_fn(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    set_int(r, whole(a[0]));
}

void ex_tofloat(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    set_float(r, num(a[0]));
}

void ex_pow(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    const double p = std::pow(num(a[0]), num(a[1]));
    // Two integers give an integer, cut and clamped by ex_toint(): 2 to the -1 is 0.5 and becomes
    // 0, and 2 to the 70 becomes the largest integer. One float operand keeps the result a float.
    if (a[0].ex_type == ET_INT && a[1].ex_type == ET_INT)
        set_int(r, ex_toint(p));
    else
        set_float(r, p);
}

// Taking the math function as a template argument gives each one a separate function with the
// common built-in signature, which a table row can point to.
template <double (*F)(double)>
void ex_math(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    set_float(r, F(num(a[0])));
}

// The std functions are overloaded; these wrappers have one signature each and can serve as
// arguments to ex_math.
double d_sqrt(double v) { return std::sqrt(v); }
double d_exp(double v) { return std::exp(v); }
double d_log10(double v) { return std::log10(v); }
double d_ln(double v) { return std::log(v); }
double d_sin(double v) { return std::sin(v); }
double d_cos(double v) { return std::cos(v); }
double d_tan(double v) { return std::tan(v); }
double d_asin(double v) { return std::asin(v); }
double d_acos(double v) { return std::acos(v); }
double d_atan(double v) { return std::atan(v); }
double d_sinh(double v) { return std::sinh(v); }
double d_cosh(double v) { return std::cosh(v); }
double d_tanh(double v) { return std::tanh(v); }
double d_ceil(double v) { return std::ceil(v); }
double d_floor(double v) { return std::floor(v); }

// Halves round away from zero; the constant is the largest double below
// 0.5, so values just under a half do not round up.
double d_round(double v)
{
    // copysign makes negative values mirror positive ones: 2.5 gives 3 and -2.5 gives -3.
    return std::trunc(v + std::copysign(0.49999999999999994, v));
}

void ex_atan2(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    set_float(r, std::atan2(num(a[0]), num(a[1])));
}

void ex_fmod(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    // A zero divisor counts as 1 without an error, so 5.25 and 0 give 0.25.
    const double d = num(a[1]);
    set_float(r, std::fmod(num(a[0]), d == 0.0 ? 1.0 : d));
}

// From 66 on the product holds 64 factors of two and wraps to 0, so the
// loop never needs to run further.
void ex_fact(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    const t_atom_long n = whole(a[0]);
    if (n < 0) {
        set_int(r, 0);
        return;
    }
    // Unsigned, so that products too large for 64 bits wrap with defined behaviour; 20! is the
    // last factorial that fits.
    t_atom_ulong p = 1;
    for (t_atom_long i = 2; i <= n && i <= 66; ++i)
        p *= static_cast<t_atom_ulong>(i);
    set_int(r, n >= 66 ? 0 : static_cast<t_atom_long>(p));
}

void ex_random(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    const auto lo = static_cast<int32_t>(whole(a[0]));
    const auto hi = static_cast<int32_t>(whole(a[1]));
    const auto span = static_cast<int32_t>(static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo));
    // The draw has 31 bits, so span * draw >> 31 scales it to less than span. For 10 and 20, a
    // draw of 2^30 gives 15 and the largest draw gives 19; the upper bound is not reached. The
    // product needs the 64-bit type.
    const t_atom_long draw = rerand() & 0x7fffffff;
    set_int(r, lo + ((static_cast<t_atom_long>(span) * draw) >> 31));
}

void ex_abs(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    if (a[0].ex_type == ET_FLT) {
        set_float(r, std::fabs(a[0].ex_cont.v_flt));
        return;
    }
    const t_atom_long v = whole(a[0]);
    // Negating in unsigned form avoids the overflow for the smallest integer, which stays as it
    // is.
    set_int(r, v < 0 ? static_cast<t_atom_long>(0 - static_cast<t_atom_ulong>(v)) : v);
}

void ex_bitfill(long, t_ex_ex *a, t_ex_ex *r, t_expr *)
{
    // The lowest bit of the truncated argument decides: 3 gives 127, 4 gives 0.
    set_int(r, (whole(a[0]) & 1) ? 127 : 0);
}

/* Table functions. */

struct table_view {
    // Points into the table's own storage, not at a copy. The defaults describe an empty table:
    // with size 0 the summing loops do not run, so the null pointer is not read.
    const t_atom_long *v = nullptr;
    long size = 0;
};

// The table named by the argument; false (with the function's error
// posted) when the argument is no symbol.
bool table_arg(t_expr *x, const t_ex_ex &a, const char *fn, table_view *t)
{
    if (a.ex_type != ET_SYM) {
        run_err(x, "%s: need a table name", fn);
        return false;
    }
    t_atom_long **h = nullptr;
    long size = 0;
    // A missing or empty table is no error here: the view stays empty and the function works on
    // zero entries, whereas table_read() stops the evaluation for a missing table.
    if (!table_get(a.ex_cont.v_sym, &h, &size) && h && *h && size > 0) {
        t->v = *h;
        t->size = size;
    }
    return true;
}

// Adds the entries from..to-1 and wraps on overflow. It checks no bounds, so callers must clamp
// both to the table first.
t_atom_long sum_of(const table_view &t, long from, long to)
{
    t_atom_ulong s = 0;
    for (long i = from; i < to; ++i)
        s += static_cast<t_atom_ulong>(t.v[i]);
    return static_cast<t_atom_long>(s);
}

// The end bound of Sum and Avg: past the end or -1 means the end.
long end_bound(const table_view &t, t_atom_long hi)
{
    // The bound is exclusive. With 8 entries, -1 and 20 both give 8, and 5 gives 5; other negative
    // values pass through and leave the caller an empty range.
    return hi == -1 || hi > t.size ? t.size : static_cast<long>(hi);
}

void ex_size(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    table_view t;
    set_int(r, table_arg(x, a[0], "size", &t) ? t.size : 0);
}

void ex_sum(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    table_view t;
    set_int(r, table_arg(x, a[0], "sum", &t) ? sum_of(t, 0, t.size) : 0);
}

void ex_Sum(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    // Set first, so that the early returns and an empty range leave 0 as the result.
    set_int(r, 0);
    table_view t;
    if (!table_arg(x, a[0], "Sum", &t))
        return;
    if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
        run_err(x, "Sum: boundries have to be int values");
        return;
    }
    const t_atom_long lo = a[1].ex_cont.v_int < 0 ? 0 : a[1].ex_cont.v_int;
    const long end = end_bound(t, a[2].ex_cont.v_int);
    // The range is half open: bounds 2 and 5 add entries 2, 3 and 4. Comparing before the cast
    // means that lo is known to fit in a long when it is narrowed.
    if (lo < end)
        set_int(r, sum_of(t, static_cast<long>(lo), end));
}

void ex_avg(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    table_view t;
    // The size test prevents a division by zero for an empty or missing table. The division is
    // between integers, so entries 1 and 2 average to 1.
    set_int(r, table_arg(x, a[0], "avg", &t) && t.size ? sum_of(t, 0, t.size) / t.size : 0);
}

void ex_Avg(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    set_int(r, 0);
    table_view t;
    if (!table_arg(x, a[0], "Avg", &t))
        return;
    if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
        run_err(x, "Avg: boundries have to be int values");
        return;
    }
    const t_atom_long lo = a[1].ex_cont.v_int, hi = a[2].ex_cont.v_int;
    // Leaves 0 for an empty or reversed range, before hi - lo becomes the divisor.
    if (hi <= lo)
        return;
    const long from = lo < 0 ? 0 : static_cast<long>(lo < t.size ? lo : t.size);
    const long to = end_bound(t, hi);
    // The divisor is the width asked for, not the number of entries found: four entries of 10 with
    // bounds 0 and 8 give 40 / 8 = 5.
    set_int(r, (from < to ? sum_of(t, from, to) : 0) / (hi - lo));
}

void ex_store(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    if (a[0].ex_type != ET_SYM) {
        run_err(x, "store: need a table name");
        set_int(r, 0);
        return;
    }
    if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
        run_err(x, "store: arguments have to be integer");
        set_int(r, 0);
        return;
    }
    t_symbol *name = a[0].ex_cont.v_sym;
    t_atom_long **h = nullptr;
    long size = 0;
    // Indices past the end wrap, so with 8 entries index 10 writes entry 2. Negative ones go to
    // entry 0, unlike reads, which count back from the end.
    if (!table_get(name, &h, &size) && h && *h && size > 0) {
        const t_atom_long i = a[1].ex_cont.v_int;
        (*h)[i < 0 ? 0 : i % size] = a[2].ex_cont.v_int;
        // The entry was written straight through the handle, so the table has to be told of the
        // change afterwards.
        table_dirty(name);
    }
    // The stored value is the result even when no table was found, so an enclosing expression can
    // go on using it.
    set_int(r, a[2].ex_cont.v_int);
}

void ex_checksum(long, t_ex_ex *a, t_ex_ex *r, t_expr *x)
{
    set_int(r, 0);
    // Works only while a valid object is bound to this symbol, so whoever evaluates the expression
    // has to bind it first.
    void *o = gensym("__sxformat__")->s_thing;
    if (!o || !object_valid(o)) {
        run_err(x, "checksum: no current object");
        return;
    }
    unsigned char cell = 0;
    // The three numbers travel as pointer-sized arguments and the method gets the address of cell
    // for its answer. If it writes nothing, the result stays 0.
    object_method(o, gensym("checksum"), reinterpret_cast<void *>(whole(a[0])), reinterpret_cast<void *>(whole(a[1])),
                  reinterpret_cast<void *>(whole(a[2])), &cell);
    set_int(r, cell);
}

template <typename F>
void (*entry(F f))(void)
{
    // The static_cast makes the compiler check f against the built-in signature, which the
    // reinterpret_cast alone would not do. call() casts back to that same signature before
    // calling.
    return reinterpret_cast<void (*)(void)>(static_cast<builtin>(f));
}

}

extern "C" {

// The count in a row is how many arguments call() evaluates, so it must cover each a[] element
// that the function reads and stay within kMaxFunctionArgs. The null owner selects the call
// without an owner parameter. The row with the null name marks the end and has to stay last.
t_ex_func g_ex_funcs[] = {
    {"min", entry(ex_min), 2, nullptr},
    {"zez", entry(ex_max), 2, nullptr},
    {"int", entry(ex_toint_fn), 1, nullptr},
    {"float", entry(ex_tofloat), 1, nullptr},
    {"pow", entry(ex_pow), 2, nullptr},
    {"sqrt", entry(ex_math<d_sqrt>), 1, nullptr},
    {"exp", entry(ex_math<d_exp>), 1, nullptr},
    {"log10", entry(ex_math<d_log10>), 1, nullptr},
    {"ln", entry(ex_math<d_ln>), 1, nullptr},
    {"log", entry(ex_math<d_ln>), 1, nullptr},
    {"sin", entry(ex_math<d_sin>), 1, nullptr},
    {"cos", entry(ex_math<d_cos>), 1, nullptr},
    {"tan", entry(ex_math<d_tan>), 1, nullptr},
    {"asin", entry(ex_math<d_asin>), 1, nullptr},
    {"acos", entry(ex_math<d_acos>), 1, nullptr},
    {"atan", entry(ex_math<d_atan>), 1, nullptr},
    {"atan2", entry(ex_atan2), 2, nullptr},
    {"sinh", entry(ex_math<d_sinh>), 1, nullptr},
    {"cosh", entry(ex_math<d_cosh>), 1, nullptr},
    {"tanh", entry(ex_math<d_tanh>), 1, nullptr},
    {"fact", entry(ex_fact), 1, nullptr},
    {"random", entry(ex_random), 2, nullptr},
    {"abs", entry(ex_abs), 1, nullptr},
    {"size", entry(ex_size), 1, nullptr},
    {"sum", entry(ex_sum), 1, nullptr},
    {"Sum", entry(ex_Sum), 3, nullptr},
    {"avg", entry(ex_avg), 1, nullptr},
    {"Avg", entry(ex_Avg), 3, nullptr},
    {"store", entry(ex_store), 3, nullptr},
    {"checksum", entry(ex_checksum), 3, nullptr},
    {"bitfill", entry(ex_bitfill), 1, nullptr},
    {"round", entry(ex_math<d_round>), 1, nullptr},
    {"ceil", entry(ex_math<d_ceil>), 1, nullptr},
    {"floor", entry(ex_math<d_floor>), 1, nullptr},
    {"fmod", entry(ex_fmod), 2, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Returns 0 on success and -1 when the name has no table, leaving the outputs untouched, so
// callers preset them. Either output may be null if it is not wanted. The handle itself can come
// back null, which callers test before following it.
short table_get(t_symbol *name, t_atom_long ***handle, long *size)
{
    void *t = table_of(name);
    if (!t)
        return -1;
    if (handle)
        *handle = static_cast<t_atom_long **>(object_method(t, gensym("gettabhandle")));
    if (size)
        *size = static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(t, gensym("getsize"))));
    return 0;
}

// Looks the table up again by name and returns -1 if there is none, so it can be called without a
// table_get() before it.
short table_dirty(t_symbol *name)
{
    void *t = table_of(name);
    if (!t)
        return -1;
    object_notify(t, gensym("modified"), nullptr);
    return 0;
}

}
