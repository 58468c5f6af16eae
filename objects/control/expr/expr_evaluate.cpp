// Evaluating compiled expressions: a recursive walk of the prefix vector
// with values on the stack, so an evaluation allocates nothing.
#include "objects/control/expr/expr.h"

#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The argument array in call() lives on the stack with this many slots, so a function that
// declares more is refused before a slot is written.
constexpr long kMaxFunctionArgs = 10;

t_ex_ex int_value(t_atom_long v)
{
    t_ex_ex r{};
    r.ex_type = ET_INT;
    r.ex_cont.v_int = v;
    return r;
}

t_ex_ex float_value(double v)
{
    t_ex_ex r{};
    r.ex_type = ET_FLT;
    r.ex_cont.v_flt = v;
    return r;
}

// Reads the integer member for every tag other than ET_FLT, so symbols must be ruled out first;
// binary() does that through numeric_operands(). Integers beyond 2^53 may be rounded.
double as_double(const t_ex_ex &v)
{
    return v.ex_type == ET_FLT ? v.ex_cont.v_flt : static_cast<double>(v.ex_cont.v_int);
}

t_atom_long as_int(const t_ex_ex &v)
{
    return v.ex_type == ET_FLT ? ex_toint(v.ex_cont.v_flt) : v.ex_cont.v_int;
}

// Integer arithmetic wraps around in 64 bits.
t_atom_long wrap(t_atom_ulong v)
{
    return static_cast<t_atom_long>(v);
}

// Signed overflow is undefined in C++, so operands pass through here, are computed modulo 2^64 and
// go back through wrap().
t_atom_ulong u(t_atom_long v)
{
    return static_cast<t_atom_ulong>(v);
}

// Reads the table; false when the evaluation must stop.
bool table_read(t_expr *x, t_symbol *name, const t_ex_ex &index, t_ex_ex *r)
{
    t_atom_long **h = nullptr;
    long size = 0;
    if (table_get(name, &h, &size)) {
        *r = int_value(0);
        run_err(x, "no such table \"%s\"", name->s_name);
        return false;
    }
    if (index.ex_type != ET_INT && index.ex_type != ET_FLT) {
        run_err(x, "bad argument for table \"%s\"", name->s_name);
        return false;
    }
    // A table that exists but has no entries reads as 0 and the evaluation goes on, unlike a
    // missing table. The test also keeps a zero size away from the % below.
    if (size <= 0 || !h || !*h) {
        *r = int_value(0);
        return true;
    }
    const t_atom_long *v = *h;
    if (index.ex_type == ET_INT) {
        const t_atom_long i = index.ex_cont.v_int;
        // An integer index of -1 yields the table's own name as a symbol. This has to come before
        // the wrapping, which would pick the last entry, as a float -1.0 does.
        if (i == -1) {
            r->ex_type = ET_SYM;
            r->ex_cont.v_sym = name;
            return true;
        }
        // The remainder takes the sign of the dividend: with 8 entries, index 10 reads entry 2,
        // while -3 stays -3 and becomes 5.
        t_atom_long k = i % size;
        if (k < 0)
            k += size;
        *r = int_value(v[k]);
        return true;
    }
    // Below 0 the entry is the one at the floor, so the fraction still runs
    // from that entry towards the next.
    const double f = index.ex_cont.v_flt;
    // With 8 entries, -1.25 gives whole -2, k 6 and a fraction of 0.75; if entries 6 and 7 hold 10
    // and 20, the step 7.5 is cut to 7 and the result is 17. A NaN index ends at entry 0 with a
    // step of 0.
    const double whole = f < 0 ? std::floor(f) : std::trunc(f);
    t_atom_long k = ex_toint(whole) % size;
    if (k < 0)
        k += size;
    t_atom_long value = v[k];
    // The last entry has no neighbour to run towards, so it is returned as it stands, without
    // blending into entry 0.
    if (k < size - 1) {
        const double step = static_cast<double>(v[k + 1] - v[k]) * (f - whole);
        value = wrap(u(value) + u(ex_toint(step)));
    }
    *r = int_value(value);
    return true;
}

// An operand may come from a function called through a pointer, which sets the tag itself, so the
// tag is checked before the union is read.
bool check_kind(t_expr *x, const t_ex_ex &v, int op, const char *side)
{
    if (v.ex_type == ET_INT || v.ex_type == ET_FLT || v.ex_type == ET_SYM)
        return true;
    run_err(x, "ex_eval(%d): bad %s type %lld", op, side, v.ex_type);
    return false;
}

// Symbols take part in == and != only.
bool numeric_operands(t_expr *x, const t_ex_ex &l, const t_ex_ex &r, int op)
{
    if (l.ex_type == ET_SYM) {
        run_err(x, "ex_eval(%d): bad left type %lld", op, l.ex_type);
        return false;
    }
    if (r.ex_type == ET_SYM) {
        run_err(x, "ex_eval(%d): bad right type %lld", op, r.ex_type);
        return false;
    }
    return true;
}

// The default branch stands for OP_LT, so callers must pass one of the six comparison codes. With
// a NaN operand != is true and the others are false.
template <typename T>
bool compare_as(t_atom_long code, T a, T b)
{
    switch (code) {
    case OP_NE: return a != b;
    case OP_EQ: return a == b;
    case OP_GE: return a >= b;
    case OP_GT: return a > b;
    case OP_LE: return a <= b;
    default: return a < b;
    }
}

// Integers compare to an integer; with a float taking part, to a float.
t_ex_ex compare(t_atom_long code, const t_ex_ex &l, const t_ex_ex &r)
{
    // Staying in integers keeps neighbours beyond 2^53 apart, which could become equal as doubles.
    if (l.ex_type == ET_INT && r.ex_type == ET_INT)
        return int_value(compare_as(code, l.ex_cont.v_int, r.ex_cont.v_int));
    return float_value(compare_as(code, as_double(l), as_double(r)) ? 1.0 : 0.0);
}

// Both operands evaluated; false stops the evaluation.
bool binary(t_expr *x, t_atom_long code, const t_ex_ex &l, const t_ex_ex &r, t_ex_ex *out)
{
    const int op = static_cast<int>(code & 0xffff);
    if (!check_kind(x, l, op, "left") || !check_kind(x, r, op, "right"))
        return false;
    // This has to run before numeric_operands(), which refuses symbols. A symbol and a number are
    // unequal: for != both code == OP_EQ and same are false, so the result is 1.
    if ((code == OP_EQ || code == OP_NE) && (l.ex_type == ET_SYM || r.ex_type == ET_SYM)) {
        const bool same = l.ex_type == r.ex_type && l.ex_cont.v_sym == r.ex_cont.v_sym;
        *out = int_value((code == OP_EQ) == same);
        return true;
    }
    if (!numeric_operands(x, l, r, op))
        return false;
    const bool ints = l.ex_type == ET_INT && r.ex_type == ET_INT;
    switch (code) {
    case OP_ADD:
        *out = ints ? int_value(wrap(u(l.ex_cont.v_int) + u(r.ex_cont.v_int))) : float_value(as_double(l) + as_double(r));
        return true;
    case OP_SUB:
        *out = ints ? int_value(wrap(u(l.ex_cont.v_int) - u(r.ex_cont.v_int))) : float_value(as_double(l) - as_double(r));
        return true;
    case OP_MUL:
        *out = ints ? int_value(wrap(u(l.ex_cont.v_int) * u(r.ex_cont.v_int))) : float_value(as_double(l) * as_double(r));
        return true;
    case OP_DIV: {
        // With a float on the left, a zero divisor counts as 1 and no error is posted: 3.0 / 0 is
        // 3.0.
        if (l.ex_type == ET_FLT) {
            const double d = as_double(r);
            *out = float_value(l.ex_cont.v_flt / (d == 0.0 ? 1.0 : d));
            return true;
        }
        // With an integer on the left, a zero divisor posts an error, yet the evaluation continues
        // with the dividend: 7 / 0 gives 7 and 7 / 0.0 gives 7.0.
        if (as_double(r) == 0.0) {
            run_err(x, "divide by zero detected");
            *out = r.ex_type == ET_INT ? l : float_value(as_double(l));
            return true;
        }
        if (!ints) {
            *out = float_value(as_double(l) / as_double(r));
            return true;
        }
        const t_atom_long a = l.ex_cont.v_int, b = r.ex_cont.v_int;
        // The one quotient that overflows wraps like the other operators.
        *out = int_value(b == -1 ? wrap(0 - u(a)) : a / b);
        return true;
    }
    case OP_MOD: {
        const t_atom_long a = as_int(l);
        t_atom_long b = as_int(r);
        // The test follows the conversion to integer, so a divisor of 0.5 is caught too; the
        // result is then 0. A divisor of -1 is answered without %, because the smallest integer %
        // -1 overflows.
        if (b == 0) {
            run_err(x, "divide by zero detected");
            b = 1;
        }
        *out = int_value(b == -1 ? 0 : a % b);
        return true;
    }
    case OP_NE:
    case OP_EQ:
    case OP_GE:
    case OP_GT:
    case OP_LE:
    case OP_LT:
        *out = compare(code, l, r);
        return true;
    // ex_eval() has already evaluated both sides, so nothing is short-circuited: a store() on the
    // right takes effect even when the left is 0. Floats are truncated first, so 0.5 counts as
    // false.
    case OP_LAND:
        *out = int_value(as_int(l) && as_int(r));
        return true;
    case OP_LOR:
        *out = int_value(as_int(l) || as_int(r));
        return true;
    case OP_BAND:
        *out = int_value(as_int(l) & as_int(r));
        return true;
    case OP_BOR:
        *out = int_value(as_int(l) | as_int(r));
        return true;
    case OP_XOR:
        *out = int_value(as_int(l) ^ as_int(r));
        return true;
    // Shifting by 64 or more is undefined, so the count is masked to 0..63: 1 << 65 gives 2, and a
    // count of -1 means 63.
    case OP_SL:
        *out = int_value(wrap(u(as_int(l)) << (as_int(r) & 63)));
        return true;
    case OP_SR:
        *out = int_value(as_int(l) >> (as_int(r) & 63));
        return true;
    default:
        run_err(x, "ex_eval: unexpected type %d", static_cast<int>(ET_OP));
        return false;
    }
}

// ex_eval() sends three codes here, so the default branch below is OP_LNOT.
bool unary(t_expr *x, t_atom_long code, const t_ex_ex &v, t_ex_ex *out)
{
    const int op = static_cast<int>(code & 0xffff);
    if (!check_kind(x, v, op, "left"))
        return false;
    if (v.ex_type == ET_SYM) {
        run_err(x, "ex_eval(%d): bad left type %lld", op, v.ex_type);
        return false;
    }
    switch (code) {
    // Subtracting from 0 in unsigned form lets the smallest integer negate to itself instead of
    // overflowing.
    case OP_NEG:
        *out = v.ex_type == ET_INT ? int_value(wrap(0 - u(v.ex_cont.v_int))) : float_value(-v.ex_cont.v_flt);
        return true;
    case OP_NOT:
        *out = int_value(~as_int(v));
        return true;
    default: // logical not: a float is 0 only when it is exactly 0.0
        *out = int_value(v.ex_type == ET_INT ? v.ex_cont.v_int == 0 : v.ex_cont.v_flt == 0.0);
        return true;
    }
}

// Takes the function node at pos, evaluates the f_argc subtrees behind it in order, and returns
// the node after the last one. The called function has to fill r itself.
t_ex_ex *call(t_expr *x, t_ex_ex *pos, t_ex_ex *r)
{
    const t_ex_func *f = pos->ex_cont.v_func;
    if (!f) {
        run_err(x, "ex_eval: unexpected type %d", static_cast<int>(ET_FUNC));
        return nullptr;
    }
    if (f->f_argc > kMaxFunctionArgs) {
        run_err(x, "eval_func: asking too many arguments");
        return nullptr;
    }
    t_ex_ex args[kMaxFunctionArgs];
    ++pos;
    for (long i = 0; i < f->f_argc; ++i) {
        args[i] = t_ex_ex{};
        if (!(pos = ex_eval(x, pos, &args[i])))
            return nullptr;
    }
    if (f->f_owner) {
        using owned_fn = void (*)(t_object *, long, t_ex_ex *, t_ex_ex *, t_expr *);
        // An owned function takes its owner as an extra first parameter. The cast has to match the
        // signature the function was defined with, since a call through another type is undefined.
        reinterpret_cast<owned_fn>(f->f_func)(f->f_owner, static_cast<long>(f->f_argc), args, r, x);
    } else {
        using builtin_fn = void (*)(long, t_ex_ex *, t_ex_ex *, t_expr *);
        reinterpret_cast<builtin_fn>(f->f_func)(static_cast<long>(f->f_argc), args, r, x);
    }
    return pos;
}

}

extern "C" {

// Truncates towards zero, so -3.9 becomes -3. Casting a NaN or an out-of-range double is
// undefined, hence the cases sorted out before the cast; the NaN needs its own test because it
// fails both comparisons.
t_atom_long ex_toint(double f)
{
    constexpr double two63 = 9223372036854775808.0;
    if (std::isnan(f))
        return 0;
    if (f >= two63)
        return std::numeric_limits<t_atom_long>::max();
    if (f <= -two63)
        return std::numeric_limits<t_atom_long>::min();
    return static_cast<t_atom_long>(f);
}

// Only reports: stopping is up to the caller, which returns false or nullptr, or carries on as the
// division by zero does. Text beyond the buffer is cut off, and passing it on through "%s" keeps
// percent signs in a table name from being read as formats.
void run_err(t_expr *x, const char *fmt, ...)
{
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    object_error(x, "%s", text);
}

// Evaluates the subtree at pos into r and returns the node after it, which is how a parent finds
// its next operand. For the nodes +, 2, *, 3, 4, end, the left is 2, the recursion gives 12, r
// becomes 14 and the end node is returned. On nullptr an error has been posted and r must not be
// used.
t_ex_ex *ex_eval(t_expr *x, t_ex_ex *pos, t_ex_ex *r)
{
    if (!pos) {
        run_err(x, "ex_eval: not enough nodes 1\n");
        return nullptr;
    }
    switch (pos->ex_type) {
    case ET_INT:
    case ET_FLT:
    case ET_SYM:
        *r = *pos;
        return pos + 1;
    case ET_II:
    case ET_FI:
    case ET_VSYM: {
        const t_atom_long k = pos->ex_cont.v_int;
        if (k < 0 || k > 8) {
            run_err(x, "ex_eval: inlet number not set\n");
            return nullptr;
        }
        // The union is copied whole and the tag comes from the node, with no conversion, so the
        // inlet's slot must already hold the member that the node type calls for.
        r->ex_cont = x->exp_var[k].ex_cont;
        r->ex_type = pos->ex_type == ET_II ? ET_INT : pos->ex_type == ET_FI ? ET_FLT : ET_SYM;
        if (r->ex_type == ET_SYM && !r->ex_cont.v_sym)
            r->ex_cont.v_sym = gensym("");
        return pos + 1;
    }
    case ET_TBL:
    case ET_SI: {
        t_symbol *name = pos->ex_cont.v_sym;
        // An ET_TBL node carries the table's name, while ET_SI carries an inlet number whose
        // current symbol names the table, so the table can change between evaluations.
        if (pos->ex_type == ET_SI) {
            const t_atom_long k = pos->ex_cont.v_int;
            name = k >= 0 && k <= 8 ? x->exp_var[k].ex_cont.v_sym : nullptr;
            if (!name) {
                run_err(x, "no string for inlet %lld", k);
                return nullptr;
            }
        }
        t_ex_ex index{};
        t_ex_ex *next = ex_eval(x, pos + 1, &index);
        if (!next || !table_read(x, name, index, r))
            return nullptr;
        return next;
    }
    case ET_FUNC:
        return call(x, pos, r);
    case ET_OP: {
        const t_atom_long code = pos->ex_cont.v_int;
        t_ex_ex left{};
        t_ex_ex *next = ex_eval(x, pos + 1, &left);
        if (!next)
            return nullptr;
        if (code == OP_NEG || code == OP_NOT || code == OP_LNOT)
            return unary(x, code, left, r) ? next : nullptr;
        // Unary operators have returned by now, so a second operand is required; the end marker
        // here means that the expression ran out of nodes.
        if (next->ex_type == ET_END) {
            run_err(x, "ex_eval: not enough nodes 2\n");
            return nullptr;
        }
        t_ex_ex right{};
        next = ex_eval(x, next, &right);
        if (!next || !binary(x, code, left, right, r))
            return nullptr;
        return next;
    }
    default:
        run_err(x, "ex_eval: unexpected type %d", static_cast<int>(pos->ex_type));
        return nullptr;
    }
}

}
