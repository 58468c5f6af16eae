#include "tests/objects/data/data_support.h"

#include "zov/attr.h"

namespace {

using namespace zov_test;

// Based on data_test directly, so an "array" message is recorded with the name it carries, which
// sent_name then extracts.
class ArrayBoxTest : public data_test {};

TEST_F(ArrayBoxTest, lists_at_the_left_inlet_are_stored_and_sent_at_the_right_stored_only)
{
    box_object a("array", "");
    ASSERT_NE(a.get(), nullptr);
    a.send(0, "list", {L(1), L(2), L(3)});
    strings sent = box_object::take();
    ASSERT_EQ(sent.size(), 1u) << testing::PrintToString(sent);
    t_symbol *name = sent_name(sent[0]);
    ASSERT_NE(name, nullptr) << sent[0];
    EXPECT_EQ(sent[0], std::string("out0 array s:") + name->s_name);
    // Without @name the box makes up a unique name, so the test has to learn it from the message.
    EXPECT_EQ(symbol_is_unique(name), 1);
    EXPECT_EQ(array_text(name), "i1 i2 i3");
    a.send(1, "list", {L(7)});
    EXPECT_TRUE(box_object::take().empty());
    // The contents changed under the same name, which is why the bang below repeats the first row
    // exactly.
    EXPECT_EQ(array_text(name), "i7");
    a.send(1, "bang");
    EXPECT_EQ(box_object::take(), strings{sent[0]});
    EXPECT_EQ(object_attr_getlong(a.get(), gensym("size")), 1);
}

TEST_F(ArrayBoxTest, boxes_of_one_name_share_the_value_which_outlives_one_box)
{
    box_object a("array", "@name array_test_shared");
    {
        // Lives only to the end of this block; a then holds the value alone.
        box_object b("array", "@name array_test_shared");
        b.send(0, "append", {L(4), S("x")});
        b.send(0, "atoms");
        EXPECT_EQ(box_object::take(), strings{"out1 list i4 s:x"});
    }
    a.send(0, "atoms");
    EXPECT_EQ(box_object::take(), strings{"out1 list i4 s:x"});
    // Renaming lets go of the old value and starts an empty one under the new name. With b gone,
    // nothing holds the old value, so its name is no longer registered.
    object_attr_setsym(a.get(), gensym("name"), gensym("array_test_other"));
    EXPECT_EQ(array_text(gensym("array_test_other")), "");
    EXPECT_EQ(array_text(gensym("array_test_shared")), "<none>") << "the last holder let it go";
}

TEST_F(ArrayBoxTest, the_stand_in_symbols_become_shared_empty_values)
{
    // Atoms before the first @ attribute become the initial contents.
    box_object a("array", "1 2 @name array_test_empty");
    EXPECT_EQ(array_text(gensym("array_test_empty")), "i1 i2") << "initial contents";
    EXPECT_TRUE(box_object::take().empty()) << "nothing is sent at creation";
    // A lone emptyarray is the whole value, so nothing is stored, but beside other atoms it
    // becomes an element, shown as o. A lone nestedarray gives an array holding one empty array.
    // An unknown word stays a plain symbol.
    const struct {
        std::vector<t_atom> in;
        std::string stored;
    } cases[] = {
        {{S("emptyarray")}, ""},
        {{S("nestedarray")}, "o"},
        {{L(1), S("emptyarray")}, "i1 o"},
        {{S("emptystring"), L(2)}, "o i2"},
        {{S("nosuch_array_name_here")}, "s:nosuch_array_name_here"},
    };
    for (const auto &c : cases) {
        a.send(1, "list", c.in);
        EXPECT_EQ(array_text(gensym("array_test_empty")), c.stored);
    }
    // The text form shows only o, so the element's class and size are checked on the object
    // itself.
    a.send(1, "list", {S("nestedarray")});
    t_atomarray *v = arrayobj_findregistered_retain(gensym("array_test_empty"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(object_classname(v->av[0].a_w.w_obj), gensym("atomarray"));
    EXPECT_EQ(atomarray_getsize(static_cast<t_atomarray *>(v->av[0].a_w.w_obj)), 0);
    arrayobj_release(v);
}

TEST_F(ArrayBoxTest, index_operands_count_from_the_end_once_and_walk_paths)
{
    box_object inner("array", "5 6 @name array_test_inner");
    box_object a("array", "1 x 3 @name array_test_get");
    // The pair "array NAME" counts as one element, so a becomes [1, [5, 6], 3].
    a.send(1, "replace", {L(1), S("array"), S("array_test_inner")});
    box_object::take();
    // A reply repeats the operand and adds the element, or nothing if there is none. The float 2.7
    // is cut to 2. A negative index counts from the end once: -1 is 3, while -4 is out of range.
    // In a path only the first step may be negative: [-2][0] reaches 5, but [1][-1] finds nothing,
    // and [0][0] fails because element 0 is a number. The symbol -1 is not taken as an index.
    const struct {
        t_atom operand;
        std::string reply;
    } cases[] = {
        {L(0), "out2 get i0 i1"},
        {L(-1), "out2 get i-1 i3"},
        {F(2.7), "out2 get d2.7 i3"},
        {L(3), "out2 get i3"},
        {L(-4), "out2 get i-4"},
        {S("-1"), "out2 get s:-1"},
        {S("1[0]"), "out2 get s:1[0] i5"},
        {S("[1][1]"), "out2 get s:[1][1] i6"},
        {S("[1][-1]"), "out2 get s:[1][-1]"},
        {S("[-2][0]"), "out2 get s:[-2][0] i5"},
        {S("[0][0]"), "out2 get s:[0][0]"},
        {S("foo"), "out2 get s:foo"},
    };
    for (const auto &c : cases) {
        a.send(0, "get", {c.operand});
        EXPECT_EQ(box_object::take(), strings{c.reply}) << atom_text_of(c.operand);
    }
}

TEST_F(ArrayBoxTest, edits_insert_replace_delete_and_clear)
{
    box_object a("array", "a b c @name array_test_edit");
    notification_counter n(a.get());
    // Each case starts from the contents the previous one left, so their order matters. Inserting
    // at 99 appends, at -99 does nothing, and at -1 goes before the last element, which puts w
    // ahead of z.
    const struct {
        const char *msg;
        std::vector<t_atom> args;
        std::string after;
    } cases[] = {
        {"insert", {L(99), S("z")}, "s:a s:b s:c s:z"},
        {"insert", {L(-99), S("y")}, "s:a s:b s:c s:z"},
        {"insert", {L(0), S("y")}, "s:y s:a s:b s:c s:z"},
        {"insert", {L(-1), S("w")}, "s:y s:a s:b s:c s:w s:z"},
        {"replace", {L(1), L(7)}, "s:y i7 s:b s:c s:w s:z"},
        {"replace", {L(9), L(7)}, "s:y i7 s:b s:c s:w s:z"},
        {"delete", {L(-1)}, "s:y i7 s:b s:c s:w"},
        {"delete", {L(0)}, "i7 s:b s:c s:w"},
        {"prepend", {L(0)}, "i0 i7 s:b s:c s:w"},
        {"clear", {}, ""},
    };
    for (const auto &c : cases) {
        a.send(0, c.msg, c.args);
        EXPECT_EQ(array_text(gensym("array_test_edit")), c.after) << c.msg;
        // Holds for the cases that change nothing as well, such as replacing index 9 of six
        // elements.
        EXPECT_EQ(n.take("modified"), 1) << c.msg << " notifies once";
    }
    EXPECT_TRUE(box_object::take().empty()) << "edits send nothing";
}

TEST_F(ArrayBoxTest, a_named_dictionary_is_appended_as_a_copy)
{
    t_dictionary *d = dict_of("k : 1");
    t_symbol *dname = gensym("array_test_dict");
    // Registration must hand back d itself, since the box finds it by this name.
    ASSERT_EQ(dictobj_register(d, &dname), d);
    box_object a("array", "@name array_test_holds");
    a.send(0, "append", {S("dictionary"), S("array_test_dict")});
    t_atomarray *v = arrayobj_findregistered_retain(gensym("array_test_holds"));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->ac, 1);
    auto *copy = static_cast<t_dictionary *>(v->av[0].a_w.w_obj);
    // A different object with equal contents: later changes to d can't reach the array.
    EXPECT_NE(copy, d);
    EXPECT_EQ(dictionary_compare(copy, d, 0), 0);
    arrayobj_release(v);
    // Going out as atoms, the copy travels by a registered name.
    a.send(0, "atoms");
    strings sent = box_object::take();
    ASSERT_EQ(sent.size(), 1u);
    // The name is generated, so only its prefix is compared.
    EXPECT_EQ(sent[0].rfind("out1 dictionary s:obj:dictionary:", 0), 0u) << sent[0];
    // The test still owns the original; the box's element is separate from it.
    object_free(d);
}

TEST_F(ArrayBoxTest, value_access_for_storage)
{
    box_object a("array", "1 2 @name array_test_value");
    long ac = 0;
    t_atom *av = nullptr;
    // Null and zero ask for the atoms to be allocated, hence the sysmem_freeptr below.
    ASSERT_EQ(object_getvalueof(a.get(), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    t_atomarray *held = arrayobj_findregistered_retain(gensym("array_test_value"));
    EXPECT_EQ(av[0].a_w.w_obj, static_cast<void *>(held)) << "the value itself";
    arrayobj_release(held);
    sysmem_freeptr(av);
    t_atom empty = S("[]");
    object_setvalueof(a.get(), 1, &empty);
    EXPECT_EQ(array_text(gensym("array_test_value")), "");
    EXPECT_TRUE(box_object::take().empty()) << "parsed JSON is stored without output";
    // A JSON string becomes a string object, shown as o, not a symbol.
    t_atom json = S("[4, \"x\", 2.5]");
    object_setvalueof(a.get(), 1, &json);
    EXPECT_EQ(array_text(gensym("array_test_value")), "i4 o d2.5");
}

TEST_F(ArrayBoxTest, the_wrapper_hands_results_back)
{
    t_atom args[] = {S("@name"), S("array_test_wrap")};
    auto *w = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("arraywrap"), 2, args));
    ASSERT_NE(w, nullptr);
    t_atom rv;
    // The <undefined> entry is skipped, so two elements are stored and index 2 is already out of
    // range below.
    t_atom set[] = {L(1), S("<undefined>"), L(2)};
    EXPECT_EQ(object_method_typed(w, gensym("set"), 3, set, &rv), ERR_NONE);
    EXPECT_EQ(array_text(gensym("array_test_wrap")), "i1 i2");
    t_atom i = L(1);
    EXPECT_EQ(object_method_typed(w, gensym("at"), 1, &i, &rv), ERR_NONE);
    EXPECT_EQ(atom_text_of(rv), "i2");
    i = L(2);
    EXPECT_EQ(object_method_typed(w, gensym("at"), 1, &i, &rv), ERR_FAILED);
    i = L(-1);
    EXPECT_EQ(object_method_typed(w, gensym("at"), 1, &i, &rv), ERR_FAILED) << "no counting from the end";
    EXPECT_EQ(object_method_typed(w, gensym("stringify"), 0, nullptr, &rv), ERR_NONE);
    ASSERT_EQ(object_classname(rv.a_w.w_obj), gensym("string"));
    // Copies the characters before the string object, which the caller has to free, goes away.
    std::string text = string_getptr(static_cast<t_string *>(rv.a_w.w_obj));
    object_free(rv.a_w.w_obj);
    EXPECT_NE(text.find('1'), std::string::npos);
    // Parsing reports failure but still replaces the contents: three words give three string
    // objects.
    t_atom bad = S("not json {");
    EXPECT_EQ(object_method_typed(w, gensym("parse"), 1, &bad, &rv), ERR_FAILED);
    EXPECT_EQ(array_text(gensym("array_test_wrap")), "o o o") << "read as message text, words as strings";
    EXPECT_EQ(object_attr_getlong(w, gensym("length")), 3);
    object_free(w);
}

}
