/*
 * Runs the string objects as boxes: a test creates one from its class name and argument text, puts
 * texts or messages into its inlets, and compares what its outlets sent. decoded() turns the
 * captured output into readable lines and, like take(), empties the capture, so each check sees
 * only what came after the previous one. Inlet 0 sets off the output and the other inlets store,
 * which is why inlets are filled from the highest down. Tables of rows cover the plain cases, and
 * separate tests cover state kept between messages, attributes and warnings.
 */
#include "tests/objects/data/string/string_support.h"

#include "zov/attr.h"

namespace {

using namespace zov_test;

class StringObjectsTest : public data_test {};

// One object, its creation arguments and what it must send. An empty entry for an inlet above 0
// means that nothing is put there, while an empty text for inlet 0 is sent like any other.
struct case_row {
    const char *classname;
    const char *args;
    std::vector<std::string> inputs; // inlet n gets inputs[n]; inlet 0 last
    strings expected;
};

// Expected lines stand in the order of sending, so for string.split the right outlet comes first:
// 2 on hello gives 'llo' from outlet 1, then 'he' from outlet 0. Quotes mark a string value;
// output without them is made of plain atoms, as in out0 int i5.
TEST_F(StringObjectsTest, each_object_computes_from_its_texts)
{
    // Positions count characters, not bytes, so é is one step. string.bytes lists the bytes and a
    // closing 0, while string.utf8 packs a character's bytes into one number: é is 195 and 169,
    // and 195 * 256 + 169 = 50089. Rotating abcd by 5 equals rotating by 1. A substring from 3 to
    // 1 runs backwards, giving 'lle'. Case changes touch ASCII letters only. Splitting drops a
    // trailing empty piece, so ",a,,b," makes four. string.passcmp tries its arguments in order
    // and uses one extra outlet for no match.
    const case_row rows[] = {
        {"string.concat", "", {"ab", "cd"}, {"out0 'abcd'"}},
        {"string.concat", "x y", {"ab"}, {"out0 'abx y'"}},
        {"string.reverse", "", {"añb"}, {"out0 'bña'"}},
        {"string.rotate", "1", {"abcd"}, {"out0 'dabc'"}},
        {"string.rotate", "-1", {"abcd"}, {"out0 'bcda'"}},
        {"string.rotate", "5", {"abcd"}, {"out0 'dabc'"}},
        {"string.rotate", "1", {""}, {"out0 ''"}},
        {"string.length", "", {"héllo"}, {"out0 int i5"}},
        {"string.length", "", {""}, {"out0 int i0"}},
        {"string.split", "2", {"hello"}, {"out1 'llo'", "out0 'he'"}},
        {"string.split", "-3", {"hé"}, {"out1 'hé'", "out0 ''"}},
        {"string.split", "9", {"hé"}, {"out1 ''", "out0 'hé'"}},
        {"string.iter", "", {"hé"}, {"out0 h", "out0 é"}},
        {"string.bytes", "", {"hé"}, {"out0 int i104", "out0 int i195", "out0 int i169", "out0 int i0"}},
        {"string.utf8", "", {"hé"}, {"out0 int i104", "out0 int i50089", "out0 int i0"}},
        {"string.utf8", "", {""}, {"out0 int i0"}},
        {"string.iter", "", {""}, {}},
        {"string.tosymbol", "", {"a b"}, {"out0 a b"}},
        {"string.index", "-1", {"abc"}, {"out1 'ab'", "out0 c"}},
        {"string.index", "3", {"abc"}, {"out1 'abc'"}},
        {"string.substring", "3 1", {"hello"}, {"out0 'lle'"}},
        {"string.substring", "-2", {"hello"}, {"out0 'lo'"}},
        {"string.slice", "1 5", {"hello"}, {"out0 'ell'"}},
        {"string.slice", "1 0", {"hello"}, {"out0 'ello'"}},
        {"string.slice", "3 1", {"hello"}, {"out0 ''"}},
        {"string.remove", "1 3", {"abcdef"}, {"out0 'aef'"}},
        {"string.remove", "3 1", {"abcdef"}, {"out0 'aef'"}},
        {"string.remove", "2 0", {"abcdef"}, {"out0 'abdef'"}},
        {"string.remove", "-4 0", {"abcdef"}, {"out0 'bcdef'"}},
        {"string.trim", "", {"  a b \n"}, {"out0 'a b'"}},
        {"string.trim", "", {"   "}, {"out0 ''"}},
        {"string.trimstart", "", {" é "}, {"out0 'é '"}},
        {"string.trimend", "", {" é "}, {"out0 ' é'"}},
        {"string.toupper", "", {"straße"}, {"out0 'STRAßE'"}},
        {"string.tolower", "", {"ÀBC"}, {"out0 'Àbc'"}},
        {"string.indexof", "", {"world", "hello world"}, {"out0 int i6"}},
        {"string.indexof", "", {"hello world", "world"}, {"out0 int i-1"}},
        {"string.compare", "", {"abc", "abc"}, {"out0 int i1"}},
        {"string.compare", "", {"abc", "abd"}, {"out0 int i0"}},
        {"string.compare", "@cmpmode 1", {"abc", "abd"}, {"out0 int i-1"}},
        {"string.compare", "@cmpmode 1", {"abd", "abc"}, {"out0 int i1"}},
        {"string.compare", "@cmpmode 1", {"\xC3\xA9", "z"}, {"out0 int i1"}},
        {"string.compare", "@casemode 1", {"ABC", "abc"}, {"out0 int i1"}},
        {"string.startswith", "", {"abc", ""}, {"out0 int i0"}},
        {"string.startswith", "ab", {"abc"}, {"out0 int i1"}},
        {"string.endswith", "ba", {"a"}, {"out0 int i0"}},
        {"string.contains", "bc", {"abc"}, {"out0 int i1"}},
        {"string.replaceall", "", {"aaa", "aa", "X"}, {"out0 'Xa'"}},
        {"string.replace", ". -", {"a.b.c"}, {"out0 'a-b.c'"}},
        {"string.replaceall", ". -", {"a.b.c"}, {"out0 'a-b-c'"}},
        {"string.replaceall", "é e", {"éaé"}, {"out0 'eae'"}},
        {"string.replace", "z -", {"abc"}, {"out0 'abc'"}},
        {"string.prepend", "pre", {"x", "", "-"}, {"out0 'pre-x'"}},
        {"string.append", "pre", {"x", "", "-"}, {"out0 'x-pre'"}},
        {"string.toarray", ",", {",a,,b,"}, {"out0 [o o o o]"}},
        {"string.tolist", ",", {"1 2,x"}, {"out0 1 2 s:x"}},
        {"string.tolist", ",", {"1,2.5"}, {"out0 list i1 d2.5"}},
        {"string.tolist", "--", {"a---b"}, {"out0 a s:-b"}},
        {"string.tolist", "emptystring", {"abc"}, {"out0 a s:b s:c"}},
        {"string.passcmp", "ab a", {"abc"}, {"out0 'abc'"}},
        {"string.passcmp", "ab a", {"ax"}, {"out1 'ax'"}},
        {"string.passcmp", "ab a", {"b"}, {"out2 'b'"}},
        {"string.passcmp", "a b c d e f g h i j", {"jx"}, {"out9 'jx'"}},
        {"string.passcmp", "a b c d e f g h i j", {"x"}, {"out10 'x'"}},
    };
    for (const case_row &row : rows) {
        SCOPED_TRACE(std::string(row.classname) + " " + row.args);
        box_object x(row.classname, row.args);
        ASSERT_NE(x.get(), nullptr);
        // Fills the inlets from the right and leaves inlet 0 out, because that one triggers the
        // result.
        for (long n = static_cast<long>(row.inputs.size()) - 1; n > 0; --n)
            if (!row.inputs[static_cast<size_t>(n)].empty())
                put(x, n, row.inputs[static_cast<size_t>(n)]);
        EXPECT_TRUE(decoded().empty()) << "other inlets only store";
        // Inlet 0 comes last, when the other texts are in place.
        put(x, 0, row.inputs[0]);
        EXPECT_EQ(decoded(), row.expected);
    }
}

TEST_F(StringObjectsTest, a_text_cut_short_or_with_a_stray_byte_is_read_no_further)
{
    // A byte that starts or continues no complete character ends the reading: in "a\xA9z" the
    // length is 1 although a z follows, and the E2 82 pair lacks its third byte, so only 97 and
    // the closing 0 are sent. string.toupper differs, as it passes the stray byte through and
    // still changes the z.
    const struct {
        const char *classname;
        const char *input;
        strings expected;
    } rows[] = {
        {"string.length", "ab\xC3", {"out0 int i2"}},
        {"string.length", "a\xA9z", {"out0 int i1"}},
        {"string.reverse", "ab\xA9z", {"out0 'ba'"}},
        {"string.utf8", "a\xE2\x82", {"out0 int i97", "out0 int i0"}},
        {"string.toupper", "a\xA9z", {"out0 'A\xA9Z'"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.classname);
        box_object x(row.classname, "");
        put(x, 0, row.input);
        EXPECT_EQ(decoded(), row.expected);
    }
}

TEST_F(StringObjectsTest, from_bytes_undoes_the_byte_and_character_numbers)
{
    // The inverse of the numbers above: 50089 splits into 195 and 169 and becomes é again. A 0
    // among the bytes is skipped and does not end the text, so 72 0 105 reads Hi.
    const struct {
        const char *classname;
        std::vector<t_atom> atoms;
        const char *expected;
    } rows[] = {
        {"string.fromutf8", {L(104), L(50089), L(108), L(108), L(111)}, "héllo"},
        {"string.frombytes", {L(72), L(0), L(105)}, "Hi"},
        {"string.fromsymlist", {S("b"), L(1)}, "ab1"},
    };
    for (const auto &row : rows) {
        box_object x(row.classname, "");
        // Here the message name is itself the first piece: a followed by b and 1 joins to ab1.
        if (std::string(row.classname) == "string.fromsymlist")
            x.send(0, "a", row.atoms);
        else
            x.send(0, "list", row.atoms);
        EXPECT_EQ(decoded(), strings{std::string("out0 '") + row.expected + "'"}) << row.classname;
        x.send(0, "bang");
        EXPECT_EQ(decoded(), strings{std::string("out0 '") + row.expected + "'"}) << "bang sends it again";
    }
}

TEST_F(StringObjectsTest, change_remembers_the_last_text)
{
    box_object x("string.change", "");
    put(x, 0, "b");
    // Drops the output of the first text, so the checks start from a known remembered value, b.
    box_object::take();
    put(x, 0, "a");
    // A new text sends the flag 1 before the text itself; a repeated one sends only the flag 0.
    EXPECT_EQ(decoded(), (strings{"out1 int i1", "out0 'a'"}));
    put(x, 0, "a");
    EXPECT_EQ(decoded(), strings{"out1 int i0"});
}

TEST_F(StringObjectsTest, toarray_pieces_are_strings_and_clear_stops_cutting)
{
    box_object x("string.toarray", ",");
    put(x, 0, ",a,,b,");
    t_atomarray *a = arrayobj_findregistered_retain(sent_name(box_object::take().at(0)));
    ASSERT_NE(a, nullptr);
    // The pieces are copied into std::string while the array is still retained, since its strings
    // may go away with the release.
    std::vector<std::string> pieces;
    for (long i = 0; i < static_cast<long>(a->ac); ++i)
        pieces.push_back(string_getptr(static_cast<t_string *>(a->av[i].a_w.w_obj)));
    arrayobj_release(a);
    EXPECT_EQ(pieces, (std::vector<std::string>{"", "a", "", "b"}));

    box_object l("string.tolist", ",");
    // Clearing removes the separator given at creation, so "a,b" passes as one symbol until inlet
    // 1 supplies a new one.
    l.send(0, "clear");
    put(l, 0, "a,b");
    EXPECT_EQ(decoded(), strings{"out0 a,b"});
    put(l, 1, ",");
    put(l, 0, "a,b");
    EXPECT_EQ(decoded(), strings{"out0 a s:b"}) << "a new separator cuts again";
}

TEST_F(StringObjectsTest, prepend_separator_attribute_reads_back_emptystring)
{
    box_object x("string.prepend", "pre @separator -");
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x.get(), gensym("separator"), &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_STREQ(atom_getsym(av)->s_name, "-");
    sysmem_freeptr(av);
    // The word emptystring stands for a separator of no characters. It reads back as that word,
    // yet joins pre and x to 'prex' with nothing between.
    t_atom empty = S("emptystring");
    object_attr_setvalueof(x.get(), gensym("separator"), 1, &empty);
    // The old array was just freed, so both go back to zero and null; the call then allocates a
    // new one.
    ac = 0;
    av = nullptr;
    object_attr_getvalueof(x.get(), gensym("separator"), &ac, &av);
    EXPECT_STREQ(atom_getsym(av)->s_name, "emptystring");
    sysmem_freeptr(av);
    put(x, 0, "x");
    EXPECT_EQ(decoded(), strings{"out0 'prex'"});
}

TEST_F(StringObjectsTest, join_writes_elements_with_the_separator_between)
{
    box_object x("array.join", "");
    // The separator must be in place before the list arrives, because a list at inlet 0 is joined
    // at once.
    put(x, 1, ", ");
    x.send(0, "list", {L(1), F(2.5), S("foo")});
    EXPECT_EQ(decoded(), strings{"out0 '1, 2.5, foo'"});
    // A named array object is the second kind of source: the array message carries only the name,
    // and the elements 7 and 8 are fetched through it.
    box_object source("array", "7 8 @name string_objects_join_src");
    box_object::take();
    x.send(0, "array", {S("string_objects_join_src")});
    EXPECT_EQ(decoded(), strings{"out0 '7, 8'"});
    x.send(0, "list", {S("emptyarray")});
    EXPECT_EQ(decoded(), strings{"out0 'emptyarray'"}) << "atoms are kept as they came";
}

TEST_F(StringObjectsTest, values_the_family_does_not_take_are_warned_about)
{
    console_capture console;
    box_object x("string.reverse", "");
    put(x, 0, "ab");
    box_object::take();
    // A dictionary message must neither produce output nor send the earlier text again; it leaves
    // exactly one console line.
    x.send(0, "dictionary", {S("x")});
    EXPECT_TRUE(box_object::take().empty());
    const std::vector<std::string> posted = console.texts();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], "doesn't understand 'dictionary'");
}

// ---- string.sprintf ----

TEST_F(StringObjectsTest, sprintf_formats_each_segment_with_its_inlet)
{
    // Inputs arrive as text and are converted for their segment: 2.7 becomes 2 for %d, and abc
    // becomes 0. Sizes follow C: 5000000000 in 32 bits is 5000000000 - 4294967296 = 705032704, and
    // 65537 as a short is 1. An unsupported conversion leaves the format as it is when it stands
    // first, but after other text it cuts the output there, so "a %q b" gives "a ". A star takes
    // no inlet of its own, and a format without conversions still has one inlet.
    const struct {
        const char *format;
        long inlets;
        std::vector<std::string> inputs; // inlet n gets inputs[n]
        const char *expected;
    } rows[] = {
        {"%d apples", 1, {"3"}, "3 apples"},
        {"%d apples", 1, {"2.7"}, "2 apples"},
        {"%d apples", 1, {"abc"}, "0 apples"},
        {"x=%.2f y=%s", 2, {"3", "ok"}, "x=3.00 y=ok"},
        {"<%5s>", 1, {"ab"}, "<   ab>"},
        {"%d%% done", 1, {"5"}, "5% done"},
        {"hello", 1, {"x"}, "hello"},
        {"%q rest", 1, {"x"}, "%q rest"},
        {"a %q b", 1, {"x"}, "a "},
        {"%ld|%lld", 2, {"5000000000", "-1"}, "5000000000|-1"},
        {"%d", 1, {"5000000000"}, "705032704"},
        {"%ls!", 1, {"x"}, "%ls!"},
        {"%Lf", 1, {"1.5"}, "1.500000"},
        {"%x %c", 2, {"255", "65"}, "ff A"},
        {"%hn!", 1, {"5"}, ""},
        {"%hs!", 1, {"5"}, ""},
        {"%hd!", 1, {"65537"}, "1!"},
        {"%zd!", 1, {"7"}, "%zd!"},
        {"a%zd!", 1, {"7"}, "a"},
        {"%*d|", 1, {"7"}, "7|"},
        {"%.*f|", 1, {"2.5"}, "2.500000|"},
        {"50%% %d", 1, {"1"}, "50% 1"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.format);
        box_object x("string.sprintf", row.format);
        ASSERT_NE(x.get(), nullptr);
        EXPECT_EQ(x.inlets(), row.inlets);
        // Counts down to and including 0, so the final message is built with all inputs stored.
        for (long n = static_cast<long>(row.inputs.size()) - 1; n >= 0; --n)
            put(x, n, row.inputs[static_cast<size_t>(n)]);
        strings sent = decoded();
        ASSERT_FALSE(sent.empty());
        // Only the last message is compared, which leaves open what earlier puts may have sent.
        EXPECT_EQ(sent.back(), std::string("out0 '") + row.expected + "'");
    }
}

TEST_F(StringObjectsTest, sprintf_keeps_33_segments_and_serves_more_than_eight_inlets)
{
    std::string format;
    // Writes 34 conversions, one more than is kept: the box has inlets 0 to 32, and the last
    // conversion vanishes from the output too.
    for (int i = 0; i < 34; ++i)
        format += "%d ";
    box_object x("string.sprintf", format.c_str());
    EXPECT_EQ(x.inlets(), 33);
    // Each inlet gets its own number, so a segment wired to the wrong inlet would show up as a
    // number out of order.
    for (long n = 32; n >= 0; --n)
        put(x, n, std::to_string(n));
    strings sent = decoded();
    std::string want;
    // The kept segments include the space after each number, so the expected text ends in "32 "
    // with the space.
    for (int i = 0; i < 33; ++i)
        want += std::to_string(i) + " ";
    EXPECT_EQ(sent.back(), "out0 '" + want + "'");
}

}
