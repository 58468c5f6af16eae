/*
 * Exercises object_poststringobj, object_postatomarray and object_postdictionary against a
 * captured console. Strings and arrays come out as a type word, a registered name or <unknown>,
 * and the value; dictionaries come out as their text alone. Each test creates its objects first,
 * opens a console_capture afterwards, and then compares whole rows or their count, so kind, row
 * flags, object, display name and text are checked together. The kernel is started once for the
 * suite, before gensym or an object constructor is called.
 */
#include "core/object/interfaces/post.h"

#include "zov/dataobj.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;
using zov_test::L;
using zov_test::S;

namespace {

class post_data : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(post_data, posts_a_string_object_with_its_registered_name)
{
    object ob{};
    void *x = &ob; // a live block that is not a valid object: no display name
    struct row {
        const char *what;
        // Null picks long_text in the loop, where the expected row is then built as well, so the
        // expected field of that row is not used.
        const char *text;
        const char *name; // registered under it, or not registered
        bool locked;
        long kind;
        std::string expected;
    };
    const row rows[] = {
        {"unregistered", "a b", nullptr, false, POST_KIND_POST, "string <unknown> = \"a b\""},
        {"registered", "hello", "post_data_greeting", false, POST_KIND_WARNING, "string post_data_greeting = \"hello\""},
        {"locked, quotes kept as they are", "say \"hi\"", nullptr, true, POST_KIND_ERROR,
         "string <unknown> = \"say \"hi\"\""},
        {"empty", "", nullptr, false, POST_KIND_BUG, "string <unknown> = \"\""},
        {"longer than a formatted post", nullptr, nullptr, false, POST_KIND_POST, ""},
    };
    // 3000 bytes is past the 2047 at which post() cuts its text; the expected row holds all 3000,
    // so data posts are not cut there.
    const std::string long_text(3000, 's');
    for (const auto &r : rows) {
        const char *text = r.text ? r.text : long_text.c_str();
        t_string *s = r.locked ? string_new_lock(text) : string_new(text);
        ASSERT_NE(s, nullptr);
        if (r.name) {
            t_symbol *name = gensym(r.name);
            ASSERT_EQ(stringobj_register(&s->s_obj, &name), &s->s_obj);
        }
        const std::string expected = r.text ? r.expected : "string <unknown> = \"" + long_text + "\"";
        console_capture cap;
        object_poststringobj(x, s, r.kind);
        EXPECT_EQ(cap.rows(), (std::vector<console_row>{{r.kind, POST_ROWFLAGS_DATA, x, "", expected}})) << r.what;
        // The name comes off while the string is still alive, since unregistering takes a pointer
        // into it.
        if (r.name)
            stringobj_unregister(&s->s_obj);
        object_free(s);
    }
}

TEST_F(post_data, posts_an_atom_array_as_json_with_its_registered_name)
{
    t_atom atoms[] = {L(1), S("two")};
    t_atomarray *unnamed = atomarray_new(2, atoms);
    t_atomarray *named = atomarray_new(2, atoms);
    ASSERT_TRUE(unnamed && named);
    t_symbol *name = gensym("post_data_list");
    ASSERT_EQ(arrayobj_register(&named->ob, &name), &named->ob);
    console_capture cap;
    object_postatomarray(nullptr, unnamed, POST_KIND_POST);
    object_postatomarray(nullptr, named, POST_KIND_ERROR);
    // The null array adds no row, so three calls leave two rows.
    object_postatomarray(nullptr, nullptr, POST_KIND_POST);
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{
                              {POST_KIND_POST, POST_ROWFLAGS_DATA, nullptr, "", "array <unknown> = [ 1, \"two\" ]"},
                              {POST_KIND_ERROR, POST_ROWFLAGS_DATA, nullptr, "", "array post_data_list = [ 1, \"two\" ]"},
                          }));
    arrayobj_unregister(&named->ob);
    for (t_atomarray *aa : {unnamed, named})
        object_free(aa);
}

TEST_F(post_data, posts_a_dictionary_as_its_text_form_and_nothing_when_it_is_empty)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *empty = dictionary_new();
    ASSERT_TRUE(d && empty);
    dictionary_appendlong(d, gensym("n"), 3);
    dictionary_appendsym(d, gensym("s"), gensym("x"));
    console_capture cap;
    object_postdictionary(nullptr, d, POST_KIND_WARNING);
    // Neither the empty dictionary nor the null one adds a row. The row from d has one "key:
    // value" line per entry, in the order appended, with no newline at the end.
    object_postdictionary(nullptr, empty, POST_KIND_POST);
    object_postdictionary(nullptr, nullptr, POST_KIND_POST);
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{{POST_KIND_WARNING, POST_ROWFLAGS_DATA, nullptr, "", "n: 3\ns: x"}}));
    object_free(d);
    object_free(empty);
}

TEST_F(post_data, a_null_invalid_or_other_object_posts_nothing)
{
    object ob{};
    t_dictionary *d = dictionary_new();
    // An empty array, used only as a valid object of the wrong class for the dictionary call.
    t_atomarray *aa = atomarray_new(0, nullptr);
    ASSERT_TRUE(d && aa);
    console_capture cap;
    object_poststringobj(nullptr, nullptr, POST_KIND_POST);
    // ob is readable but zeroed, so it has to be refused for its contents and not for being null;
    // d and aa are real objects that have to be refused for their class.
    object_poststringobj(nullptr, reinterpret_cast<t_string *>(&ob), POST_KIND_POST);
    object_postatomarray(nullptr, reinterpret_cast<t_atomarray *>(d), POST_KIND_POST);
    object_postatomarray(nullptr, reinterpret_cast<t_atomarray *>(&ob), POST_KIND_POST);
    object_postdictionary(nullptr, reinterpret_cast<t_dictionary *>(aa), POST_KIND_POST);
    object_postdictionary(nullptr, reinterpret_cast<t_dictionary *>(&ob), POST_KIND_POST);
    EXPECT_EQ(cap.size(), 0u);
    object_free(d);
    object_free(aa);
}

}
