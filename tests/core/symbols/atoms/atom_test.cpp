/*
 * Checks the atom functions through tables of inputs and expected results: setters and getters,
 * conversions, equality, class tests, array allocation, conversion to text and placeholder
 * replacement. Every test runs on a fixture that starts the kernel first, since symbols, objects
 * and console output depend on it. Most text checks go through one helper, which lets the library
 * allocate the text, compares the reported size and frees the block. Output variables usually
 * start with a marker value such as 7, 9 or 42, so a result that was never written shows up.
 * Memory handed over by a call is freed in the test that receives it, which keeps leak reports
 * meaningful.
 */
#include "core/symbols/atoms/atom.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/fake_object.h"
#include "support/kernel_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using zov_test::fake_object;
using zov_test::L;
using zov_test::F;
using zov_test::S;
using zov_test::O;
using zov_test::T;
using zov_test::DS;
using zov_test::bad_object_text;

// The tag alone carries the meaning of these two atoms, so one constant of each can be shared by
// the tables below.
const atom SEMI = T(ATOM_SEMICOLON);
const atom COMMA = T(ATOM_COMMA);

// Turns a list into text and returns it as a std::string, so that a table row can compare it
// directly. The flags and precision go straight through; -1 leaves the number of decimals to the
// library and its flags. The library's block is copied and freed here, so callers own nothing.
std::string text_of(std::vector<atom> atoms, long flags = 0, long precision = -1)
{
    // Size 0 together with a null pointer asks the library to allocate the text itself; a stale
    // value in either could be taken for a caller's buffer.
    long size = 0;
    char *text = nullptr;
    EXPECT_EQ(atom_gettext_precision(static_cast<long>(atoms.size()), atoms.data(), &size, &text,
                                     flags, precision),
              ERR_NONE);
    // A null text would crash the std::string constructor, so it becomes a marker that no expected
    // text matches.
    if (!text)
        return "<null>";
    std::string s(text);
    // The reported size counts the terminating zero: "1." comes back with size 3.
    EXPECT_EQ(size, static_cast<long>(s.size() + 1));
    sysmem_freeptr(text);
    return s;
}

// Kernel start is repeated before each test in the process, so kernel_init has to bear being
// called again. Tests that build symbols or classes need this fixture rather than a plain TEST.
class AtomTest : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
};

// One atom is reused for all four setters, so each has to replace both the tag and the value left
// by the one before.
TEST_F(AtomTest, setters_set_tag_and_value_and_refuse_null)
{
    atom a;
    EXPECT_EQ(atom_setlong(&a, -5), ERR_NONE);
    EXPECT_EQ(a.a_type, ATOM_LONG);
    EXPECT_EQ(a.a_w.w_long, -5);
    EXPECT_EQ(atom_setfloat(&a, 1.25), ERR_NONE);
    EXPECT_EQ(a.a_type, ATOM_FLOAT);
    EXPECT_EQ(a.a_w.w_float, 1.25);
    EXPECT_EQ(atom_setsym(&a, gensym("x")), ERR_NONE);
    EXPECT_EQ(a.a_type, ATOM_SYMBOL);
    EXPECT_EQ(a.a_w.w_sym, gensym("x"));
    // The atom's own address serves as a handy non-null pointer. It is no object, so this also
    // shows that the setter stores the pointer without looking at what it points to.
    EXPECT_EQ(atom_setobj(&a, &a), ERR_NONE);
    EXPECT_EQ(a.a_type, ATOM_OBJECT);
    EXPECT_EQ(a.a_w.w_obj, &a);

    EXPECT_EQ(atom_setlong(nullptr, 1), ERR_BAD_POINTER);
    EXPECT_EQ(atom_setfloat(nullptr, 1), ERR_BAD_POINTER);
    EXPECT_EQ(atom_setsym(nullptr, ps_), ERR_BAD_POINTER);
    EXPECT_EQ(atom_setobj(nullptr, nullptr), ERR_BAD_POINTER);
}

// A null atom reads as zero or as a null object, but the symbol getter answers ps_ rather than
// null. Callers may rely on getting a symbol back.
TEST_F(AtomTest, getters_of_null_atom)
{
    EXPECT_EQ(atom_gettype(nullptr), 0);
    EXPECT_EQ(atom_getlong(nullptr), 0);
    EXPECT_EQ(atom_getfloat(nullptr), 0.0);
    EXPECT_EQ(atom_getsym(nullptr), ps_);
    EXPECT_EQ(atom_getobj(nullptr), nullptr);
    EXPECT_EQ(atom_getcharfix(nullptr), 0);
    EXPECT_EQ(atom_toint(nullptr), 0);
    EXPECT_EQ(atom_tofloat(nullptr), 0.0);
}

// Two families of conversion are held side by side. atom_getlong and atom_getfloat also read a
// number at the start of a symbol's name, while atom_toint and atom_tofloat give 0 for every
// symbol: "12abc" is 12 for the first pair and 0 for the second.
TEST_F(AtomTest, numeric_conversions_per_tag)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        const char *what;
        atom a;
        t_atom_long as_long;
        double as_float;
        t_atom_long to_int;
        double to_float;
        // Ints are clipped to 0..255, so 300 gives 255 and -3 gives 0. Floats are first scaled by
        // 255 and then truncated and clipped: 0.5 becomes 127.5 and then 127, while 2.0 ends at
        // 255.
        long charfix;
    };
    // Floats are truncated toward zero (-2.9 gives -2) and saturate at the ends of the int range
    // (1e300 gives LLONG_MAX). The int 9007199254740993 is 2^53 + 1, which a double cannot hold.
    // The int getters must return it exactly, so they cannot go through a double, while the float
    // getters give the neighbour ending in 992.
    const row rows[] = {
        {"int", L(7), 7, 7.0, 7, 7.0, 7},
        {"int above 255", L(300), 300, 300.0, 300, 300.0, 255},
        {"negative int", L(-3), -3, -3.0, -3, -3.0, 0},
        {"int beyond double precision", L(9007199254740993LL), 9007199254740993LL,
         9007199254740992.0, 9007199254740993LL, 9007199254740992.0, 255},
        {"float", F(2.9), 2, 2.9, 2, 2.9, 255},
        {"negative float", F(-2.9), -2, -2.9, -2, -2.9, 0},
        {"half", F(0.5), 0, 0.5, 0, 0.5, 127},
        {"two", F(2.0), 2, 2.0, 2, 2.0, 255},
        {"huge float", F(1e300), LLONG_MAX, 1e300, LLONG_MAX, 1e300, 255},
        {"huge negative float", F(-1e300), LLONG_MIN, -1e300, LLONG_MIN, -1e300, 0},
        {"symbol with number prefix", S("12abc"), 12, 12.0, 0, 0.0, 0},
        {"symbol float", S("-1.5"), -1, -1.5, 0, 0.0, 0},
        {"symbol int read as float", S("3"), 3, 3.0, 0, 0.0, 0},
        {"symbol float text read as int", S("4.75"), 4, 4.75, 0, 0.0, 0},
        {"semicolon", SEMI, 0, 0.0, 0, 0.0, 0},
        {"dollar", T(ATOM_DOLLAR, 3), 0, 0.0, 0, 0.0, 0},
        {"no type", T(ATOM_NONE), 0, 0.0, 0, 0.0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(atom_getlong(&r.a), r.as_long);
        EXPECT_EQ(atom_getfloat(&r.a), r.as_float);
        EXPECT_EQ(atom_toint(&r.a), r.to_int);
        EXPECT_EQ(atom_tofloat(&r.a), r.to_float);
        EXPECT_EQ(atom_getcharfix(&r.a), r.charfix);
    }

    // NaN stays out of the table because it never equals itself, so the float comparisons there
    // would fail even on a correct result. The integer results have to be 0, not a saturated
    // limit.
    atom n = F(nan);
    EXPECT_EQ(atom_getlong(&n), 0);
    EXPECT_EQ(atom_toint(&n), 0);
    EXPECT_EQ(atom_getcharfix(&n), 0);
}

// A number in a symbol is read as a float and then widened, so "0.1" does not give the double 0.1.
// The second check proves that the two really differ; without it the first would also pass if both
// values were the same.
TEST_F(AtomTest, symbol_numbers_are_read_in_single_precision)
{
    atom a = S("0.1");
    EXPECT_EQ(atom_getfloat(&a), static_cast<double>(0.1f));
    EXPECT_NE(atom_getfloat(&a), 0.1);
    atom pi = S("3.14159265358979");
    EXPECT_EQ(atom_getfloat(&pi), static_cast<double>(3.14159265358979f));
}

// Only the symbol tag yields a symbol. A dollar symbol carries a name too but answers ps_, and a
// string object is not turned into a symbol of its text. The object getter hands back the stored
// pointer without checking it, as the dead target shows.
TEST_F(AtomTest, getsym_and_getobj_per_tag)
{
    fake_object str("string");
    t_object target{}; // not a live object: its magic is 0
    struct row {
        const char *what;
        atom a;
        symbol *sym;
        void *obj;
    };
    const row rows[] = {
        {"symbol", S("foo"), gensym("foo"), nullptr},
        {"int", L(1), ps_, nullptr},
        {"float", F(1), ps_, nullptr},
        {"object", O(&target), ps_, &target},
        {"null object", O(nullptr), ps_, nullptr},
        {"string object", O(str.ptr()), ps_, str.ptr()},
        {"dollar symbol", DS("1-x"), ps_, nullptr},
        {"comma", COMMA, ps_, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(atom_getsym(&r.a), r.sym);
        EXPECT_EQ(atom_getobj(&r.a), r.obj);
        EXPECT_EQ(atom_gettype(&r.a), r.a.a_type);
    }
}

// A copy has to carry over tag and value for ints, symbols and floats alike.
TEST_F(AtomTest, copy_copies_atoms_and_ignores_empty_requests)
{
    atom src[3] = {L(1), S("a"), F(2.5)};
    atom dst[3] = {L(0), L(0), L(0)};
    atom_copy(3, src, dst);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dst[i].a_type, src[i].a_type);
        // w_long is read for the symbol and float atoms too. The check relies on all value members
        // sharing the same storage, so it compares the raw bits whatever the tag.
        EXPECT_EQ(dst[i].a_w.w_long, src[i].a_w.w_long);
    }
    // A count of 0 or less, or a null pointer on either side, makes the copy do nothing. The value
    // 9 would be overwritten by src[0], which is 1, if one of the first two calls copied an atom.
    atom keep = L(9);
    atom_copy(0, src, &keep);
    atom_copy(-1, src, &keep);
    atom_copy(1, nullptr, &keep);
    atom_copy(1, src, nullptr);
    EXPECT_EQ(keep.a_w.w_long, 9);
}

// Two atoms can be equal only as ints, floats or symbols. The same object, two semicolons or two
// identical dollar atoms compare as different, so this function is no test for identical content
// in general.
TEST_F(AtomTest, equality_rules)
{
    t_object target{}; // not a live object: its magic is 0
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        const char *what;
        atom a, b;
        long equal;
    };
    // An int equals a float when the truncated float is that int and the fraction left over is
    // tiny. 3.0005 truncates to 3 with 0.0005 left and matches; 2.9995 is just as near but
    // truncates to 2 and does not; 3.002 leaves too much. Two floats get no such tolerance. NaN
    // must not match 0, although its int conversion gives 0.
    const row rows[] = {
        {"same ints", L(3), L(3), 1},
        {"different ints", L(3), L(4), 0},
        {"int and float of the same value", L(3), F(3.0), 1},
        {"float just above the int", F(3.0005), L(3), 1},
        {"float just below the int", L(3), F(2.9995), 0},
        {"negative float just beyond", L(-1), F(-1.0005), 1},
        {"negative float truncating elsewhere", L(-1), F(-0.9995), 0},
        {"fraction too large", L(3), F(3.002), 0},
        {"float out of int range", L(LLONG_MAX), F(1e19), 0},
        {"nan and int", L(0), F(nan), 0},
        {"same floats", F(1.5), F(1.5), 1},
        {"different floats", F(1.5), F(1.5000001), 0},
        {"nan with itself", F(nan), F(nan), 0},
        {"same symbol", S("a"), S("a"), 1},
        {"different symbols", S("a"), S("b"), 0},
        {"int and numeric symbol", L(0), S("0"), 0},
        {"same object", O(&target), O(&target), 0},
        {"semicolons", SEMI, SEMI, 0},
        {"same dollar", T(ATOM_DOLLAR, 1), T(ATOM_DOLLAR, 1), 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(atom_equal(&r.a, &r.b), r.equal);
        // The comparison has to be symmetric, so every row is tried in both orders, mixed int and
        // float pairs included.
        EXPECT_EQ(atom_equal(&r.b, &r.a), r.equal);
    }
    atom one = L(1);
    EXPECT_EQ(atom_equal(&one, nullptr), 0);
    EXPECT_EQ(atom_equal(nullptr, &one), 0);
}

// The class tests look at the tag first and then at the name of the object's class. A symbol that
// happens to be called "string" is therefore no string, and a null object belongs to no class.
TEST_F(AtomTest, class_tests)
{
    fake_object str("string"), dict("dictionary"), arr("atomarray"), other("foo");
    struct row {
        const char *what;
        atom a;
        long is_string, is_dictionary, is_atomarray;
    };
    const row rows[] = {
        {"string", O(str.ptr()), 1, 0, 0},
        {"dictionary", O(dict.ptr()), 0, 1, 0},
        {"atomarray", O(arr.ptr()), 0, 0, 1},
        {"other class", O(other.ptr()), 0, 0, 0},
        {"null object", O(nullptr), 0, 0, 0},
        {"symbol named string", S("string"), 0, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(atomisstring(&r.a), r.is_string);
        EXPECT_EQ(atomisdictionary(&r.a), r.is_dictionary);
        EXPECT_EQ(atomisatomarray(&r.a), r.is_atomarray);
    }
    EXPECT_EQ(atomisstring(nullptr), 0);
    EXPECT_EQ(atomisdictionary(nullptr), 0);
    EXPECT_EQ(atomisatomarray(nullptr), 0);

    atom d = O(dict.ptr());
    // atom_getobjclass gives the object itself when the class name fits and null otherwise, so a
    // single call both tests and fetches.
    EXPECT_EQ(atom_getobjclass(&d, gensym("dictionary")), dict.ptr());
    EXPECT_EQ(atom_getobjclass(&d, gensym("string")), nullptr);
    atom s = S("dictionary");
    EXPECT_EQ(atom_getobjclass(&s, gensym("dictionary")), nullptr);
    EXPECT_EQ(atom_getobjclass(nullptr, gensym("dictionary")), nullptr);
}

// With its magic broken, an object no longer counts as valid although its class name is unchanged.
// Some functions then fail silently, while others post one console message as well. The two groups
// are checked apart, and moving a function between them changes what a user sees.
TEST_F(AtomTest, broken_objects_are_refused_and_reported_where_a_class_name_is_needed)
{
    fake_object str("string"), dict("dictionary"), arr("atomarray");
    str.break_magic();
    dict.break_magic();
    arr.break_magic();
    atom s = O(str.ptr()), d = O(dict.ptr()), a = O(arr.ptr());
    {
        // The capture lives in its own block, so it has ended before the loop below opens another
        // one. The size check after the three calls shows that none of them posted anything.
        zov_test::console_capture console;
        EXPECT_EQ(atomisstring(&s), 0);
        EXPECT_EQ(atom_getobjclass(&d, gensym("dictionary")), nullptr);
        EXPECT_EQ(atom_getsym(&s), ps_);
        EXPECT_EQ(console.size(), 0u);
    }
    struct row {
        const char *what;
        void *object;
        std::function<void()> call;
    };
    const row rows[] = {
        {"atomisdictionary", dict.ptr(), [&] { EXPECT_EQ(atomisdictionary(&d), 0); }},
        {"atomisatomarray", arr.ptr(), [&] { EXPECT_EQ(atomisatomarray(&a), 0); }},
        {"atom_string", str.ptr(), [&] { EXPECT_STREQ(atom_string(&s), ""); }},
        {"atom text", str.ptr(), [&] { EXPECT_EQ(text_of({s}), "<nogood_object>"); }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        zov_test::console_capture console;
        r.call();
        ASSERT_EQ(console.size(), 1u);
        zov_test::console_row posted = console.rows()[0];
        // This kind differs from the 2 expected for bad numbers further down. The message names
        // the broken object in its text but is not attached to it, hence the null object.
        EXPECT_EQ(posted.kind, 1);
        EXPECT_EQ(posted.object, nullptr);
        EXPECT_EQ(posted.text, bad_object_text(r.object));
    }
}

// A symbol without a leading number reads as 0 and posts one message that starts with the symbol's
// name; the empty symbol therefore gives ": bad number". A usable prefix such as "12abc", or a
// blank before the digits, stays quiet.
TEST_F(AtomTest, symbols_that_are_no_number_warn)
{
    struct row {
        const char *what;
        std::function<double()> read;
        double value;
        std::vector<std::string> posted;
    };
    // The lambdas below capture these atoms by reference, so the atoms have to outlive the table.
    const atom abc = S("abc"), prefix = S("12abc"), blank = S(""), spaced = S(" 5");
    const row rows[] = {
        {"getlong", [&] { return double(atom_getlong(&abc)); }, 0, {"abc: bad number"}},
        {"getfloat", [&] { return atom_getfloat(&abc); }, 0, {"abc: bad number"}},
        {"getlong of the empty symbol", [&] { return double(atom_getlong(&blank)); }, 0,
         {": bad number"}},
        {"getlong of a number prefix", [&] { return double(atom_getlong(&prefix)); }, 12, {}},
        {"getfloat of a number prefix", [&] { return atom_getfloat(&prefix); }, 12, {}},
        {"leading blank", [&] { return double(atom_getlong(&spaced)); }, 5, {}},
        {"arg_getlong", [&] {
             // Starting at 9 shows that the 0 in the result was really written. The indexed
             // getters report success even though the symbol held no number; the console message
             // is the only sign of it.
             t_atom_long v = 9;
             EXPECT_EQ(atom_arg_getlong(&v, 0, 1, &abc), ERR_NONE);
             return double(v);
         }, 0, {"abc: bad number"}},
        {"arg_getdouble", [&] {
             double v = 9;
             EXPECT_EQ(atom_arg_getdouble(&v, 0, 1, &abc), ERR_NONE);
             return v;
         }, 0, {"abc: bad number"}},
        {"toint reads no symbol", [&] { return double(atom_toint(&abc)); }, 0, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        zov_test::console_capture console;
        EXPECT_EQ(r.read(), r.value);
        EXPECT_EQ(console.texts(), r.posted);
        for (const zov_test::console_row &posted : console.rows())
            EXPECT_EQ(posted.kind, 2);
    }
}

// An indexed getter converts the atom just as the plain getter would: 2.75 gives the int 2, the
// symbol "0.1" is read in single precision, and an int asked for as a symbol gives ps_.
TEST_F(AtomTest, indexed_getters_convert_the_atom_at_the_index)
{
    atom av[4] = {L(5), F(2.75), S("0.1"), S("name")};
    t_atom_long l = -1;
    float f = -1;
    double d = -1;
    symbol *s = nullptr;

    EXPECT_EQ(atom_arg_getlong(&l, 1, 4, av), ERR_NONE);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(atom_arg_getfloat(&f, 0, 4, av), ERR_NONE);
    EXPECT_EQ(f, 5.0f);
    EXPECT_EQ(atom_arg_getdouble(&d, 2, 4, av), ERR_NONE);
    EXPECT_EQ(d, static_cast<double>(0.1f));
    EXPECT_EQ(atom_arg_getdouble(&d, 1, 4, av), ERR_NONE);
    EXPECT_EQ(d, 2.75);
    EXPECT_EQ(atom_arg_getsym(&s, 3, 4, av), ERR_NONE);
    EXPECT_EQ(s, gensym("name"));
    EXPECT_EQ(atom_arg_getsym(&s, 0, 4, av), ERR_NONE);
    EXPECT_EQ(s, ps_);

    // A semicolon has no numeric value, yet the call succeeds and writes 0. The status tells only
    // whether there was an atom at that index, not whether its type suited the request.
    atom semi[1] = {SEMI};
    l = 9;
    EXPECT_EQ(atom_arg_getlong(&l, 0, 1, semi), ERR_NONE);
    EXPECT_EQ(l, 0);
}

// Valid indexes run from 0 to the count minus 1. On failure the output keeps its old value, so a
// caller can preset a default and ignore the status. The 42s and the symbol "keep" stand for such
// defaults.
TEST_F(AtomTest, indexed_getters_fail_without_writing)
{
    atom av[2] = {L(5), L(6)};
    struct row {
        const char *what;
        bool null_out;
        long idx, ac;
        bool null_av;
    };
    const row rows[] = {
        {"index equal to count", false, 2, 2, false},
        {"index beyond count", false, 7, 2, false},
        {"negative index", false, -1, 2, false},
        {"count 0", false, 0, 0, false},
        {"null atoms", false, 0, 2, true},
        {"null out", true, 0, 2, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const atom *p = r.null_av ? nullptr : av;
        t_atom_long l = 42;
        float f = 42;
        double d = 42;
        symbol *s = gensym("keep");
        EXPECT_EQ(atom_arg_getlong(r.null_out ? nullptr : &l, r.idx, r.ac, p), ERR_FAILED);
        EXPECT_EQ(atom_arg_getfloat(r.null_out ? nullptr : &f, r.idx, r.ac, p), ERR_FAILED);
        EXPECT_EQ(atom_arg_getdouble(r.null_out ? nullptr : &d, r.idx, r.ac, p), ERR_FAILED);
        EXPECT_EQ(atom_arg_getsym(r.null_out ? nullptr : &s, r.idx, r.ac, p), ERR_FAILED);
        EXPECT_EQ(l, 42);
        EXPECT_EQ(f, 42.0f);
        EXPECT_EQ(d, 42.0);
        EXPECT_EQ(s, gensym("keep"));
    }
}

// The caller's array is used only when both the array and a count above 0 are given. In the other
// cases one atom is allocated and the count becomes 1, even if it was 5 before. The flag tells the
// caller whether there is a block to free.
TEST_F(AtomTest, alloc_keeps_a_caller_array_or_allocates_one_atom)
{
    atom local[2] = {L(0), L(0)};
    long ac = 2;
    atom *av = local;
    // The marker 7 is neither of the two answers, so both 0 and 1 prove that the flag was set.
    char alloc = 7;
    EXPECT_EQ(atom_alloc(&ac, &av, &alloc), ERR_NONE);
    EXPECT_EQ(av, local);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(alloc, 0);

    struct row {
        const char *what;
        long ac;
        bool with_array;
    };
    const row fresh[] = {
        {"no count, no array", 0, false},
        {"count without array", 5, false},
        {"array without count", 0, true},
    };
    for (const row &r : fresh) {
        SCOPED_TRACE(r.what);
        ac = r.ac;
        av = r.with_array ? local : nullptr;
        alloc = 7;
        EXPECT_EQ(atom_alloc(&ac, &av, &alloc), ERR_NONE);
        ASSERT_NE(av, nullptr);
        EXPECT_NE(av, local);
        EXPECT_EQ(ac, 1);
        EXPECT_EQ(alloc, 1);
        EXPECT_EQ(sysmem_ptrsize(av), static_cast<t_ptr_size>(sizeof(atom)));
        sysmem_freeptr(av);
    }

    // The flag pointer is optional. A caller that passes null has to know in another way that the
    // block is its own to free, as here, where no array was given.
    ac = 0;
    av = nullptr;
    EXPECT_EQ(atom_alloc(&ac, &av, nullptr), ERR_NONE);
    EXPECT_EQ(ac, 1);
    sysmem_freeptr(av);

    EXPECT_EQ(atom_alloc(nullptr, &av, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(atom_alloc(&ac, nullptr, nullptr), ERR_BAD_POINTER);
}

// On entry the count is the capacity of the caller's array; on success it is the number of atoms
// asked for. Capacity 8 with 4 wanted therefore comes back as 4. An array that is too small is an
// error and is neither replaced nor grown: capacity 2 with 4 wanted fails and leaves 2.
TEST_F(AtomTest, alloc_array_rules)
{
    atom local[8] = {};
    struct row {
        const char *what;
        long n;
        long ac;
        bool with_array;
        t_zov_err result;
        // Without an array the incoming count means nothing: 8 with no array still allocates 3
        // atoms. Asking for 0 or fewer atoms gives ERR_NO_MEMORY and leaves the pointer null.
        long ac_after;
        bool allocated;
    };
    const row rows[] = {
        {"caller array large enough", 4, 8, true, ERR_NONE, 4, false},
        {"caller array exactly large enough", 8, 8, true, ERR_NONE, 8, false},
        {"caller array too small", 4, 2, true, ERR_FAILED, 2, false},
        {"no array", 3, 0, false, ERR_NONE, 3, true},
        {"count without array", 3, 8, false, ERR_NONE, 3, true},
        {"zero atoms", 0, 0, false, ERR_NO_MEMORY, 0, false},
        {"negative count asked", -2, 0, false, ERR_NO_MEMORY, 0, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        long ac = r.ac;
        atom *av = r.with_array ? local : nullptr;
        char alloc = 7;
        EXPECT_EQ(atom_alloc_array(r.n, &ac, &av, &alloc), r.result);
        EXPECT_EQ(ac, r.ac_after);
        // With a caller's array the flag has to be 0 on failure too; a caller that frees by the
        // flag would otherwise release a local array.
        if (r.with_array) {
            EXPECT_EQ(av, local);
            EXPECT_EQ(alloc, 0);
        } else if (r.allocated) {
            ASSERT_NE(av, nullptr);
            EXPECT_EQ(alloc, 1);
            EXPECT_EQ(sysmem_ptrsize(av), static_cast<t_ptr_size>(r.n * sizeof(atom)));
            sysmem_freeptr(av);
        } else {
            EXPECT_EQ(av, nullptr);
            EXPECT_EQ(alloc, 0);
        }
    }
    long ac = 0;
    atom *av = nullptr;
    EXPECT_EQ(atom_alloc_array(1, nullptr, &av, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(atom_alloc_array(1, &ac, nullptr, nullptr), ERR_BAD_POINTER);
}

// The local array serves up to and including its size, so 4 of 4 stays local and 5 goes to the
// heap. Zero and negative requests also get the local array rather than null.
TEST_F(AtomTest, dynamic_start_uses_the_local_array_while_it_suffices)
{
    atom local[4] = {};
    EXPECT_EQ(atom_dynamic_start(local, 4, 0), local);
    EXPECT_EQ(atom_dynamic_start(local, 4, -3), local);
    EXPECT_EQ(atom_dynamic_start(local, 4, 4), local);
    EXPECT_EQ(atom_dynamic_start(local, 4, 1), local);

    atom *heap = atom_dynamic_start(local, 4, 5);
    ASSERT_NE(heap, nullptr);
    EXPECT_NE(heap, local);
    EXPECT_EQ(sysmem_ptrsize(heap), static_cast<t_ptr_size>(5 * sizeof(atom)));
    heap[4] = L(1); // the whole block is usable
    atom_dynamic_end(local, heap); // freed: ASan reports a leak otherwise

    // The end call compares the two pointers to decide whether there is something to free. Passing
    // the local array or null must do nothing, so callers can end on every path without a test of
    // their own.
    atom_dynamic_end(local, local);
    atom_dynamic_end(local, nullptr);
}

// By default a float gets six decimals, trailing zeros are cut and the point stays, so 1.0 becomes
// "1.000000" and then "1.". The low and high flags give 2 and 12 decimals, high wins when both are
// set, and an explicit precision of 0 or more overrides them.
TEST_F(AtomTest, float_text)
{
    struct row {
        double v;
        long flags;
        long precision;
        const char *text;
    };
    // Exponent form starts somewhere above 1e15 and applies to positive values only: 1.5e15 uses
    // it, -1e20 is written out in full. Its zeros are not trimmed. A value too small for the
    // decimals shrinks to "0.", and precision 0 rounds 2.7 to "3" without a point.
    const row rows[] = {
        {1.0, 0, -1, "1."},
        {0.5, 0, -1, "0.5"},
        {100.0, 0, -1, "100."},
        {0.0, 0, -1, "0."},
        {-0.25, 0, -1, "-0.25"},
        {2.5, 0, -1, "2.5"},
        {1e20, 0, -1, "1.000000e+20"},
        {1e15, 0, -1, "1000000000000000."},
        {1.5e15, 0, -1, "1.500000e+15"},
        {-1e20, 0, -1, "-100000000000000000000."},
        {1.0, TEXTFLAG_KEEP_ZEROS, -1, "1.000000"},
        {1.234, TEXTFLAG_PRECISION_LOW, -1, "1.23"},
        {1.0 / 3, TEXTFLAG_PRECISION_HIGH, -1, "0.333333333333"},
        {1.0 / 3, TEXTFLAG_PRECISION_HIGH | TEXTFLAG_PRECISION_LOW, -1, "0.333333333333"},
        {0.1, TEXTFLAG_PRECISION_HIGH, -1, "0.1"},
        {1.0 / 3, TEXTFLAG_PRECISION_HIGH, 3, "0.333"},
        {2.7, 0, 0, "3"},
        {1.0 / 3, 0, -1, "0.333333"},
        {1e-7, 0, -1, "0."},
        {std::numeric_limits<double>::infinity(), 0, -1, "inf"},
        {-std::numeric_limits<double>::infinity(), 0, -1, "-inf"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(text_of({F(r.v)}, r.flags, r.precision), r.text);
    }
}

TEST_F(AtomTest, float_precision_is_limited_to_256)
{
    // The zeros are kept so that trimming cannot shorten the text and hide the real number of
    // decimals. The length is "0." plus 256 digits, and asking for 1000 has to give the very same
    // text.
    std::string at_limit = text_of({F(1.0 / 3)}, TEXTFLAG_KEEP_ZEROS, 256);
    EXPECT_EQ(at_limit.size(), 2u + 256u);
    EXPECT_EQ(text_of({F(1.0 / 3)}, TEXTFLAG_KEEP_ZEROS, 1000), at_limit);
    // The widest fixed-notation double still fits the float text buffer.
    std::string widest = text_of({F(-1.7976931348623157e308)}, TEXTFLAG_KEEP_ZEROS, 1000);
    // Sign, 309 digits before the point, the point and 256 decimals make 567 characters. The value
    // is negative because a positive one of this size would be written in exponent form and stay
    // short.
    EXPECT_EQ(widest.size(), 1u + 309u + 1u + 256u);
}

// A text with a blank is put in quotes, and inside them the comma, semicolon and dollar need no
// escape, though a quote still does. Without quotes those characters, the quote and the backslash
// each get a backslash. A tab does not count as a blank here.
TEST_F(AtomTest, symbol_text)
{
    struct row {
        atom a;
        long flags;
        const char *text;
    };
    atom null_sym;
    // Built by hand to get the symbol tag with a null pointer, which has to print as "<unknown>"
    // instead of being followed.
    null_sym.a_type = ATOM_SYMBOL;
    null_sym.a_w.w_sym = nullptr;
    // Together these two flags treat a name that starts and ends with a quote specially: its own
    // quotes are escaped, so that "abc" in quotes is not mistaken for a quoted abc. With the
    // no-escape flag alone the same name stays as it is, and so does a name that is a single
    // quote.
    const long clearer = TEXTFLAG_NO_ESCAPE | TEXTFLAG_QUOTE_NUMERIC;
    // The quote flag wins over the plain flag. The numeric flag also wins over plain; it quotes
    // the empty name and names that are a number as a whole, so "12" and "1e3" get quotes and
    // "12abc" does not. A dollar symbol gets its leading dollar unescaped, unlike the ordinary
    // symbol "$1", which becomes "\$1".
    const row rows[] = {
        {S("foo"), 0, "foo"},
        {S("a b"), 0, "\"a b\""},
        {S("a,b"), 0, "a\\,b"},
        {S("a;b"), 0, "a\\;b"},
        {S("$1"), 0, "\\$1"},
        {S("a\"b"), 0, "a\\\"b"},
        {S("back\\slash"), 0, "back\\\\slash"},
        {S("a b,c;$\""), 0, "\"a b,c;$\\\"\""},
        {S("a\tb"), 0, "a\tb"},
        {S(""), 0, ""},
        {S("12"), 0, "12"},
        {S("a b"), TEXTFLAG_SYMBOL_PLAIN, "a b"},
        {S("a,b"), TEXTFLAG_SYMBOL_PLAIN, "a,b"},
        {S("foo"), TEXTFLAG_SYMBOL_QUOTE, "\"foo\""},
        {S("a\"b,"), TEXTFLAG_SYMBOL_QUOTE, "\"a\\\"b,\""},
        {S("a b"), TEXTFLAG_SYMBOL_PLAIN | TEXTFLAG_SYMBOL_QUOTE, "\"a b\""},
        {S(""), TEXTFLAG_QUOTE_NUMERIC, "\"\""},
        {S("12"), TEXTFLAG_QUOTE_NUMERIC, "\"12\""},
        {S("-1.5"), TEXTFLAG_QUOTE_NUMERIC, "\"-1.5\""},
        {S("1e3"), TEXTFLAG_QUOTE_NUMERIC, "\"1e3\""},
        {S("12abc"), TEXTFLAG_QUOTE_NUMERIC, "12abc"},
        {S("12"), TEXTFLAG_QUOTE_NUMERIC | TEXTFLAG_SYMBOL_PLAIN, "\"12\""},
        {S("a,b"), TEXTFLAG_NO_ESCAPE, "a,b"},
        {S("a b\""), TEXTFLAG_NO_ESCAPE, "\"a b\"\""},
        {S("\"abc\""), clearer, "\\\"abc\\\""},
        {S("\"a b\""), clearer, "\"\\\"a b\\\"\""},
        {S("\""), clearer, "\""},
        {S("\"abc\""), TEXTFLAG_NO_ESCAPE, "\"abc\""},
        {S("\"abc\""), clearer | TEXTFLAG_SYMBOL_PLAIN, "\"abc\""},
        {S("12"), clearer, "\"12\""},
        {S("a b"), 386, "a b"},
        {S("a,b"), 386, "a,b"},
        {DS("1-x"), 0, "$1-x"},
        {DS("1 x"), 0, "\"$1 x\""},
        {DS("1-x"), TEXTFLAG_SYMBOL_QUOTE, "\"$1-x\""},
        {DS("a,b"), 0, "$a\\,b"},
        {null_sym, 0, "<unknown>"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(text_of({r.a}, r.flags), r.text);
    }
}

// Atoms are parted by one space, except before a comma atom. With the comma flag the separator is
// a comma and a space, and a comma atom still prints itself: a, comma, b gives "a,, b". A tag that
// has no text of its own prints as "<unknown>", so the number of entries stays visible.
TEST_F(AtomTest, list_text_and_separators)
{
    struct row {
        const char *what;
        std::vector<atom> atoms;
        long flags;
        const char *text;
    };
    // The newline flag drops the space on both sides of a line break symbol, and also after a name
    // that ends in a break. A break in the middle of a name has no effect on the separators around
    // it, as "x\ny z" shows.
    const row rows[] = {
        {"mixed list", {L(1), F(2.5), S("foo"), S("a b")}, 0, "1 2.5 foo \"a b\""},
        {"no space before a comma", {S("a"), COMMA, S("b")}, 0, "a, b"},
        {"spaces around a semicolon", {S("a"), SEMI, S("b")}, 0, "a ; b"},
        {"dollar", {S("x"), T(ATOM_DOLLAR, 3)}, 0, "x $3"},
        {"comma separated", {L(1), L(2), L(3)}, TEXTFLAG_COMMA_SEPARATED, "1, 2, 3"},
        {"comma separated with a comma atom", {S("a"), COMMA, S("b")}, TEXTFLAG_COMMA_SEPARATED,
         "a,, b"},
        {"line feed symbol without join", {S("a"), S("\n"), S("b")}, 0, "a \n b"},
        {"line feed symbol joined", {S("a"), S("\n"), S("b")}, TEXTFLAG_NEWLINE_JOIN, "a\nb"},
        {"carriage return joined", {S("a"), S("\r"), S("b")}, TEXTFLAG_NEWLINE_JOIN, "a\rb"},
        {"name ending in a break", {S("x\n"), S("y")}, TEXTFLAG_NEWLINE_JOIN, "x\ny"},
        {"break inside a name", {S("x\ny"), S("z")}, TEXTFLAG_NEWLINE_JOIN, "x\ny z"},
        {"int before a break", {L(1), S("\n"), L(2)}, TEXTFLAG_NEWLINE_JOIN, "1\n2"},
        {"trailing comma", {L(1), COMMA}, 0, "1,"},
        {"unknown tags",
         {T(ATOM_NONE), T(ATOM_DEFAULT_LONG), T(ATOM_DEFAULT_FLOAT), T(ATOM_DEFAULT_SYMBOL),
          T(ATOM_VARARGS), T(ATOM_PRIVATE), T(ATOM_VARARGS_RESULT), T(99)},
         0,
         "<unknown> <unknown> <unknown> <unknown> <unknown> <unknown> <unknown> <unknown>"},
        {"null object", {O(nullptr)}, 0, "<nogood_object>"},
        {"negative and large ints", {L(-7), L(LLONG_MAX)}, 0, "-7 9223372036854775807"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(text_of(r.atoms, r.flags), r.text);
    }
}

TEST_F(AtomTest, object_text_is_the_class_name)
{
    fake_object named("coll"), nameless("x");
    // The class is changed after the object is built, so only the name is missing and the object
    // still counts as valid. Its text is then empty, not the marker used for a bad object.
    nameless.cls.c_sym = nullptr;
    EXPECT_EQ(text_of({O(named.ptr()), L(1)}), "coll 1");
    EXPECT_EQ(text_of({O(nameless.ptr())}), "");
}

// An empty list is a valid request and gives an empty text of size 1, the terminating zero. The
// atom pointer still has to be non-null, although no atom is read.
TEST_F(AtomTest, gettext_of_empty_list)
{
    atom dummy = L(0);
    long size = 0;
    char *text = nullptr;
    EXPECT_EQ(atom_gettext(0, &dummy, &size, &text, 0), ERR_NONE);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(size, 1);
    sysmem_freeptr(text);

    // The buffer starts full of x, so the empty string at the end proves that the terminator was
    // written into the caller's memory.
    char buf[8] = "xxxxxxx";
    char *p = buf;
    size = sizeof buf;
    EXPECT_EQ(atom_gettext(0, &dummy, &size, &p, 0), ERR_NONE);
    EXPECT_EQ(p, buf);
    EXPECT_STREQ(buf, "");
}

// A text that does not fit is cut, with one byte kept for the terminator: size 4 leaves "123" of
// "12345". The call still returns success and leaves the size as it was, so a caller cannot tell
// from either that something was lost.
TEST_F(AtomTest, gettext_into_caller_buffer_truncates)
{
    std::vector<atom> list = {L(12345)};
    struct row {
        long size;
        const char *text;
    };
    const row rows[] = {{4, "123"}, {1, ""}, {5, "1234"}, {6, "12345"}, {64, "12345"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.size);
        // The array is larger than the biggest size in the table, 64, so the byte just past the
        // stated size always exists and can be checked.
        char buf[72];
        std::memset(buf, 'x', sizeof buf);
        char *p = buf;
        long size = r.size;
        EXPECT_EQ(atom_gettext(1, list.data(), &size, &p, 0), ERR_NONE);
        EXPECT_EQ(p, buf);
        EXPECT_EQ(size, r.size);
        EXPECT_STREQ(buf, r.text);
        EXPECT_EQ(buf[r.size], 'x'); // nothing written past the buffer
    }
}

// Caller memory is used only when a buffer and a size are both given. With one of them missing the
// text is allocated and both outputs are overwritten; in the last row the pointer no longer leads
// to buf. The block is exactly as long as the text and its terminator, 2 bytes for "7".
TEST_F(AtomTest, gettext_allocates_when_given_no_buffer)
{
    atom one = L(7);
    char buf[4];
    struct row {
        const char *what;
        long size;
        char *text;
    };
    const row rows[] = {{"neither", 0, nullptr}, {"size only", 10, nullptr}, {"buffer only", 0, buf}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        long size = r.size;
        char *text = r.text;
        EXPECT_EQ(atom_gettext(1, &one, &size, &text, 0), ERR_NONE);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text, buf);
        EXPECT_STREQ(text, "7");
        EXPECT_EQ(size, 2);
        EXPECT_EQ(sysmem_ptrsize(text), 2);
        sysmem_freeptr(text);
    }
}

// The first list yields 2000 times 5 characters plus 1999 spaces, 11999 in all, and the second
// 60001. The result has to be complete, so the working text must grow, both over many small pieces
// and for a single large one.
TEST_F(AtomTest, gettext_of_a_long_list_grows_its_working_text)
{
    std::vector<atom> list;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        list.push_back(S("a b"));
        expected += i ? " \"a b\"" : "\"a b\"";
    }
    EXPECT_EQ(text_of(list), expected);
    std::string long_name(30000, 'z');
    // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of 60001 characters.
    EXPECT_TRUE(text_of({S(long_name.c_str()), S(long_name.c_str())}) == long_name + " " + long_name);
}

// Bad arguments give ERR_FAILED here, not the ERR_BAD_POINTER of the allocation functions. All
// five calls share size and text, so the two checks after them show that no refused call changed
// an output or allocated a block.
TEST_F(AtomTest, gettext_refuses_bad_arguments)
{
    atom one = L(1);
    long size = 0;
    char *text = nullptr;
    EXPECT_EQ(atom_gettext(-1, &one, &size, &text, 0), ERR_FAILED);
    EXPECT_EQ(atom_gettext(1, nullptr, &size, &text, 0), ERR_FAILED);
    EXPECT_EQ(atom_gettext(0, nullptr, &size, &text, 0), ERR_FAILED);
    EXPECT_EQ(atom_gettext(1, &one, nullptr, &text, 0), ERR_FAILED);
    EXPECT_EQ(atom_gettext(1, &one, &size, nullptr, 0), ERR_FAILED);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(size, 0);

    char buf[4] = "abc";
    char *p = buf;
    // A negative size next to a buffer is not an error: the call succeeds, and even the terminator
    // is left out.
    size = -5;
    EXPECT_EQ(atom_gettext(1, &one, &size, &p, 0), ERR_NONE);
    EXPECT_STREQ(buf, "abc"); // no room to write anything
}

// Both entry points have to give the same text for the same flags and precision. Three decimals
// round 1.23456789 up to "1.235", so a precision that was dropped on either path would show.
TEST_F(AtomTest, gettext_precision_and_imp_agree)
{
    std::vector<atom> list = {F(1.23456789), S("a b"), L(3)};
    long s1 = 0, s2 = 0;
    char *t1 = nullptr, *t2 = nullptr;
    EXPECT_EQ(atom_gettext_precision(3, list.data(), &s1, &t1, 0, 3), ERR_NONE);
    EXPECT_EQ(atom_gettext_imp(3, list.data(), &s2, &t2, 0, 3), ERR_NONE);
    EXPECT_STREQ(t1, "1.235 \"a b\" 3");
    EXPECT_STREQ(t2, t1);
    sysmem_freeptr(t1);
    sysmem_freeptr(t2);
}

// This short form differs from the list text: floats have exactly two decimals with the zeros
// kept, symbols appear without quotes or escapes, and a null object reads "NULL". It accepts a
// null atom as well.
TEST_F(AtomTest, atom_string_per_tag)
{
    fake_object named("coll");
    struct row {
        atom a;
        const char *text;
    };
    const row rows[] = {
        {T(ATOM_NONE), "(end)"},
        {L(-42), "-42"},
        {F(2.5), "2.50"},
        {F(1.0 / 3), "0.33"},
        {S("a b"), "a b"},
        {O(named.ptr()), "coll"},
        {O(nullptr), "NULL"},
        {SEMI, ";"},
        {COMMA, ","},
        {T(ATOM_DOLLAR, 3), "$3"},
        {DS("1-x"), "$1-x"},
        {T(ATOM_VARARGS), "?"},
        {T(ATOM_DEFAULT_LONG), "?"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_STREQ(atom_string(&r.a), r.text);
    }
    // The next call overwrites the earlier result, so a caller that needs two texts at once has to
    // copy the first.
    EXPECT_EQ(atom_string(&rows[0].a), atom_string(&rows[1].a)); // one shared buffer
    EXPECT_STREQ(atom_string(nullptr), "?");

    // A longer name is cut to 32767 characters rather than overrunning the shared buffer.
    std::string long_name(40000, 'q');
    atom big = S(long_name.c_str());
    EXPECT_EQ(std::strlen(atom_string(&big)), 32767u);
}

// A placeholder is the marker as the first character and exactly one digit, counted from 0: "#10"
// is argument 1 followed by the text "0", so "b0". When it fills the whole atom, the atom becomes
// the argument with its type. With text after it, the argument is written out and joined into a
// symbol, so 2.5 and "-name" give "2.50-name".
TEST_F(AtomTest, replacearg)
{
    const std::vector<atom> ab = {S("a"), S("b")};
    const std::vector<atom> one = {L(7)};
    const std::vector<atom> mixed = {S("a"), F(2.5)};
    const std::vector<atom> none;
    struct row {
        const char *what;
        atom a;
        const std::vector<atom> *args;
        char marker;
        // Chooses what stands in for an argument that is not there. With 0 it is the number 0, or
        // the text "0" when more text follows; with 1 the placeholder stays as text. For dollar
        // atoms and dollar symbols that text begins with "#", as in "#5".
        char missing_as_text;
        // 1 means that a placeholder was found and handled, even if the atom looks the same
        // afterwards, as "#2" does when it is kept as text. 0 means that the atom was left alone.
        long result;
        atom after;
    };
    const row rows[] = {
        {"index past the arguments", S("#2"), &one, '#', 0, 1, L(0)},
        {"index past the arguments as text", S("#2"), &one, '#', 1, 1, S("#2")},
        {"more text after the digit", S("#10"), &ab, '#', 0, 1, S("b0")},
        {"whole argument", S("#0"), &one, '#', 0, 1, L(7)},
        {"whole symbol argument", S("#1"), &ab, '#', 0, 1, S("b")},
        {"float argument as text", S("#1-name"), &mixed, '#', 0, 1, S("2.50-name")},
        {"missing argument before text", S("#5-name"), &one, '#', 0, 1, S("0-name")},
        {"missing argument before text as text", S("#5-name"), &one, '#', 1, 1, S("#5-name")},
        {"no arguments", S("#0"), &none, '#', 0, 1, L(0)},
        {"marker not first", S("x#1"), &ab, '#', 0, 0, S("x#1")},
        {"marker alone", S("#"), &ab, '#', 0, 0, S("#")},
        {"marker without digit", S("#a"), &ab, '#', 0, 0, S("#a")},
        {"empty symbol", S(""), &ab, '#', 0, 0, S("")},
        {"other marker", S("#1"), &ab, '$', 0, 0, S("#1")},
        {"dollar marker on a symbol", S("$1"), &ab, '$', 0, 1, S("b")},
        {"dollar atom", T(ATOM_DOLLAR, 1), &ab, '$', 0, 1, S("b")},
        {"dollar atom past the arguments", T(ATOM_DOLLAR, 5), &ab, '$', 0, 1, L(0)},
        {"dollar atom past the arguments as text", T(ATOM_DOLLAR, 5), &ab, '$', 1, 1, S("#5")},
        {"dollar atom with another marker", T(ATOM_DOLLAR, 1), &ab, '#', 0, 0, T(ATOM_DOLLAR, 1)},
        {"dollar symbol", DS("1-x"), &mixed, '$', 0, 1, S("2.50-x")},
        {"dollar symbol past the arguments", DS("4-x"), &mixed, '$', 0, 1, S("0-x")},
        {"dollar symbol past the arguments as text", DS("4-x"), &mixed, '$', 1, 1, S("#4-x")},
        {"dollar symbol without digit", DS("x"), &mixed, '$', 0, 0, DS("x")},
        {"int atom", L(3), &ab, '$', 0, 0, L(3)},
        {"float atom", F(3), &ab, '#', 0, 0, F(3)},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // The call changes its atom in place, so it works on a copy and the table row stays
        // intact.
        atom a = r.a;
        EXPECT_EQ(atom_replacearg(&a, static_cast<long>(r.args->size()), r.args->data(), r.marker,
                                  r.missing_as_text, 0),
                  r.result);
        EXPECT_EQ(a.a_type, r.after.a_type);
        // Comparing the raw value covers every tag. It works for symbols because equal names share
        // one symbol, so their pointers are equal. The text is added only to make a failure
        // readable.
        EXPECT_EQ(a.a_w.w_long, r.after.a_w.w_long) << atom_string(&a);
    }
    EXPECT_EQ(atom_replacearg(nullptr, 0, nullptr, '#', 0, 0), 0);
    atom a = S("#0");
    EXPECT_EQ(atom_replacearg(&a, 3, nullptr, '#', 0, 0), 1); // no atoms: nothing to read
    EXPECT_EQ(atom_getlong(&a), 0);
}

// The joined text would have 60000 characters, 30000 from each part. The limit of 32767 applies to
// the result, so the argument survives whole and 2767 characters of the rest remain.
TEST_F(AtomTest, replacearg_limits_the_text)
{
    std::string long_rest(30000, 'r'), long_arg(30000, 'x');
    atom a = S(("#0" + long_rest).c_str());
    const atom arg = S(long_arg.c_str());
    EXPECT_EQ(atom_replacearg(&a, 1, &arg, '#', 0, 0), 1);
    std::string name = atom_getsym(&a)->s_name;
    EXPECT_EQ(name.size(), 32767u);
    EXPECT_TRUE(name == long_arg + std::string(32767 - 30000, 'r'));
}

// What a string-object atom became: another string object with a text, or
// the atom of an argument.
struct replaced {
    // Selects which of the next two members counts: the text when true, the argument atom when
    // false. Neither is read for rows where nothing is replaced.
    bool string;
    const char *text;
    atom arg;
};

// The same placeholder rules apply to the text of a string object, but the question of who owns it
// is added. With text after the digit a new string object is made, which the caller has to free. A
// placeholder that is the whole text leaves the argument itself in the atom. The old string is
// freed unless the last parameter asks to keep it.
TEST_F(AtomTest, replacearg_reads_string_objects)
{
    const std::vector<atom> mixed = {S("a"), F(2.5), L(7)};
    struct row {
        const char *what;
        const char *text;
        bool locked;
        char marker;
        char missing_as_text;
        long result;
        replaced after;
    };
    const row rows[] = {
        {"more text after the digit", "#1-name", false, '#', 0, 1, {true, "2.50-name", {}}},
        {"locked string", "#0x", true, '#', 0, 1, {true, "ax", {}}},
        {"missing argument before text", "#5-name", false, '#', 0, 1, {true, "0-name", {}}},
        {"missing argument before text as text", "#5-name", false, '#', 1, 1, {true, "#5-name", {}}},
        {"whole argument", "#2", false, '#', 0, 1, {false, nullptr, L(7)}},
        {"whole argument past the arguments", "#3", false, '#', 0, 1, {false, nullptr, L(0)}},
        {"whole argument past the arguments as text", "#3", true, '#', 1, 1, {false, nullptr, S("#3")}},
        {"dollar marker", "$0", false, '$', 0, 1, {false, nullptr, S("a")}},
        {"no placeholder", "a#1", false, '#', 0, 0, {}},
        {"marker without digit", "#x", false, '#', 0, 0, {}},
        {"empty text", "", false, '#', 0, 0, {}},
    };
    for (const row &r : rows) {
        // Each row runs twice, with the old string freed by the call and with it kept, because the
        // atom has to come out the same both ways.
        for (char keep : {0, 1}) {
            SCOPED_TRACE(std::string(r.what) + (keep ? ", string kept" : ", string freed"));
            t_string *old = r.locked ? string_new_lock(r.text) : string_new(r.text);
            ASSERT_NE(old, nullptr);
            atom a = O(old);
            ASSERT_EQ(atom_replacearg(&a, static_cast<long>(mixed.size()), mixed.data(), r.marker,
                                      r.missing_as_text, keep),
                      r.result);
            if (r.result == 0) {
                // Without a placeholder the atom still holds its old string, whatever the keep
                // parameter says, so the caller goes on owning it.
                EXPECT_EQ(atom_getobj(&a), old);
            } else if (r.after.string) {
                ASSERT_TRUE(atomisstring(&a));
                // The old string may already be freed here, so only its address is compared and it
                // is not read.
                EXPECT_NE(atom_getobj(&a), old);
                EXPECT_STREQ(string_getptr(static_cast<t_string *>(atom_getobj(&a))), r.after.text);
                object_free(atom_getobj(&a));
            } else {
                EXPECT_EQ(a.a_type, r.after.arg.a_type);
                EXPECT_EQ(a.a_w.w_long, r.after.arg.a_w.w_long) << atom_string(&a);
            }
            // A replaced string not kept is freed already (the leak check sees the rest).
            if (r.result == 0 || keep)
                object_free(old);
        }
    }
}

// The argument is the very string that holds the placeholder, so after the replacement the atom
// still points to it. Freeing it as the replaced string, which keep 0 would normally do, would
// leave a dangling pointer in the atom. The test then frees it exactly once.
TEST_F(AtomTest, replacearg_keeps_a_string_that_replaces_itself)
{
    t_string *s = string_new("#0");
    ASSERT_NE(s, nullptr);
    atom a = O(s);
    const atom arg = O(s);
    EXPECT_EQ(atom_replacearg(&a, 1, &arg, '#', 0, 0), 1);
    EXPECT_EQ(atom_getobj(&a), s);
    EXPECT_TRUE(object_valid(s));
    object_free(s);
}

// The object header comes first, so a pointer to the struct is also a pointer to the object. The
// allocation below and the attribute offset both build on this layout.
struct valued {
    t_object ob;
    t_atom_long size;
};

// Answers with the two atoms 4 and "four" whatever object is asked. The array comes from
// atom_alloc_array, so a caller's array is used if it is large enough and a new one is handed over
// otherwise. Nothing is written to the atoms if that fails.
t_zov_err getvalueof_pair(void *, long *ac, atom **av)
{
    if (atom_alloc_array(2, ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, 4);
    atom_setsym(*av + 1, gensym("four"));
    return ERR_NONE;
}

// An attribute gives its value through the offset of the size member, while the value of the
// object as a whole comes from its "getvalueof" method. Both calls start with a count of 0 and a
// null array, so they allocate and the test has to free the atoms.
TEST_F(AtomTest, setattrval_and_setobjval_fill_atoms_from_an_object)
{
    // A static variable runs its initialiser once per process, so the class is created a single
    // time even if the test is repeated.
    static t_class *c = [] {
        t_class *k = class_new("atom_test_valued", nullptr, nullptr, sizeof(valued), nullptr, 0);
        class_addattr(k, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(valued, size)));
        class_addmethod(k, fn_cast<method>(getvalueof_pair), "getvalueof", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<valued *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    x->size = 12;

    long ac = 0;
    atom *av = nullptr;
    EXPECT_EQ(atom_setattrval(&ac, &av, gensym("size"), &x->ob), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 12);
    sysmem_freeptr(av);
    // The array was just freed. Without this reset the next call would see a count of 1 with a
    // dead pointer and take it for a usable caller's array.
    ac = 0;
    av = nullptr;
    // Only failure is required for an unknown attribute name; the test does not fix which error is
    // returned.
    EXPECT_NE(atom_setattrval(&ac, &av, gensym("nosuch"), &x->ob), ERR_NONE);

    ac = 0;
    av = nullptr;
    EXPECT_EQ(atom_setobjval(&ac, &av, &x->ob), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av), 4);
    EXPECT_EQ(atom_getsym(av + 1), gensym("four"));
    sysmem_freeptr(av);
    EXPECT_EQ(atom_setobjval(nullptr, &av, &x->ob), ERR_BAD_POINTER);
    EXPECT_EQ(atom_setobjval(&ac, nullptr, &x->ob), ERR_BAD_POINTER);
    object_free(x);
}

} // namespace
