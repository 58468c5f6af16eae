/*
 * Checks a dictwrap object by sending it methods by name and reading each answer out of one atom.
 * Setup and teardown run around each test, so a change such as a set or a parse never reaches the
 * next one. What a get returns decides who frees it: wrappers made for the caller are freed by the
 * test, while arrays, strings and the text cache that stay with the dictionary are left alone.
 */
#include "tests/objects/data/data_support.h"

#include "core/path/files/fileformat.h"
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/search_path.h"

namespace {

using namespace zov_test;

class DictwrapTest : public data_test {
protected:
    void SetUp() override
    {
        data_test::SetUp();
        // The first atom is the name the dictionary is registered under, and the rest is key :
        // value text with braces around the nested dictionary. The count of 15 passed below must
        // match this list.
        t_atom args[] = {S("dictwrap_test"), S("n"), S(":"), L(1), S("nums"), S(":"), L(1), L(2), S("sub"), S(":"),
                         S("{"), S("x"), S(":"), L(5), S("}")};
        w = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("dictwrap"), 15, args));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override { object_free(w); }

    // Sends one method to the fixture's object; an empty vector means a call without arguments.
    // The return value is the method's error code, and the answer itself lands in rv.
    t_zov_err call(const char *m, std::vector<t_atom> args, t_atom *rv)
    {
        return object_method_typed(w, gensym(m), static_cast<long>(args.size()), args.data(), rv);
    }

    t_object *w = nullptr;
};

TEST_F(DictwrapTest, get_returns_copies_of_dictionaries_and_stored_number_arrays)
{
    t_atom rv;
    ASSERT_EQ(call("get", {S("sub")}, &rv), ERR_NONE);
    auto *sub = static_cast<t_object *>(rv.a_w.w_obj);
    ASSERT_EQ(object_classname(sub), gensym("dictwrap"));
    EXPECT_EQ(symbol_is_unique(object_attr_getsym(sub, gensym("name"))), 1);
    t_atom set[] = {S("x"), L(9)};
    // Writes 9 into the returned wrapper; the next get must still read 5 through the original's
    // sub::x path.
    object_method_typed(sub, gensym("set"), 2, set, &rv);
    ASSERT_EQ(call("get", {S("sub::x")}, &rv), ERR_NONE);
    EXPECT_EQ(atom_text_of(rv), "i5") << "the copy changed, not the original";
    t_atom names;
    call("getnames", {}, &names);
    auto *listed = static_cast<t_atomarray *>(names.a_w.w_obj);
    t_symbol *subname = object_attr_getsym(sub, gensym("name"));
    for (t_atom_long i = 0; i < listed->ac; ++i)
        EXPECT_NE(listed->av[i].a_w.w_sym, subname) << "unique names are left out";
    object_free(listed);
    object_free(sub);

    ASSERT_EQ(call("get", {S("nums")}, &rv), ERR_NONE);
    t_atomarray *stored = nullptr;
    // Finds the dictionary by its registered name to compare pointers. Since get hands out the
    // stored array and no copy, rv must not be freed here.
    dictionary_getatomarray(static_cast<t_dictionary *>(object_findregistered(gensym("dictionary"), gensym("dictwrap_test"))),
                            gensym("nums"), reinterpret_cast<t_object **>(&stored));
    EXPECT_EQ(rv.a_w.w_obj, static_cast<void *>(stored)) << "the stored array itself";
    // Indexes count from zero: nums holds 1 2, so nums[1] is 2 and nums[2] is past the end. The
    // value column is read only for rows that succeed.
    const struct {
        const char *key;
        t_zov_err result;
        const char *value;
    } cases[] = {{"nums[1]", ERR_NONE, "i2"}, {"nums[2]", ERR_FAILED, ""}, {"n", ERR_NONE, "i1"},
                 {"missing", ERR_FAILED, ""}, {"nope::x", ERR_FAILED, ""}};
    for (const auto &c : cases) {
        console_capture console;
        t_zov_err err = call("get", {S(c.key)}, &rv);
        EXPECT_EQ(err, c.result) << c.key;
        if (err == ERR_NONE) {
            EXPECT_EQ(atom_text_of(rv), c.value) << c.key;
        }
    }
}

TEST_F(DictwrapTest, arrays_holding_objects_come_back_wrapped)
{
    t_atom rv;
    call("parse", {S("{ \"d\" : [ { \"a\" : 1 } ], \"s\" : [ \"t\", \"u\" ] }")}, &rv);
    ASSERT_EQ(call("get", {S("d")}, &rv), ERR_NONE);
    ASSERT_EQ(object_classname(rv.a_w.w_obj), gensym("arraywrap"));
    object_free(rv.a_w.w_obj);
    ASSERT_EQ(call("get", {S("s")}, &rv), ERR_NONE);
    EXPECT_EQ(object_classname(rv.a_w.w_obj), gensym("atomarray")) << "strings stay unless pedantic";
    ASSERT_EQ(call("getpedantic", {S("s")}, &rv), ERR_NONE);
    EXPECT_EQ(object_classname(rv.a_w.w_obj), gensym("arraywrap"));
    object_free(rv.a_w.w_obj);
}

TEST_F(DictwrapTest, a_lone_array_argument_stands_for_its_atoms)
{
    t_atom rv;
    // Passing this array as the one argument equals sending set k 3 4: the first atom is the key
    // and the other two its value, hence a size of 2.
    t_atom parts[] = {S("k"), L(3), L(4)};
    t_atomarray *a = atomarray_new(3, parts);
    EXPECT_EQ(call("set", {O(a)}, &rv), ERR_NONE);
    object_free(a);
    ASSERT_EQ(call("getsize", {S("k")}, &rv), ERR_NONE);
    EXPECT_EQ(atom_text_of(rv), "i2");
    ASSERT_EQ(call("gettype", {S("k")}, &rv), ERR_NONE);
    EXPECT_EQ(atom_text_of(rv), "s:array");
    // An unknown key is no error for gettype: the call succeeds and answers 0.
    ASSERT_EQ(call("gettype", {S("nosuch")}, &rv), ERR_NONE);
    EXPECT_EQ(atom_text_of(rv), "i0");
    ASSERT_EQ(call("contains", {S("sub::x")}, &rv), ERR_NONE);
    EXPECT_EQ(atom_text_of(rv), "i1");
}

TEST_F(DictwrapTest, stringify_reuses_one_text_cache)
{
    t_atom rv;
    ASSERT_EQ(call("stringify_unformatted", {}, &rv), ERR_NONE);
    auto *cache = static_cast<t_string *>(rv.a_w.w_obj);
    std::string one_line = string_getptr(cache);
    EXPECT_EQ(one_line.find('\n'), std::string::npos) << one_line;
    call("set", {S("more"), L(1)}, &rv);
    ASSERT_EQ(call("stringify", {}, &rv), ERR_NONE);
    EXPECT_EQ(rv.a_w.w_obj, static_cast<void *>(cache));
    EXPECT_NE(std::string(string_getptr(cache)).find("more"), std::string::npos);
    long size = 0;
    char *text = nullptr;
    t_atom self = O(w);
    // With size 0 and a null pointer going in, the call allocates the text, which is why it is
    // released below.
    atom_gettext(1, &self, &size, &text, 0);
    EXPECT_NE(std::string(text ? text : "").find("\"more\""), std::string::npos) << "prints as its JSON";
    sysmem_freeptr(text);
}

TEST_F(DictwrapTest, the_suffix_rule_picks_the_format)
{
    fileformat_add(gensym(".json"), gensym("JSON"), 0, gensym(""), gensym(""));
    temp_folder folder;
    search_path_set({folder.path()});
    write_file(folder / "data.json", "{ \"from\" : \"json\" }");
    t_atom rv;
    // The name has no suffix and the method says yaml, yet the file found is data.json, so its
    // content is read as JSON.
    EXPECT_EQ(call("import_yaml", {S("data")}, &rv), ERR_NONE);
    ASSERT_EQ(call("get", {S("from")}, &rv), ERR_NONE);
    ASSERT_EQ(rv.a_type, ATOM_OBJECT);
    EXPECT_STREQ(string_getptr(static_cast<t_string *>(rv.a_w.w_obj)), "json") << "the dictionary's own string";
}

}
