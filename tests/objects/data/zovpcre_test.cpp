/*
 * Exercises the zovpcre object directly: compiling a pattern, matching a subject, collecting
 * captures and offsets, and expanding a substitution. run executes one subject in plain or string
 * mode, turns the returned objects into text through describe and frees them, so the tests compare
 * plain values. The code is 0 after a match, -1 without one and lower for an error of the library.
 * Patterns that fail to compile post to the console, which the tests capture before they provoke
 * it.
 */
#include "zov/zovpcre.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zov_test;

// Atoms as text with their kinds: 1 an integer, 3.5f a float, 'x' a string
// object, a bare word a symbol, [..] a nested array.
std::string describe(t_atomarray *array)
{
    std::string out;
    long ac = 0;
    t_atom *av = nullptr;
    // Points into the array's own storage, so nothing is freed here.
    atomarray_getatoms(array, &ac, &av);
    for (long i = 0; i < ac; ++i) {
        if (i > 0)
            out += ' ';
        const t_atom *a = &av[i];
        switch (atom_gettype(a)) {
        case ATOM_LONG:
            out += std::to_string(atom_getlong(a));
            break;
        case ATOM_FLOAT: {
            char text[32];
            // %g drops trailing zeros, and the f keeps kinds apart: the float 3 reads "3f", the
            // integer 3 reads "3".
            std::snprintf(text, sizeof text, "%gf", atom_getfloat(a));
            out += text;
            break;
        }
        case ATOM_SYMBOL:
            out += atom_getsym(a)->s_name;
            break;
        default:
            // Each lookup gives null when the object is of another class, so the tests fall
            // through to "?".
            if (auto *s = static_cast<t_string *>(atom_getobjclass(a, _sym_string)))
                out += "'" + std::string(string_getptr(s)) + "'";
            else if (auto *inner = static_cast<t_atomarray *>(atom_getobjclass(a, _sym_atomarray)))
                out += "[" + describe(inner) + "]";
            else
                out += "?";
        }
    }
    return out;
}

// An empty text stands both for an object that was not returned and for one that is empty, so
// comparisons cannot tell the two apart.
struct outcome {
    long rc = 0;
    std::string results;
    std::string offsets;
    std::string substituted;
};

class ZovpcreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        zovpcre_init();
    }

    static outcome run(t_zovpcre *x, const char *subject, bool strings)
    {
        outcome o;
        // All three start null and are checked after the call, because a subject without a match
        // or an object without a substitution yields no object to read.
        t_atomarray *results = nullptr;
        t_atomarray *offsets = nullptr;
        t_string *subst = nullptr;
        if (strings)
            o.rc = zovpcre_execute_string_offsets(x, subject, &results, &subst, &offsets);
        else
            o.rc = zovpcre_execute(x, subject, &results, &subst);
        if (results) {
            o.results = describe(results);
            // The caller owns the returned objects, and their text has to be taken before this.
            object_free(results);
        }
        if (offsets) {
            o.offsets = describe(offsets);
            object_free(offsets);
        }
        if (subst) {
            o.substituted = string_getptr(subst);
            object_free(subst);
        }
        return o;
    }
};

// Each match is followed by an array of its captures, if it has groups: "a1 b2" gives a1 [a 1] b2
// [b 2]. Plain mode returns words as symbols, string mode as string objects, and numbers stay
// numbers in both. Offsets are flat pairs of byte positions, so "aéé" gives 1 3 3 5.
TEST_F(ZovpcreTest, every_match_becomes_atoms_by_mode)
{
    struct row {
        const char *pattern;
        const char *subject;
        bool strings;
        long rc;
        const char *results;
        const char *offsets; // string mode only
    };
    // Empty matches are found before each character but not at the end, so "x*" on "ab" gives 0 0
    // 1 1, and an empty subject counts as no match.
    const row rows[] = {
        {"a", "banana", false, 0, "a a a", ""},
        {"a", "banana", true, 0, "'a' 'a' 'a'", "1 2 3 4 5 6"},
        {"(\\w)(\\d)", "a1 b2", false, 0, "a1 [a 1] b2 [b 2]", ""},
        {"x*", "ab", true, 0, "'' ''", "0 0 1 1"},
        {"", "", true, -1, "", ""},
        {"z", "banana", true, -1, "", ""},
        {"hello world", "say hello world", true, 0, "'hello world'", "4 15"},
        {"hello world", "say hello world", false, 0, "hello world", ""},
        {"[\\d.]+", "x 3.5", false, 0, "3.5f", ""},
        {"[\\d.]+", "x 3.5", true, 0, "3.5f", "2 5"},
        // a group that took no part gives the empty text
        {"(a)|(b)", "b", false, 0, "b [ b]", ""},
        // empty matches step past a whole UTF-8 character
        {"x*", "\xc3\xa9", true, 0, "''", "0 0"},
        {"\xc3\xa9", "a\xc3\xa9\xc3\xa9", true, 0, "'\xc3\xa9' '\xc3\xa9'", "1 3 3 5"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.pattern) + " on " + r.subject);
        t_zovpcre *x = zovpcre_new(r.pattern, nullptr);
        ASSERT_NE(x, nullptr);
        outcome o = run(x, r.subject, r.strings);
        EXPECT_EQ(o.rc, r.rc);
        EXPECT_EQ(o.results, r.results);
        // Plain mode returns no offsets, so there is nothing to compare.
        if (r.strings) {
            EXPECT_EQ(o.offsets, r.offsets);
        }
        EXPECT_EQ(o.substituted, "");
        zovpcre_free(x);
    }
}

// %1 inserts the first capture and %% a percent sign, while a % at the end or before another
// letter stays as written. A leading 0 makes the number octal and 0x makes it hexadecimal, so %010
// and %0x8 both mean capture 8. %0x without a hex digit after it inserts nothing for the %0 and
// keeps the x.
TEST_F(ZovpcreTest, substitution_expands_references_to_captures)
{
    struct row {
        const char *pattern;
        const char *substitution;
        const char *subject;
        bool strings;
        const char *substituted;
        std::vector<std::string> errors;
    };
    // Posted once per reference that has no capture. "a12b3" has two matches, hence two lines, and
    // the bare digit stays in the text: "a<1>b<1>".
    const char *only0 = "only 0 backreferences in result\n";
    const row rows[] = {
        {"(\\d+)", "<%1>", "a12b3", false, "a<12>b<3>", {}},
        {"\\d+", "<%1>", "a12b3", false, "a<1>b<1>", {only0, only0}},
        {"\\d", "100%%", "x1y", false, "x100%y", {}},
        {"\\d", "%0x", "x1y", false, "xxy", {}},
        {"\\d", "50%", "x1y", false, "x50%y", {}},
        {"\\d", "%q", "x1y", false, "x%qy", {}},
        {"(\\w+)", "%1", "hello world", true, "hello world", {}},
        {"(\\w+)", "[%1]", "hi 7", true, "[hi] [7]", {}},
        // %010 is octal: capture 8
        {"(a)(b)(c)(d)(e)(f)(g)(h)", "%010", "abcdefgh!", false, "h!", {}},
        {"(a)(b)(c)(d)(e)(f)(g)(h)", "%0x8", "abcdefgh!", false, "h!", {}},
        {"(\\d)\\.(\\d)", "%1", "2.5", false, "2", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.pattern) + " with " + r.substitution);
        t_zovpcre *x = zovpcre_new(r.pattern, r.substitution);
        // Starts after the pattern is compiled, so the list holds just what the matching posts.
        console_capture console;
        outcome o = run(x, r.subject, r.strings);
        EXPECT_EQ(o.rc, 0);
        EXPECT_EQ(o.substituted, r.substituted);
        EXPECT_EQ(console.texts(), r.errors);
        zovpcre_free(x);
    }
}

// Captures are expanded from their atoms, not from the subject's characters. "2.5" has become a
// float and is printed as 2.500000, whereas an integer such as 12 keeps its form.
TEST_F(ZovpcreTest, a_float_capture_is_written_with_six_decimals)
{
    t_zovpcre *x = zovpcre_new("([\\d.]+)", "<%1>");
    outcome o = run(x, "v 2.5", false);
    EXPECT_EQ(o.substituted, "v <2.500000>");
    zovpcre_free(x);
}

TEST_F(ZovpcreTest, the_substitution_text_is_set_and_removed)
{
    t_zovpcre *x = zovpcre_new("o", nullptr);
    EXPECT_EQ(run(x, "foo", false).substituted, "");
    // The method takes effect on the next run without compiling the pattern again: both o in "foo"
    // become 0.
    object_method(x, gensym("set_substitution_string"), const_cast<char *>("0"));
    EXPECT_EQ(run(x, "foo", false).substituted, "f00");
    // Null removes the substitution; the subject still matches, but no text is produced.
    object_method(x, gensym("set_substitution_string"), nullptr);
    outcome o = run(x, "foo", false);
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.substituted, "");
    zovpcre_free(x);
}

TEST_F(ZovpcreTest, a_pattern_that_does_not_compile_keeps_the_old_one)
{
    // Created by class name instead of zovpcre_new, so it is released with object_free. The null
    // after the pattern means no substitution.
    auto *x = static_cast<t_zovpcre *>(object_new(_sym_nobox, gensym("zovpcre"), "b+", nullptr));
    ASSERT_NE(x, nullptr);
    console_capture console;
    object_method(x, gensym("set"), const_cast<char *>("("));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"PCRE compile error missing )"});
    // The failed set left "b+" in force, so "abbc" still gives "bb" until a pattern that compiles
    // replaces it.
    EXPECT_EQ(run(x, "abbc", false).results, "bb");
    object_method(x, gensym("set"), const_cast<char *>("c"));
    EXPECT_EQ(run(x, "abbc", false).results, "c");
    object_free(x);
}

TEST_F(ZovpcreTest, an_object_without_pattern_never_matches)
{
    console_capture console;
    // The object is returned even though its pattern fails. It then reports no match, although the
    // subject holds the very character, and the substitution goes unused.
    t_zovpcre *x = zovpcre_new("[", "y");
    EXPECT_EQ(console.size(), 1u);
    outcome o = run(x, "[", true);
    EXPECT_EQ(o.rc, -1);
    EXPECT_EQ(o.results, "");
    EXPECT_EQ(o.substituted, "");
    zovpcre_free(x);
}

TEST_F(ZovpcreTest, the_methods_answer_by_name)
{
    auto *x = static_cast<t_zovpcre *>(object_new(_sym_nobox, gensym("zovpcre"), "\\d", "#"));
    t_atomarray *results = nullptr;
    t_string *subst = nullptr;
    // The return code comes back in a pointer-sized value, and the results arrive through the
    // addresses passed in.
    long rc = reinterpret_cast<long>(object_method(x, gensym("execute_string"), const_cast<char *>("a1b22"),
                                                   &results, &subst));
    // Stops here on failure, because the lines below use both returned objects.
    ASSERT_EQ(rc, 0);
    // "\\d" takes one digit at a time, so 22 counts as two matches and becomes "##".
    EXPECT_EQ(describe(results), "1 2 2");
    EXPECT_STREQ(string_getptr(subst), "a#b##");
    object_free(results);
    object_free(subst);
    object_free(x);
}

// The byte ff cannot occur in UTF-8, so the whole subject is refused although its first letter
// would match. A code below -1 tells this apart from a plain miss, and no results or offsets come
// back.
TEST_F(ZovpcreTest, invalid_utf8_is_the_librarys_error)
{
    t_zovpcre *x = zovpcre_new("a", nullptr);
    outcome o = run(x, "a\xff", true);
    EXPECT_LT(o.rc, -1);
    EXPECT_EQ(o.results, "");
    EXPECT_EQ(o.offsets, "");
    zovpcre_free(x);
}

// Comparing pointers shows that the class itself is kept, not replaced by an equal one, so
// instances made earlier still belong to the registered class.
TEST_F(ZovpcreTest, a_second_registration_changes_nothing)
{
    t_class *before = class_findbyname(_sym_nobox, gensym("zovpcre"));
    zovpcre_init();
    EXPECT_EQ(class_findbyname(_sym_nobox, gensym("zovpcre")), before);
}

}
