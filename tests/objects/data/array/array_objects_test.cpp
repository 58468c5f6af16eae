/*
 * Drives the array processing objects through their inlets and compares what their outlets send,
 * written as text, with literal expectations. The fixture's recorder spells out an array's atoms
 * on arrival, so a row such as "out0 [i1 i2]" shows contents, not a name. In that text i marks an
 * integer, d a float, s: a symbol and o an object. Rows keep arrival order, and reading them with
 * decoded() also empties the record, so each check covers just what was sent since the previous
 * one. The sort tests add a dialogue in which the test answers the object's questions at inlet 1.
 */
#include "tests/objects/data/array/array_support.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using namespace zov_test;

// Adds nothing to array_test, whose suite setup installs the recorder method that writes out array
// contents; with data_test as the base, rows would carry generated names instead.
class ArrayObjectsTest : public array_test {};

struct case_row {
    const char *classname;
    const char *args;
    const char *right; // list into inlet 1 first, or null
    const char *left;  // list into inlet 0
    // Rows in the order they arrive, higher outlet first where two are used: array.split lists
    // "out1 [i2 i3]" before "out0 [i1]".
    strings expected;
};

TEST_F(ArrayObjectsTest, each_object_computes_its_output_from_its_inputs)
{
    // The rows pin down edge rules. Rotation wraps: 4 over three elements moves by 4 mod 3 = 1,
    // like 1. array.subarray includes both ends, so "2 5" gives four elements and "5 2" the same
    // four backwards; array.slice leaves its end out, so "2 5" gives three, "5 2" none, and an end
    // of 0 means the end of the array. array.thin drops 1.0000001 as equal to 1. but keeps the
    // integer 1, because the types differ. array.indexmap clamps: -5 picks a and 99 picks c.
    const case_row rows[] = {
        {"array.concat", "", "4 5", "1 2", {"out0 [i1 i2 i4 i5]"}},
        {"array.reverse", "", nullptr, "1 b 2.5", {"out0 [d2.5 s:b i1]"}},
        {"array.rotate", "1", nullptr, "1 2 3", {"out0 [i3 i1 i2]"}},
        {"array.rotate", "-1", nullptr, "1 2 3", {"out0 [i2 i3 i1]"}},
        {"array.rotate", "4", nullptr, "1 2 3", {"out0 [i3 i1 i2]"}},
        {"array.split", "10", nullptr, "1 2 3", {"out1 []", "out0 [i1 i2 i3]"}},
        {"array.split", "1", nullptr, "1 2 3", {"out1 [i2 i3]", "out0 [i1]"}},
        {"array.length", "", nullptr, "1 2 3", {"out0 int i3"}},
        {"array.thin", "", nullptr, "1. 1.0000001 2. 1", {"out0 [d1 d2 i1]"}},
        {"array.indexof", "", "1 2 3 2", "2", {"out0 int i1"}},
        {"array.indexof", "@all 1", "1 2 3 2", "2", {"out0 list i1 i3"}},
        {"array.indexof", "@offset 2", "1 2 3 2", "2", {"out0 int i3"}},
        {"array.indexof", "", "1 2 3", "7", {"out0 int i-1"}},
        {"array.compare", "", "1 2", "1 2", {"out0 int i1"}},
        {"array.compare", "", "2 1", "1 2", {"out0 int i0"}},
        {"array.compare", "@unordered 1", "2 1", "1 2", {"out0 int i1"}},
        {"array.index", "5", nullptr, "a b c", {"out1 [s:a s:b]", "out0 c"}},
        {"array.index", "-1 @remainder 0", nullptr, "a b c", {"out0 c"}},
        {"array.subarray", "2 5", nullptr, "0 1 2 3 4 5 6 7 8 9", {"out0 [i2 i3 i4 i5]"}},
        {"array.subarray", "5 2", nullptr, "0 1 2 3 4 5 6 7 8 9", {"out0 [i5 i4 i3 i2]"}},
        {"array.subarray", "-1", nullptr, "0 1 2 3 4 5 6 7 8 9", {"out0 [i9]"}},
        {"array.slice", "2 5", nullptr, "0 1 2 3 4 5 6 7 8 9", {"out0 [i2 i3 i4]"}},
        {"array.slice", "2 0", nullptr, "0 1 2 3 4 5", {"out0 [i2 i3 i4 i5]"}},
        {"array.slice", "5 2", nullptr, "0 1 2 3 4 5 6 7 8 9", {"out0 []"}},
        {"array.slice", "1 5", nullptr, "0 1 2", {"out0 [i1 i2]"}},
        {"array.remove", "3", nullptr, "0 1 2 3 4 5", {"out0 [i0 i1 i2 i4 i5]"}},
        {"array.remove", "-1", nullptr, "0 1 2 3 4 5", {"out0 [i0 i1 i2 i3 i4 i5]"}},
        {"array.remove", "3 -1", nullptr, "0 1 2 3 4 5", {"out0 [i4 i5]"}},
        {"array.insert", "-1", "x y", "1 2 3", {"out0 [i1 i2 i3 s:x s:y]"}},
        {"array.insert", "100", "x", "1 2 3", {"out0 [i1 i2 i3 s:x]"}},
        {"array.insert", "1", "x", "1 2 3", {"out0 [i1 s:x i2 i3]"}},
        {"array.indexmap", "-5 1 99", nullptr, "a b c", {"out0 [s:a s:b s:c]"}},
        {"array.union", "", "2 3", "1 2. 2.0000001", {"out0 [i1 d2 i2 i3]"}},
        {"array.unique", "", "2", "1 2 3", {"out0 [i1 i3]"}},
        {"array.sect", "", "2 3 4", "1 2 3 2", {"out0 [i2 i3]"}},
    };
    for (const case_row &row : rows) {
        SCOPED_TRACE(std::string(row.classname) + " " + row.args + " | " + row.left);
        box_object x(row.classname, row.args);
        // ASSERT leaves the whole test, so a class that can't be created stops the remaining rows
        // too, before a null object is sent anything.
        ASSERT_NE(x.get(), nullptr);
        // The operand must be in place before inlet 0 triggers the computation.
        if (row.right)
            x.send(1, "list", atoms_of(row.right));
        // Runs for rows without an operand as well; there it shows that creating the box sends
        // nothing.
        EXPECT_TRUE(decoded().empty()) << "inlet 1 only stores";
        x.send(0, "list", atoms_of(row.left));
        EXPECT_EQ(decoded(), row.expected);
    }
}

TEST_F(ArrayObjectsTest, numbers_at_plain_inlets_set_parameters_without_output)
{
    box_object rot("array.rotate", "");
    rot.send(1, "int", {L(-1)});
    EXPECT_TRUE(decoded().empty());
    rot.send(0, "list", atoms_of("1 2 3"));
    EXPECT_EQ(decoded(), strings{"out0 [i2 i3 i1]"});

    box_object rem("array.remove", "");
    // Inlets 1 and 2 set the two ends of an inclusive range: 1 and 2 take out elements 1 and 2,
    // leaving 0 and 3.
    rem.send(1, "int", {L(1)});
    rem.send(2, "int", {L(2)});
    rem.send(0, "list", atoms_of("0 1 2 3"));
    EXPECT_EQ(decoded(), strings{"out0 [i0 i3]"});

    box_object sub("array.subarray", "");
    // One list sets both ends at once, here elements 1 to 2.
    sub.send(1, "list", atoms_of("1 2"));
    EXPECT_TRUE(decoded().empty());
    sub.send(0, "list", atoms_of("a b c d"));
    EXPECT_EQ(decoded(), strings{"out0 [s:b s:c]"});

    box_object map("array.indexmap", "0");
    // The list replaces the index given as argument: 2 then 0 picks c, then a.
    map.send(1, "list", atoms_of("2 0"));
    map.send(0, "list", atoms_of("a b c"));
    EXPECT_EQ(decoded(), strings{"out0 [s:c s:a]"});
}

TEST_F(ArrayObjectsTest, routepass_sends_the_whole_array_out_of_the_first_match)
{
    box_object x("array.routepass", "a b");
    // One outlet for each of the two values, plus a last one for arrays that match neither.
    ASSERT_EQ(x.outlets(), 3);
    x.send(0, "list", atoms_of("b 7"));
    EXPECT_EQ(decoded(), strings{"out1 [s:b i7]"});
    x.send(0, "list", atoms_of("x"));
    EXPECT_EQ(decoded(), strings{"out2 [s:x]"});
    x.send(0, "emptyarray");
    EXPECT_EQ(decoded(), strings{"out2 []"});
    // The token stands for an empty array as a value to match. Inlet 2 belongs to the second
    // value, so the empty array now leaves by outlet 1 instead of the last outlet.
    x.send(2, "<empty>");
    x.send(0, "emptyarray");
    EXPECT_EQ(decoded(), strings{"out1 []"}) << "a value set at inlet 2 replaced b";

    std::string many;
    for (int i = 0; i < 10; ++i)
        many += "v" + std::to_string(i) + " ";
    box_object wide("array.routepass", many.c_str());
    ASSERT_EQ(wide.outlets(), 11);
    // A bare word arrives as the message name with no atoms, and is treated as a one-element
    // array.
    wide.send(0, "v9");
    EXPECT_EQ(decoded(), strings{"out9 [s:v9]"}) << "more than seven values are served";
}

TEST_F(ArrayObjectsTest, an_empty_input_resends_the_previous_output)
{
    for (const char *cls : {"array.rotate", "array.subarray", "array.indexmap"}) {
        SCOPED_TRACE(cls);
        // The arguments give each class a non-empty result for "1 2 3": rotate yields 3 1 2, the
        // other two yield 1 2.
        box_object x(cls, std::string(cls) == "array.rotate" ? "1" : "0 1");
        x.send(0, "list", atoms_of("1 2 3"));
        const strings first = decoded();
        // Makes sure there is a result to repeat; otherwise two empty records would compare equal
        // below.
        ASSERT_EQ(first.size(), 1u);
        x.send(0, "emptyarray");
        EXPECT_EQ(decoded(), first);
    }
}

TEST_F(ArrayObjectsTest, foreach_sends_index_then_element_then_bang)
{
    box_object each("array.foreach", "");
    // An empty array has no elements to visit, and even the closing bang is left out.
    each.send(0, "emptyarray");
    EXPECT_TRUE(decoded().empty());
    each.send(0, "list", atoms_of("5 x"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(decoded(), (strings{"out2 int i0", "out1 int i5", "out2 int i1", "out1 x", "out0 bang"}));

    box_object iter("array.iter", "");
    iter.send(0, "list", atoms_of("1.5 y"));
    // A number goes out as a typed message, while a symbol becomes the message name itself, hence
    // "out0 y" with no "symbol" in front.
    EXPECT_EQ(decoded(), (strings{"out0 float d1.5", "out0 y"}));
}

TEST_F(ArrayObjectsTest, tolist_sends_one_message_and_flattens_on_request)
{
    register_array("array_objects_outer", {L(1), nested({L(2), L(3)})});

    box_object flat("array.tolist", "@flatten 1");
    flat.send(0, "array", {S("array_objects_outer")});
    EXPECT_EQ(decoded(), strings{"out0 list i1 i2 i3"});

    // From here on this variable hides the helper function nested(), which is why the array is
    // built above.
    box_object nested("array.tolist", "");
    nested.send(0, "array", {S("array_objects_outer")});
    const strings sent = decoded();
    ASSERT_EQ(sent.size(), 1u);
    // The inner array travels under a generated name, so only the start of the row can be
    // compared; rfind at position 0 is a prefix test.
    EXPECT_EQ(sent[0].rfind("out0 list i1 s:obj:array:", 0), 0u) << sent[0];

    box_object words("array.tolist", "");
    words.send(0, "list", atoms_of("a 1 b"));
    // With a symbol in front, the message is named after it and the word "list" disappears.
    EXPECT_EQ(decoded(), strings{"out0 a i1 s:b"});
    words.send(0, "emptyarray");
    EXPECT_TRUE(decoded().empty());

    box_object sym("array.tosymbol", "");
    sym.send(0, "list", atoms_of("1 a"));
    const strings json = decoded();
    ASSERT_EQ(json.size(), 1u);
    EXPECT_NE(json[0].find("[ 1, \"a\" ]"), std::string::npos) << json[0];
}

TEST_F(ArrayObjectsTest, change_reports_only_a_new_value)
{
    box_object x("array.change", "");
    x.send(0, "list", atoms_of("1 2"));
    EXPECT_EQ(decoded(), (strings{"out1 int i1", "out0 [i1 i2]"}));
    // The bang offers the stored value again; being unchanged, it yields only the 0 at outlet 1.
    x.send(0, "bang");
    EXPECT_EQ(decoded(), strings{"out1 int i0"});
}

TEST_F(ArrayObjectsTest, shuffle_permutes_elements_and_reports_the_positions)
{
    box_object x("array.shuffle", "");
    x.send(0, "emptyarray");
    EXPECT_TRUE(decoded().empty());
    // Each value is its position plus 10, so an element reveals where it came from.
    x.send(0, "list", atoms_of("10 11 12 13 14 15 16 17"));
    const strings sent = decoded();
    ASSERT_EQ(sent.size(), 2u);
    // "out1 list i3 i0 ..." and "out0 [i13 i10 ...]": the same permutation.
    std::vector<long> pos, val;
    // Finds " i" before each number and skips both characters; stol stops at the next space.
    for (size_t at = sent[0].find(" i"); at != std::string::npos; at = sent[0].find(" i", at + 1))
        pos.push_back(std::stol(sent[0].substr(at + 2)));
    // The first element follows a bracket, not a space, so the first search is for a bare "i" and
    // the later ones for " i". The offset on the next line differs for the same reason.
    for (size_t at = sent[1].find("i"); at != std::string::npos; at = sent[1].find(" i", at + 1))
        val.push_back(std::stol(sent[1].substr(sent[1][at] == 'i' ? at + 1 : at + 2)));
    ASSERT_EQ(pos.size(), 8u);
    ASSERT_EQ(val.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(val[i], pos[i] + 10);
    // Sorted positions must read 0 to 7, which rules out a lost or repeated element.
    std::sort(pos.begin(), pos.end());
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(pos[i], static_cast<long>(i));
}

TEST_F(ArrayObjectsTest, flatten_and_wrap_nest_and_unnest)
{
    // Builds [1, [2, [3, 4]], 5]. Flattening fully gives five numbers; mode 1 opens a single
    // level, so [3, 4] remains as an object.
    register_array("array_objects_top", {L(1), nested({L(2), nested({L(3), L(4)})}), L(5)});

    box_object f0("array.flatten", "");
    f0.send(0, "array", {S("array_objects_top")});
    EXPECT_EQ(decoded(), strings{"out0 [i1 i2 i3 i4 i5]"});
    box_object f1("array.flatten", "@mode 1");
    f1.send(0, "array", {S("array_objects_top")});
    EXPECT_EQ(decoded(), strings{"out0 [i1 i2 o i5]"}) << "the innermost array stays an element";

    box_object wrap("array.wrap", "");
    wrap.send(0, "list", atoms_of("1 2 3"));
    // The lookup returns a retained reference, paired with the release at the end; the inner array
    // is read before that release because the outer one holds it.
    t_atomarray *out = last_array_retain();
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->ac, 1);
    auto *nested = static_cast<t_atomarray *>(out->av[0].a_w.w_obj);
    EXPECT_EQ(atoms_text_of(static_cast<long>(nested->ac), nested->av), "i1 i2 i3");
    arrayobj_release(out);
}

// ---- array.sort ----

TEST_F(ArrayObjectsTest, simple_sort_puts_text_before_numbers)
{
    // Mode 2 is the exact reverse of mode 1, so text comes last there.
    const struct {
        const char *args;
        const char *expected;
    } rows[] = {{"@simple 1", "[s:a s:b d1.5 i2 i3]"}, {"@simple 2", "[i3 i2 d1.5 s:b s:a]"}};
    for (const auto &row : rows) {
        box_object x("array.sort", row.args);
        x.send(0, "list", atoms_of("3 b 1.5 a 2"));
        EXPECT_EQ(decoded(), strings{std::string("out0 ") + row.expected}) << row.args;
        x.send(1, "int", {L(1)});
        EXPECT_TRUE(decoded().empty()) << "answers are ignored in simple mode";
    }
    box_object x("array.sort", "@simple 1");
    x.send(0, "emptyarray");
    EXPECT_TRUE(decoded().empty());
}

TEST_F(ArrayObjectsTest, patcher_sort_asks_q_then_p_and_takes_p_on_zero)
{
    // The question shows q = 1 at outlet 2, then p = 2 at outlet 1. A nonzero answer puts q first,
    // giving 1 2; zero puts p first, giving 2 1.
    for (t_atom_long answer : {1, 0}) {
        box_object x("array.sort", "");
        x.send(1, "int", {L(1)});
        EXPECT_TRUE(decoded().empty()) << "an answer before any bang is ignored";
        x.send(0, "list", atoms_of("2 1"));
        EXPECT_EQ(decoded(), (strings{"out2 int i1", "out1 int i2"}));
        x.send(1, "int", {L(answer)});
        EXPECT_EQ(decoded(), strings{answer ? "out0 [i1 i2]" : "out0 [i2 i1]"});
        x.send(1, "int", {L(1)});
        EXPECT_TRUE(decoded().empty()) << "an answer after the end is ignored";
    }
}

// The number a recorded "outN int iV" row carries.
t_atom_long number_of(const std::string &row)
{
    // Searches from the back, because " int" also contains " i": in "out1 int i5" the last match
    // is the one before 5.
    return std::stol(row.substr(row.rfind(" i") + 2));
}

TEST_F(ArrayObjectsTest, patcher_sort_goes_on_with_answers_at_once_later_or_from_a_thread)
{
    enum class how { at_once, later, thread };
    for (how h : {how::at_once, how::later, how::thread}) {
        SCOPED_TRACE(static_cast<int>(h));
        box_object x("array.sort", "");
        // A greater-than fed by outlet 2 at its right and outlet 1 at its left.
        std::unique_ptr<wired_responder> gt;
        if (h == how::at_once)
            gt = std::make_unique<wired_responder>(x.get(), 1, 2, [](t_atom_long p, t_atom_long q) {
                return std::vector<t_atom>{L(p > q ? 1 : 0)};
            });
        void *answers = inlet_nth(x.get(), 1);
        x.send(0, "list", atoms_of("5 3 7 1 6 2 4 3"));
        strings out;
        // Bounds the dialogue should the sort keep asking; eight elements form only 28 pairs.
        for (int guard = 0; guard < 100; ++guard) {
            strings rows = box_object::take();
            out.insert(out.end(), rows.begin(), rows.end());
            // Wired answers finish the sort inside the send above, so a single read holds
            // everything. Otherwise a question ends in an "out1" row, and anything else means that
            // the sort is over.
            if (h == how::at_once || rows.size() < 2 || rows.back().rfind("out1", 0) != 0)
                break;
            // q was sent just before p, so p is the last row and q the one before it.
            const t_atom_long p = number_of(rows.back()), q = number_of(rows[rows.size() - 2]);
            t_atom a = L(p > q ? 1 : 0);
            if (h == how::thread) {
                std::thread t([&] { typedmess(answers, gensym("int"), 1, &a); });
                // Joining at once keeps a alive while the lambda refers to it, and keeps the
                // answers one at a time.
                t.join();
            } else {
                typedmess(answers, gensym("int"), 1, &a);
            }
        }
        ASSERT_FALSE(out.empty());

        EXPECT_EQ(out.back(), "out0 [i1 i2 i3 i3 i4 i5 i6 i7]");
    }
}

TEST_F(ArrayObjectsTest, a_bang_or_cancel_abandons_a_patcher_sort)
{
    box_object x("array.sort", "");
    x.send(0, "list", atoms_of("2 1"));
    // Discards the question, so that the check after the cancel sees only what the late answer
    // causes.
    box_object::take();
    x.send(0, "cancel");
    x.send(1, "int", {L(1)});
    EXPECT_TRUE(decoded().empty());
    x.send(0, "list", atoms_of("9 8"));
    box_object::take();
    // A new list replaces the sort still waiting on 9 and 8; the question and the result below
    // contain only 4 and 3.
    x.send(0, "list", atoms_of("4 3"));
    EXPECT_EQ(decoded(), (strings{"out2 int i3", "out1 int i4"}));
    x.send(1, "int", {L(1)});
    EXPECT_EQ(decoded(), strings{"out0 [i3 i4]"});
}

}
