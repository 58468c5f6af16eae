/*
 * Checks the string box through its inlets, its registered name and its length attribute, then the
 * stringwrap object on a named string. A box sends the name of its text, not the text, so the
 * tests read the contents through text_of_string. Each test has a name of its own because boxes of
 * one name share a text. box_object::take empties the outlet log, and a message left in it would
 * fail the next comparison.
 */
#include "tests/objects/data/data_support.h"

#include "zov/attr.h"

namespace {

using namespace zov_test;

class StringBoxTest : public data_test {};

std::string text_of_string(const char *name)
{
    t_string *s = stringobj_findregistered_retain(gensym(name));
    if (!s)
        return "<none>";
    std::string out = string_getptr(s) ? string_getptr(s) : "";
    stringobj_release(s);
    return out;
}

TEST_F(StringBoxTest, messages_become_text_sent_from_the_left_inlet_only)
{
    box_object a("string", "@name string_test_hello");
    a.send(0, "list", {S("hello"), S("world")});
    EXPECT_EQ(box_object::take(), strings{"out0 string s:string_test_hello"});
    EXPECT_EQ(text_of_string("string_test_hello"), "hello world");
    // Inlet 1 stores without sending. The selector becomes the first word of the text, so foo with
    // 1 and 2.5 reads "foo 1 2.5".
    a.send(1, "foo", {L(1), F(2.5)});
    EXPECT_TRUE(box_object::take().empty());
    EXPECT_EQ(text_of_string("string_test_hello"), "foo 1 2.5");
    // A lone emptystring atom stands for the empty text instead of its own letters.
    a.send(0, "list", {S("emptystring")});
    EXPECT_EQ(text_of_string("string_test_hello"), "");
    // Drops the message sent for the empty text, so that the loop below starts with an empty log.
    box_object::take();
    for (const char *unsupported : {"dictionary", "array"}) {
        a.send(0, unsupported, {S("x")});
        EXPECT_EQ(box_object::take(), strings{}) << unsupported << " is not understood";
        EXPECT_EQ(text_of_string("string_test_hello"), "");
    }
}

// Starting from "def", prepending abc gives "abcdef", appending 1 gives "abcdef1", and an append
// without atoms changes nothing.
TEST_F(StringBoxTest, prepend_and_append_join_without_a_separator_and_send_nothing)
{
    box_object a("string", "def @name string_test_join");
    EXPECT_TRUE(box_object::take().empty());
    a.send(0, "prepend", {S("abc")});
    a.send(0, "append", {L(1)});
    a.send(0, "append", {});
    EXPECT_EQ(text_of_string("string_test_join"), "abcdef1");
    EXPECT_TRUE(box_object::take().empty());
    box_object b("string", "@name string_test_join");
    b.send(0, "bang");
    EXPECT_EQ(box_object::take(), strings{"out0 string s:string_test_join"}) << "shared by name";
    a.send(0, "clear");
    EXPECT_EQ(text_of_string("string_test_join"), "");
}

// The text is parsed back into atoms. One that starts with a number leaves as a list, a leading
// word becomes the selector, and a lone number leaves as an int. Length counts characters, so
// three é of two bytes each give 3.
TEST_F(StringBoxTest, atoms_and_length)
{
    box_object a("string", "@name string_test_atoms");
    const struct {
        std::vector<t_atom> text;
        strings atoms;
        long length;
    } cases[] = {
        {{L(1), L(2), S("foo")}, {"out1 list i1 i2 s:foo"}, 7},
        {{S("foo"), L(1)}, {"out1 foo i1"}, 5},
        {{S("\xc3\xa9\xc3\xa9\xc3\xa9")}, {"out1 \xc3\xa9\xc3\xa9\xc3\xa9"}, 3},
        {{L(5)}, {"out1 int i5"}, 1},
    };
    for (const auto &c : cases) {
        // Stored through the right inlet, which sends nothing, so the log holds just the answer to
        // atoms.
        a.send(1, "list", c.text);
        a.send(0, "atoms");
        EXPECT_EQ(box_object::take(), c.atoms);
        EXPECT_EQ(object_attr_getlong(a.get(), gensym("length")), c.length);
    }
}

TEST_F(StringBoxTest, the_wrapper_gets_sets_stringifies_and_parses)
{
    t_atom args[] = {S("@name"), S("string_test_wrap")};
    auto *w = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("stringwrap"), 2, args));
    ASSERT_NE(w, nullptr);
    t_atom rv;
    t_atom quote = S("say \"hi\"");
    EXPECT_EQ(object_method_typed(w, gensym("set"), 1, &quote, &rv), ERR_NONE);
    EXPECT_EQ(object_method_typed(w, gensym("stringify"), 0, nullptr, &rv), ERR_NONE);
    EXPECT_STREQ(string_getptr(static_cast<t_string *>(rv.a_w.w_obj)), "say \\\"hi\\\"");
    // stringify and get hand back a new string that the caller frees.
    object_free(rv.a_w.w_obj);
    EXPECT_EQ(object_method_typed(w, gensym("get"), 0, nullptr, &rv), ERR_NONE);
    EXPECT_STREQ(string_getptr(static_cast<t_string *>(rv.a_w.w_obj)), "say \"hi\"") << "a copy";
    object_free(rv.a_w.w_obj);
    const struct {
        const char *json;
        // A JSON string loses its quotes, while a number, an array or text that is not JSON is
        // kept as written.
        const char *text;
    } parses[] = {{"\"abc\"", "abc"}, {"12", "12"}, {"not json", "not json"}, {"[1, 2]", "[1, 2]"}};
    for (const auto &p : parses) {
        t_atom a = S(p.json);
        EXPECT_EQ(object_method_typed(w, gensym("parse"), 1, &a, &rv), ERR_NONE);
        EXPECT_EQ(text_of_string("string_test_wrap"), p.text) << p.json;
    }
    object_free(w);
}

}
