/*
 * Drives string.regexp boxes through their inlets and compares what leaves the outlets with
 * literal rows. Texts enter as registered strings through put: the pattern at inlet 1, the
 * substitution at inlet 2 and the subject at inlet 0, which starts the match. regexp_sent empties
 * the outlet log and swaps each array or string name for its contents at that moment, so it has to
 * run before the next match refills the same objects. Rows stand in sending order, from the
 * highest outlet down to outlet 0.
 */
#include "tests/objects/data/string/string_support.h"

#include "zov/attr.h"

#include <thread>

namespace {

using namespace zov_test;

class StringRegexpTest : public data_test {};

// An array's atoms with nested arrays in brackets and string objects
// quoted: [[i1 i3] [i4 i5]], ['hello' 'world'].
std::string deep_text(t_atomarray *a)
{
    std::string out;
    for (t_atom_long i = 0; i < a->ac; ++i) {
        const t_atom *v = a->av + i;
        if (i)
            out += " ";
        if (v->a_type == ATOM_OBJECT) {
            t_object *o = static_cast<t_object *>(v->a_w.w_obj);
            // gensym returns one pointer per distinct text, so comparing pointers compares class
            // names.
            if (object_classname(o) == gensym("atomarray"))
                out += "[" + deep_text(reinterpret_cast<t_atomarray *>(o)) + "]";
            else if (object_classname(o) == gensym("string"))
                out += "'" + std::string(string_getptr(reinterpret_cast<t_string *>(o))) + "'";
            else
                out += "<object>";
        } else {
            out += atoms_text_of(1, v);
        }
    }
    return out;
}

// What reached the outlets, each array message written out deeply when
// it arrived.
strings regexp_sent()
{
    strings rows = box_object::take();
    for (std::string &r : rows) {
        if (size_t at = r.find(" array s:"); at != std::string::npos) {
            t_atomarray *a = arrayobj_findregistered_retain(sent_name(r));
            r = r.substr(0, at) + " [" + (a ? deep_text(a) : "<none>") + "]";
            if (a)
                arrayobj_release(a);
        } else if (size_t at2 = r.find(" string s:"); at2 != std::string::npos) {
            r = r.substr(0, at2) + " '" + text_named(sent_name(r)) + "'";
        }
    }
    return rows;
}

// Starting from a zero count and a null pointer makes the getter allocate the atoms, which are
// freed here. Anything but exactly one symbol gives a marker text that no expectation contains, so
// a wrong type fails the comparison.
std::string attr_text(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, gensym(name), &ac, &av);
    std::string out = ac == 1 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym->s_name : "<not one symbol>";
    sysmem_freeptr(av);
    return out;
}

// Offsets count bytes: in "a12b3" the digits lie at 1 to 3 and 4 to 5, and a digit after the
// two-byte é lies at 2 to 3. Outlet 1 speaks when a match has captures and outlet 0 when a
// substitution is set. Without a match the subject leaves outlet 3 alone, even with a
// substitution.
TEST_F(StringRegexpTest, matches_leave_as_offsets_substrings_captures_then_the_substituted_text)
{
    // The literal after \xA9 is split because a hex escape would swallow the digit 1 that follows.
    // "x*" on "ab" matches empty at 0 and 1 but not at the end, and the optional group that took
    // no part is left out of the captures.
    const struct {
        const char *pattern;
        const char *substitution; // null: none set
        const char *subject;
        strings expected;
    } rows[] = {
        {"(\\d+)", nullptr, "a12b3", {"out4 [[i1 i3] [i4 i5]]", "out2 [i12 i3]", "out1 [[i12] [i3]]"}},
        {"(\\d+)",
         "<%1>",
         "a12b3",
         {"out4 [[i1 i3] [i4 i5]]", "out2 [i12 i3]", "out1 [[i12] [i3]]", "out0 'a<12>b<3>'"}},
        {"\\d", nullptr, "abc", {"out3 'abc'"}},
        {"\\d", "x", "abc", {"out3 'abc'"}},
        {"\\w+", nullptr, "hello world", {"out4 [[i0 i5] [i6 i11]]", "out2 ['hello' 'world']"}},
        {"\\d", nullptr, "\xC3\xA9"
                         "1",
         {"out4 [[i2 i3]]", "out2 [i1]"}},
        {"\\s", "", "a b c", {"out4 [[i1 i2] [i3 i4]]", "out2 [' ' ' ']", "out0 'abc'"}},
        {"[\\d.]+", nullptr, "x 3.5", {"out4 [[i2 i5]]", "out2 [d3.5]"}},
        {"(a)(x)?", nullptr, "ab", {"out4 [[i0 i1]]", "out2 ['a']", "out1 [['a']]"}},
        {"b", "%%", "abc", {"out4 [[i1 i2]]", "out2 ['b']", "out0 'a%c'"}},
        {"x*", nullptr, "ab", {"out4 [[i0 i0] [i1 i1]]", "out2 ['' '']"}},
        {"z", nullptr, "", {"out3 ''"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " on " + row.subject);
        // A new box for each row keeps the pattern and substitution of one row out of the next.
        box_object x("string.regexp", "");
        ASSERT_NE(x.get(), nullptr);
        put(x, 1, row.pattern);
        // Null and "" differ: null leaves outlet 0 silent, while "" is a substitution that removes
        // the matches, so "a b c" gives 'abc'.
        if (row.substitution)
            put(x, 2, row.substitution);
        EXPECT_TRUE(regexp_sent().empty()) << "pattern and substitution only store";
        put(x, 0, row.subject);
        EXPECT_EQ(regexp_sent(), row.expected);
    }
}

TEST_F(StringRegexpTest, ports_are_three_inlets_and_five_outlets)
{
    box_object x("string.regexp", "");
    EXPECT_EQ(x.inlets(), 3);
    EXPECT_EQ(x.outlets(), 5);
    const char *outlets[] = {"substituted result (string)", "capture groups (array)", "substrings (array)",
                             "unmatched (string)", "substring offsets (array)"};
    for (long i = 0; i < 5; ++i) {
        // Cleared on each pass, so an outlet that writes no text cannot pass with the text of the
        // one before.
        char s[512] = "";
        // The 2 asks for outlet texts and i picks the outlet; both numbers travel in pointer
        // arguments.
        object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(i),
                      s);
        EXPECT_STREQ(s, outlets[i]);
    }
}

// The first argument is the pattern and the rest join with spaces into the substitution: "a+ X Y"
// turns "baac" into "bX Yc". A number is not taken as a pattern, and an attribute wins over the
// argument in its place. The empty pattern matches at 0 and 1 in "ab" but finds nothing in an
// empty subject.
TEST_F(StringRegexpTest, arguments_give_the_pattern_and_the_substitution_text)
{
    const struct {
        const char *args;
        const char *re;
        const char *substitute;
        const char *subject;
        strings expected;
    } rows[] = {
        {"", "", "<none>", "ab", {"out4 [[i0 i0] [i1 i1]]", "out2 ['' '']"}},
        {"a+ X Y", "a+", "X Y", "baac", {"out4 [[i1 i3]]", "out2 ['aa']", "out0 'bX Yc'"}},
        {"5", "", "<none>", "", {"out3 ''"}},
        {"a @re b", "b", "<none>", "ab", {"out4 [[i1 i2]]", "out2 ['b']"}},
        {"a @substitute -", "a", "-", "aba", {"out4 [[i0 i1] [i2 i3]]", "out2 ['a' 'a']", "out0 '-b-'"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args);
        box_object x("string.regexp", row.args);
        ASSERT_NE(x.get(), nullptr);
        EXPECT_EQ(attr_text(x.get(), "re"), row.re);
        EXPECT_EQ(attr_text(x.get(), "substitute"), row.substitute);
        put(x, 0, row.subject);
        EXPECT_EQ(regexp_sent(), row.expected);
    }
}

TEST_F(StringRegexpTest, re_at_inlet_one_replaces_the_pattern_of_an_empty_box)
{
    box_object x("string.regexp", "");
    x.send(1, "re", {S("a")});
    EXPECT_EQ(attr_text(x.get(), "re"), "a");
    put(x, 0, "banana");
    EXPECT_EQ(regexp_sent(), (strings{"out4 [[i1 i2] [i3 i4] [i5 i6]]", "out2 ['a' 'a' 'a']"}));
    // Setting the attribute sends nothing by itself. The bang then runs the new pattern over the
    // stored "banana", where n lies at 2 and 4.
    x.send(0, "re", {S("n")});
    EXPECT_EQ(attr_text(x.get(), "re"), "n") << "the attribute as a message";
    x.send(0, "bang");
    EXPECT_EQ(regexp_sent(), (strings{"out4 [[i2 i3] [i4 i5]]", "out2 ['n' 'n']"}));
}

TEST_F(StringRegexpTest, substitution_none_stops_outlet_zero_and_the_empty_text_deletes)
{
    box_object x("string.regexp", "");
    put(x, 1, "\\s");
    put(x, 2, "_");
    put(x, 0, "a b");
    // Outlet 0 sends last, so the last row is the substituted text.
    EXPECT_EQ(regexp_sent().back(), "out0 'a_b'");
    put(x, 2, "<none>");
    put(x, 0, "a b");
    EXPECT_EQ(regexp_sent(), (strings{"out4 [[i1 i2]]", "out2 [' ']"}));
    x.send(2, "emptystring");
    EXPECT_EQ(attr_text(x.get(), "substitute"), "");
    put(x, 0, "a b c");
    EXPECT_EQ(regexp_sent().back(), "out0 'abc'");
    t_atom none = S("<none>");
    object_attr_setvalueof(x.get(), gensym("substitute"), 1, &none);
    put(x, 0, "a b");
    // The two rows are offsets and substrings; "\\s" has no capture group, so outlet 1 is silent
    // too.
    EXPECT_EQ(regexp_sent().size(), 2u) << "no substituted text";
}

TEST_F(StringRegexpTest, a_text_without_a_match_keeps_the_last_results)
{
    box_object x("string.regexp", "");
    put(x, 1, "(\\d)");
    put(x, 0, "a1");
    // Taken undecoded, because the names are needed to look the arrays up again after the failed
    // match.
    strings first = box_object::take();
    ASSERT_EQ(first.size(), 3u);
    put(x, 0, "zz");
    EXPECT_EQ(regexp_sent(), strings{"out3 'zz'"});
    // The arrays sent before still hold the match of "a1".
    for (const std::string &row : first) {
        t_atomarray *a = arrayobj_findregistered_retain(sent_name(row));
        ASSERT_NE(a, nullptr) << row;
        // deep_text puts no brackets around the outermost array. Offsets and captures nest one
        // array per match, giving "[i1 i2]" and "[i1]", while the substrings are flat and give
        // "i1".
        EXPECT_EQ(deep_text(a), row.substr(0, 4) == "out4" ? "[i1 i2]" : row.substr(0, 4) == "out2" ? "i1" : "[i1]");
        arrayobj_release(a);
    }
}

TEST_F(StringRegexpTest, a_pattern_that_does_not_compile_is_shown_but_the_old_one_matches)
{
    box_object x("string.regexp", "");
    put(x, 1, "b");
    {
        // The block ends this capture before the second one starts further down.
        console_capture console;
        put(x, 1, "(");
        const std::vector<std::string> posted = console.texts();
        ASSERT_EQ(posted.size(), 1u);
        // rfind from position 0 tests for a prefix; the rest of the line is the library's wording.
        EXPECT_EQ(posted[0].rfind("PCRE compile error ", 0), 0u) << posted[0];
    }
    // The attribute shows the last text given, while matching uses the last pattern that compiled,
    // so the two can differ.
    EXPECT_EQ(attr_text(x.get(), "re"), "(");
    put(x, 0, "abc");
    EXPECT_EQ(regexp_sent(), (strings{"out4 [[i1 i2]]", "out2 ['b']"}));

    // A box whose first pattern never compiled finds nothing.
    console_capture console;
    // A failed first pattern is not the same as an empty one, which would match at every position
    // of "abc".
    box_object never("string.regexp", "(");
    EXPECT_EQ(console.size(), 1u);
    put(never, 0, "abc");
    EXPECT_EQ(regexp_sent(), strings{"out3 'abc'"});
}

TEST_F(StringRegexpTest, results_are_the_objects_own_copies)
{
    box_object x("string.regexp", "");
    put(x, 1, "(\\w+)");
    put(x, 0, "ab cd");
    strings sent = box_object::take();
    ASSERT_EQ(sent.size(), 3u);
    // Rows arrive as outlets 4, 2, 1, so index 2 is the captures array. Retaining it keeps it
    // valid across the next match, which replaces its contents: whoever needs the old values has
    // to copy them first.
    t_atomarray *captures = arrayobj_findregistered_retain(sent_name(sent[2]));
    ASSERT_NE(captures, nullptr);
    put(x, 0, "ef");
    box_object::take();
    EXPECT_EQ(deep_text(captures), "['ef']") << "the same array, refilled";
    arrayobj_release(captures);
}

// Both patterns match "aa" and no substitution is set, so a correct run sends arrays and nothing
// else. A string row would mean that a match failed while the pattern was changing.
TEST_F(StringRegexpTest, pattern_changes_from_another_thread_never_overlap_a_match)
{
    box_object x("string.regexp", "");
    put(x, 1, "a");
    std::thread changer([&] {
        for (int i = 0; i < 200; ++i)
            put(x, 1, i % 2 ? "a" : "(a)");
    });
    for (int i = 0; i < 200; ++i)
        put(x, 0, "aa");
    // The join comes before the log is read and before the box goes out of scope, since the thread
    // uses it by reference.
    changer.join();
    for (const std::string &row : box_object::take())
        EXPECT_NE(row.find(" array s:"), std::string::npos) << row;
}

}
