/*
 * Reads and writes dictionaries as YAML files and checks that value types, nesting and key order
 * survive. Each test works in its own temporary folder, addressed by path id and file name as the
 * calls expect. Parsed values are reduced to short texts holding type and value, while the round
 * trip compares the JSON text of both dictionaries. Dictionaries and texts handed back are freed
 * by the test that received them.
 */
#include "platform/yaml/yaml_class.h"

#include "core/object/instances/registration.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class YamlClassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The kernel comes up first, then the registered object classes, then the YAML class that
        // is set up on top of them.
        zov_test::kernel_init();
        reg_object_init();
        yaml_initclass();
    }

    // The folder's path id and the file's name within it.
    short folder_id() const
    {
        short id = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(folder.path().c_str(), &id, name);
        return id;
    }

    zov_test::temp_folder folder;
};

// Folds type and value into one text, so a 3 read as a float or a string fails the comparison.
// std::to_string prints six decimals, so 2.5 appears as "float 2.500000". Arrays show only their
// length, and other objects their class name.
std::string kind_of(t_dictionary *d, const char *key)
{
    t_atom a;
    if (dictionary_getatom_unchanged(d, gensym(key), &a) != ERR_NONE)
        return "missing";
    switch (a.a_type) {
    case ATOM_NONE:
        return "null";
    case ATOM_LONG:
        return "int " + std::to_string(a.a_w.w_long);
    case ATOM_FLOAT:
        return "float " + std::to_string(a.a_w.w_float);
    case ATOM_OBJECT: {
        t_symbol *c = object_classname(a.a_w.w_obj);
        if (c == gensym("string"))
            return std::string("string ") + string_getptr(static_cast<t_string *>(a.a_w.w_obj));
        if (c == gensym("atomarray"))
            return "array " + std::to_string(atomarray_getsize(static_cast<t_atomarray *>(a.a_w.w_obj)));
        return c->s_name;
    }
    default:
        return "other";
    }
}

TEST_F(YamlClassTest, yaml_text_reads_as_json_would)
{
    // Booleans arrive as the integers 1 and 0, and quotes keep "7" a string. The bare keys yes and
    // no must stay names and not turn into booleans, or their lookups would report "missing".
    zov_test::write_file(folder / "in.yaml",
                         "n: 3\nf: 2.5\nyes: true\nno: false\nnothing: null\nword: hello\nquoted: \"7\"\n"
                         "list: [1, two, 3.5]\nsub:\n  x: 1\n");
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read_yaml("in.yaml", folder_id(), &d), ERR_NONE);
    ASSERT_NE(d, nullptr);
    const struct {
        const char *key;
        std::string kind;
    } cases[] = {{"n", "int 3"},        {"f", "float 2.500000"},   {"yes", "int 1"},      {"no", "int 0"},
                 {"nothing", "null"},   {"word", "string hello"},  {"quoted", "string 7"}, {"list", "array 3"},
                 {"sub", "dictionary"}};
    for (const auto &c : cases)
        EXPECT_EQ(kind_of(d, c.key), c.kind) << c.key;
    t_symbol **keys = nullptr;
    long n = 0;
    dictionary_getkeys_ordered(d, &n, &keys);
    ASSERT_EQ(n, 9);
    EXPECT_EQ(keys[0], gensym("n")) << "in file order";
    EXPECT_EQ(keys[8], gensym("sub"));
    // The key array goes back with its count, while the dictionary it came from still exists.
    dictionary_freekeys(d, n, keys);
    object_free(d);
}

TEST_F(YamlClassTest, a_written_dictionary_reads_back_equal)
{
    // Picks values that are easily changed on the way: 2.0 must not return as an integer, nor the
    // string "true" as a boolean; a null inside a list and an empty list must survive too.
    t_dictionary *d = dictionary_fromjson(
        "{ \"n\" : 3, \"f\" : 2.0, \"s\" : \"true\", \"l\" : [ 1, \"x\", { \"k\" : null } ], \"d\" : { \"e\" : [] } }");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(dictionary_write_yaml(d, "out.yaml", folder_id()), ERR_NONE);
    t_dictionary *back = nullptr;
    ASSERT_EQ(dictionary_read_yaml("out.yaml", folder_id(), &back), ERR_NONE);
    char *a = dictionary_object_stringify(d, 2);
    char *b = dictionary_object_stringify(back, 2);
    EXPECT_STREQ(a, b);
    sysmem_freeptr(a);
    sysmem_freeptr(b);
    object_free(back);
    object_free(d);
}

TEST_F(YamlClassTest, bad_files_fail_without_a_dictionary)
{
    // A sequence at the top is valid YAML but has no keys to fill a dictionary with. The second
    // file leaves its bracket open, and the third name is never written.
    zov_test::write_file(folder / "list.yaml", "- 1\n- 2\n");
    zov_test::write_file(folder / "broken.yaml", "a: [1, 2\n");
    zov_test::console_capture console;
    for (const char *name : {"list.yaml", "broken.yaml", "missing.yaml"}) {
        t_dictionary *d = nullptr;
        EXPECT_NE(dictionary_read_yaml(name, folder_id(), &d), ERR_NONE) << name;
        EXPECT_EQ(d, nullptr) << name;
    }
    t_dictionary *d = dictionary_new();
    // The write fails because the subfolder doesn't exist; the dictionary remains the caller's to
    // free.
    EXPECT_NE(dictionary_write_yaml(d, "nofolder/x.yaml", folder_id()), ERR_NONE);
    object_free(d);
}

}
