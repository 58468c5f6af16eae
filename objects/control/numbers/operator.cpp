/*
 * Builds the operator box classes from one table, kOps. obj2_init makes an integer class for each
 * entry and a float class for those that have one, with the operator as a template parameter, so
 * the methods choose their formula at compile time. binop_new picks the class from the type of the
 * first creation argument. After that the left inlet stores an operand and triggers the result,
 * while the right inlet just stores. The right operand is prepared when stored, not when used, so
 * constructor and inlet methods have to apply the same preparation.
 */
#include "objects/control/numbers/operator.h"

#include "objects/control/common/control_common.h"
#include "objects/control/common/fuzzy_attr.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/inlet.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// For / and % right is never 0: binop_new and int_in1_nonzero both replace it with 1, and
// int_result divides without testing.
struct binop_int {
    t_object ob;
    t_atom_long left;
    t_atom_long right;
    void *out;
};

// Float / keeps the reciprocal of its right operand.
struct binop_float {
    t_object ob;
    double left;
    double right;
    void *out;
};

// Keeps both operands as given. The tolerance sits in fuzzy, whose offset is passed to the
// attribute code in make_float_class.
struct binop_fuzzy {
    t_object ob;
    double left;
    double right;
    fuzzy_value fuzzy;
    void *out;
};

enum class op_kind {
    plus, minus, times, div, greater, greatereq, less, lesseq, equals, notequals,
    logand, bitand_, logor, bitor_, modulo, shiftright, shiftleft
};

// The float flavour of an operator.
enum class float_kind { none, arithmetic, comparison, tolerant };

// name is the class name shown in the box; word is the spelled-out form used for c_filename and
// the name table. The position of an entry in kOps is the index used throughout construction.
struct op_info {
    const char *name;
    const char *word;
    op_kind kind;
    float_kind flt;
};

// In the creation order of the integer classes.
constexpr op_info kOps[] = {
    {"+", "plus", op_kind::plus, float_kind::arithmetic},
    {"-", "minus", op_kind::minus, float_kind::arithmetic},
    {"*", "times", op_kind::times, float_kind::arithmetic},
    {"/", "div", op_kind::div, float_kind::arithmetic},
    {">", "greaterthan", op_kind::greater, float_kind::comparison},
    {">=", "greaterthaneq", op_kind::greatereq, float_kind::tolerant},
    {"<", "lessthan", op_kind::less, float_kind::comparison},
    {"<=", "lessthaneq", op_kind::lesseq, float_kind::tolerant},
    {"==", "equals", op_kind::equals, float_kind::tolerant},
    {"!=", "notequals", op_kind::notequals, float_kind::tolerant},
    {"&&", "logand", op_kind::logand, float_kind::none},
    {"&", "bitand", op_kind::bitand_, float_kind::none},
    {"||", "logor", op_kind::logor, float_kind::none},
    {"|", "bitor", op_kind::bitor_, float_kind::none},
    {"%", "modulo", op_kind::modulo, float_kind::arithmetic},
    {">>", "shiftright", op_kind::shiftright, float_kind::none},
    {"<<", "shiftleft", op_kind::shiftleft, float_kind::none},
};
// Taken from the table, so a new entry also enlarges the class arrays and the set of integer
// classes.
constexpr int kOpCount = sizeof kOps / sizeof kOps[0];

// Both arrays share the index of kOps. The float entry stays null for operators marked
// float_kind::none, and binop_new turns those away before looking it up.
t_class *s_int_classes[kOpCount];
t_class *s_float_classes[kOpCount];

// + - * wrap around in two's complement; the one quotient that overflows
// (INT64_MIN / -1) gives INT64_MIN and its remainder 0.
template <op_kind K>
t_atom_long int_result(t_atom_long l, t_atom_long r)
{
    using u = t_atom_ulong;
    // Signed overflow is undefined in C++, so these operations go through the unsigned type. The
    // shifts use the low six bits of the count, which keeps it within 0 to 63: a count of 65
    // shifts by 1 and -1 by 63. Quotients are cut towards zero and remainders take the sign of the
    // left operand, so -7 / 2 is -3 and -7 % 3 is -1.
    if constexpr (K == op_kind::plus)
        return static_cast<t_atom_long>(static_cast<u>(l) + static_cast<u>(r));
    else if constexpr (K == op_kind::minus)
        return static_cast<t_atom_long>(static_cast<u>(l) - static_cast<u>(r));
    else if constexpr (K == op_kind::times)
        return static_cast<t_atom_long>(static_cast<u>(l) * static_cast<u>(r));
    else if constexpr (K == op_kind::div)
        return r == -1 ? static_cast<t_atom_long>(0 - static_cast<u>(l)) : l / r;
    else if constexpr (K == op_kind::modulo)
        return r == -1 ? 0 : l % r;
    else if constexpr (K == op_kind::greater)
        return l > r;
    else if constexpr (K == op_kind::greatereq)
        return l >= r;
    else if constexpr (K == op_kind::less)
        return l < r;
    else if constexpr (K == op_kind::lesseq)
        return l <= r;
    else if constexpr (K == op_kind::equals)
        return l == r;
    else if constexpr (K == op_kind::notequals)
        return l != r;
    else if constexpr (K == op_kind::logand)
        return l != 0 && r != 0;
    else if constexpr (K == op_kind::bitand_)
        return l & r;
    else if constexpr (K == op_kind::logor)
        return l != 0 || r != 0;
    else if constexpr (K == op_kind::bitor_)
        return l | r;
    else if constexpr (K == op_kind::shiftright)
        return l >> (r & 63);
    else
        return static_cast<t_atom_long>(static_cast<u>(l) << (r & 63));
}

// Division is a multiplication here: 10 divided by 4 arrives as l = 10 and r = 0.25 and gives 2.5.
// The last branch is %, where fmod keeps the sign of the left operand; comparisons never come
// here, as float_bang sends them to compare_result.
template <op_kind K>
double float_result(double l, double r)
{
    if constexpr (K == op_kind::plus)
        return l + r;
    else if constexpr (K == op_kind::minus)
        return l - r;
    else if constexpr (K == op_kind::times)
        return l * r;
    else if constexpr (K == op_kind::div)
        return l * r; // r holds the reciprocal
    else
        return std::fmod(l, r);
}

// Exact comparison, sent out as 1 or 0. With a NaN on either side != gives 1 and the others give
// 0. The last branch stands for !=, so another operator must not be instantiated here without its
// own case.
template <op_kind K>
t_atom_long compare_result(double l, double r)
{
    if constexpr (K == op_kind::greater)
        return l > r;
    else if constexpr (K == op_kind::greatereq)
        return l >= r;
    else if constexpr (K == op_kind::less)
        return l < r;
    else if constexpr (K == op_kind::lesseq)
        return l <= r;
    else if constexpr (K == op_kind::equals)
        return l == r;
    else
        return l != r;
}

// Values that fuzzy_floatcmp accepts as equal also satisfy >= and <=: if 0.9 and 1 match within t,
// >= gives 1 although 0.9 is smaller. == and != rest on that test alone and stay exact opposites.
template <op_kind K>
t_atom_long tolerant_result(double l, double r, double t)
{
    if constexpr (K == op_kind::greatereq)
        return l >= r || fuzzy_floatcmp(l, r, t);
    else if constexpr (K == op_kind::lesseq)
        return l <= r || fuzzy_floatcmp(l, r, t);
    else if constexpr (K == op_kind::equals)
        return fuzzy_floatcmp(l, r, t);
    else
        return !fuzzy_floatcmp(l, r, t);
}

/* Integer classes. */

template <op_kind K>
void int_bang(binop_int *x)
{
    // Works from the stored operands and changes neither, so repeated bangs give the same result.
    outlet_int(x->out, int_result<K>(x->left, x->right));
}

template <op_kind K>
void int_int(binop_int *x, t_atom_long n)
{
    // The left operand is kept, so a bang after a new right operand recalculates with it: for +, 3
    // at the left, 4 at the right and a bang give 7.
    x->left = n;
    int_bang<K>(x);
}

template <op_kind K>
void int_float(binop_int *x, double f)
{
    // Converted before it is stored; an integer class never calculates with a fraction.
    int_int<K>(x, control_trunc(f));
}

void int_set(binop_int *x, t_atom_long n)
{
    // No output: the operand waits for a bang.
    x->left = n;
}

void int_in1(binop_int *x, t_atom_long n)
{
    // Stores 0 as it is, which suits the operators that do not divide.
    x->right = n;
}

// The right operand of / and %: a divisor of 0 is kept as 1.
void int_in1_nonzero(binop_int *x, t_atom_long n)
{
    x->right = n ? n : 1;
}

/* Float classes. */

template <op_kind K>
void float_bang(binop_float *x)
{
    // The outlet type chosen in binop_new has to agree with this split: "int" for > and <, "float"
    // for the arithmetic operators.
    if constexpr (K == op_kind::greater || K == op_kind::less)
        outlet_int(x->out, compare_result<K>(x->left, x->right));
    else
        outlet_float(x->out, float_result<K>(x->left, x->right));
}

template <op_kind K>
void float_float(binop_float *x, double f)
{
    x->left = f;
    float_bang<K>(x);
}

template <op_kind K>
void float_int(binop_float *x, t_atom_long n)
{
    // Integers beyond 2 to the power 53 may be rounded by this conversion.
    float_float<K>(x, static_cast<double>(n));
}

void float_set(binop_float *x, double f)
{
    x->left = f;
}

void float_ft1(binop_float *x, double f)
{
    x->right = f;
}

void float_ft1_reciprocal(binop_float *x, double f)
{
    // float_result multiplies by this value, so the division is done once here and not for every
    // left operand. A 4 is stored as 0.25; a 0 becomes infinity.
    x->right = 1. / f;
}

/* Tolerant float classes: only a float at the left inlet uses the
   tolerance; int and bang compare exactly. */

template <op_kind K>
void fuzzy_bang(binop_fuzzy *x)
{
    outlet_int(x->out, compare_result<K>(x->left, x->right));
}

template <op_kind K>
void fuzzy_int(binop_fuzzy *x, t_atom_long n)
{
    x->left = static_cast<double>(n);
    fuzzy_bang<K>(x);
}

template <op_kind K>
void fuzzy_float(binop_fuzzy *x, double f)
{
    x->left = f;
    const double t = x->fuzzy.tolerance;
    // A tolerance of exactly 0 takes the same exact path as int and bang, without calling
    // fuzzy_floatcmp.
    outlet_int(x->out, t == 0. ? compare_result<K>(x->left, x->right) : tolerant_result<K>(x->left, x->right, t));
}

void fuzzy_set(binop_fuzzy *x, double f)
{
    x->left = f;
}

void fuzzy_ft1(binop_fuzzy *x, double f)
{
    x->right = f;
}

t_zov_err fuzzy_attr_set(binop_fuzzy *x, void *, long ac, t_atom *av)
{
    return fuzzy_value_set(&x->fuzzy, ac, av);
}

/* Shared methods. */

void binop_assist(t_object *x, void *, long which, long index, char *text)
{
    // The three object structs begin with a t_object, so one method serves them all and reads the
    // operator from the class name. A ">=" box shows "Result = Left >= Right".
    if (which == kAssistOutlet)
        snprintf_zero(text, kAssistSize, "Result = Left %s Right", object_classname(x)->s_name);
    else if (index == 0)
        strncpy_zero(text, "Set Left Operand, Trigger the Calculation", kAssistSize);
    else
        strncpy_zero(text, "Set Right Operand", kAssistSize);
}

long binop_opname(t_object *x, char *text)
{
    // A null text is skipped. The caller's buffer has to hold the class name and its terminator;
    // the names in kOps have at most two characters.
    if (text)
        std::strcpy(text, object_classname(x)->s_name);
    return 0;
}

/* Construction. */

void *binop_new(int index, long ac, t_atom *av)
{
    // Just the first argument decides: "+ 0.5" makes a float object, "+ 5" an integer one, and a
    // missing or symbol argument an integer one with 0 at the right.
    const op_info &op = kOps[index];
    const t_atom *arg = ac > 0 && av ? &av[0] : nullptr;
    if (arg && arg->a_type == ATOM_FLOAT) {
        // Logic, bit and shift operators have no float class to allocate from, so creation stops
        // here with a message. No object exists yet, hence the error is attached to the one bound
        // to "#B".
        if (op.flt == float_kind::none) {
            object_error(gensym("#B")->s_thing, "int only");
            return nullptr;
        }
        const double right = arg->a_w.w_float;
        if (op.flt == float_kind::tolerant) {
            auto *x = static_cast<binop_fuzzy *>(object_alloc(s_float_classes[index]));
            if (!x)
                return nullptr;
            x->left = 0.;
            x->right = right;
            x->out = outlet_new(x, "int");
            // Adds the right inlet; its floats arrive as "ft1". The integer objects below use
            // intin and "in1" in the same way.
            floatin(x, 1);
            // The tolerance needs its initial value before the attribute arguments are read, or a
            // tolerance typed in the box would be overwritten.
            fuzzy_value_init(&x->fuzzy);
            attr_args_process(x, ac, av);
            return x;
        }
        auto *x = static_cast<binop_float *>(object_alloc(s_float_classes[index]));
        if (!x)
            return nullptr;
        x->left = 0.;
        x->right = right;
        x->out = outlet_new(x, op.flt == float_kind::arithmetic ? "float" : "int");
        floatin(x, 1);
        // The argument gets the form the methods expect: "/ 4." stores 0.25, as
        // float_ft1_reciprocal does for later values, and "% 0." stores 1.
        if (op.kind == op_kind::div)
            x->right = 1. / x->right;
        else if (op.kind == op_kind::modulo && x->right == 0.)
            x->right = 1.;
        return x;
    }
    auto *x = static_cast<binop_int *>(object_alloc(s_int_classes[index]));
    if (!x)
        return nullptr;
    x->left = 0;
    x->right = arg && arg->a_type == ATOM_LONG ? arg->a_w.w_long : 0;
    x->out = outlet_new(x, "int");
    intin(x, 1);
    // Same rule as int_in1_nonzero. It also covers a box without an argument: / then passes the
    // left operand through and % gives 0.
    if ((op.kind == op_kind::div || op.kind == op_kind::modulo) && x->right == 0)
        x->right = 1;
    return x;
}

// The constructor is not told which operator it is for, so each operator gets its own instance
// with the index built in. The integer and float classes of an operator share it, and binop_new
// decides between them.
template <int I>
void *op_new(t_symbol *, long ac, t_atom *av)
{
    return binop_new(I, ac, av);
}

template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

t_class *new_class(int index, method ctor, long size)
{
    t_class *c = class_new(kOps[index].name, ctor, nullptr, size, nullptr, ATOM_VARARGS, 0);
    // Both classes of an operator carry the same word, for example "div" for "/".
    if (c)
        c->c_filename = gensym(kOps[index].word);
    return c;
}

void add_common(t_class *c)
{
    class_addmethod(c, M(binop_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    class_addmethod(c, M(binop_opname), "opname", ATOM_PRIVATE, 0);
}

template <int I>
void make_int_class()
{
    // A compile-time constant, since it selects the method templates registered below.
    constexpr op_kind K = kOps[I].kind;
    t_class *c = new_class(I, M(op_new<I>), sizeof(binop_int));
    if (!c)
        return;
    class_addmethod(c, M(int_int<K>), "int", ATOM_LONG, 0);
    class_addmethod(c, M(int_bang<K>), "bang", 0);
    class_addmethod(c, M(int_set), "set", ATOM_LONG, 0);
    class_addmethod(c, M(int_float<K>), "float", ATOM_FLOAT, 0);
    class_addmethod(c, M(int_in1), "in1", ATOM_LONG, 0);
    add_common(c);
    // A second "in1" for / and %, added after the plain one. This is the version that has to be in
    // effect, because int_result relies on a non-zero divisor.
    if constexpr (K == op_kind::div || K == op_kind::modulo)
        class_addmethod(c, M(int_in1_nonzero), "in1", ATOM_LONG, 0);
    class_register(gensym("box"), c);
    t_symbol *word = gensym(kOps[I].word);
    // Links the symbol to its word in the name table, such as "+" to "plus".
    nametab_add(gensym(kOps[I].name), word, word, nullptr);
    // Set last, once the class is complete; for index 0 it also tells obj2_init that the work has
    // been done.
    s_int_classes[I] = c;
}

// Registered under a name the integer class already holds: refused, and
// reached only through the operator's constructor.
template <int I>
void make_float_class()
{
    constexpr op_kind K = kOps[I].kind;
    constexpr float_kind F = kOps[I].flt;
    t_class *c = nullptr;
    // The object size given here has to match the struct binop_new casts to for the same
    // float_kind: binop_fuzzy for tolerant operators, binop_float for the others.
    if constexpr (F == float_kind::tolerant) {
        c = new_class(I, M(op_new<I>), sizeof(binop_fuzzy));
        if (!c)
            return;
        class_addmethod(c, M(fuzzy_int<K>), "int", ATOM_LONG, 0);
        class_addmethod(c, M(fuzzy_bang<K>), "bang", 0);
        class_addmethod(c, M(fuzzy_set), "set", ATOM_FLOAT, 0);
        class_addmethod(c, M(fuzzy_float<K>), "float", ATOM_FLOAT, 0);
        class_addmethod(c, M(fuzzy_ft1), "ft1", ATOM_FLOAT, 0);
        add_common(c);
        fuzzy_class_addattr(c, offsetof(binop_fuzzy, fuzzy), M(fuzzy_attr_set));
    } else {
        c = new_class(I, M(op_new<I>), sizeof(binop_float));
        if (!c)
            return;
        class_addmethod(c, M(float_int<K>), "int", ATOM_LONG, 0);
        class_addmethod(c, M(float_bang<K>), "bang", 0);
        class_addmethod(c, M(float_set), "set", ATOM_FLOAT, 0);
        class_addmethod(c, M(float_float<K>), "float", ATOM_FLOAT, 0);
        // For / the right inlet has to store a reciprocal, because the constructor and
        // float_result work with one.
        class_addmethod(c, M(K == op_kind::div ? float_ft1_reciprocal : float_ft1), "ft1", ATOM_FLOAT, 0);
        add_common(c);
    }
    class_register(gensym("box"), c);
    s_float_classes[I] = c;
}

// A fold over the comma operator runs from left to right, so the classes are created in the order
// of the indices.
template <int... I>
void make_int_classes(std::integer_sequence<int, I...>)
{
    (make_int_class<I>(), ...);
}

// The float classes in their own order: + - * / > < %, then the tolerant ones.
template <int... I>
void make_float_classes(std::integer_sequence<int, I...>)
{
    (make_float_class<I>(), ...);
}

// Evaluated at compile time in obj2_init. A name not in kOps gives -1, and using that as an index
// in make_float_class fails to compile, so a misspelling cannot get through.
constexpr int index_of(const char *name)
{
    for (int i = 0; i < kOpCount; ++i) {
        if (std::string_view(kOps[i].name) == name)
            return i;
    }
    return -1;
}

}

extern "C" {

void obj2_init(void)
{
    if (s_int_classes[0])
        return;
    // The integer classes go first so that they take the operator names; the float classes count
    // on those names being held.
    make_int_classes(std::make_integer_sequence<int, kOpCount>{});
    // The names become table positions, "+" 0 and "%" 14 for instance. An operator given a
    // float_kind in kOps has to be listed here too, otherwise its float class is never made and
    // binop_new has nothing to allocate from.
    make_float_classes(std::integer_sequence<int, index_of("+"), index_of("-"), index_of("*"), index_of("/"),
                                            index_of(">"), index_of("<"), index_of("%"), index_of(">="),
                                            index_of("<="), index_of("=="), index_of("!=")>{});
}

}
