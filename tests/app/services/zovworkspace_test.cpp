// The workspace store: named data under whole-name keys, nested restores,
// the global instance, its quit task and the application object's entry.
#include "app/services/zovworkspace.h"

#include "app/object/zov_object.h"

#include "support/kernel_fixture.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/quittask.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class workspace_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        m_obj_init();
    }
    void SetUp() override { x = zovworkspace_new(); }
    void TearDown() override { object_free(x); }

    // The caller owns the new dictionary until it passes it to zovworkspace_adddata; the tests do
    // not free it after that.
    static t_dictionary *tagged(t_atom_long tag)
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, gensym("tag"), tag);
        return d;
    }
    // The "tag" of the data stored under the name, or -1 when there is none.
    t_atom_long tag_of(const std::string &name) const
    {
        t_dictionary *d = nullptr;
        if (zovworkspace_getdata(x, gensym(name.c_str()), &d) != ERR_NONE || !d)
            return -1;
        t_atom_long tag = -1;
        dictionary_getlong(d, gensym("tag"), &tag);
        return tag;
    }

    t_zovworkspace *x = nullptr;
};

TEST_F(workspace_test, data_is_kept_per_name_and_the_last_store_wins)
{
    // The output starts as a live dictionary so that the null found afterwards proves a failed
    // lookup clears it. The second pointer is kept because the first is overwritten and the
    // dictionary still has to be freed.
    t_dictionary *out = tagged(0);
    t_dictionary *const sentinel = out;
    EXPECT_NE(zovworkspace_getdata(x, gensym("never"), &out), ERR_NONE);
    EXPECT_EQ(out, nullptr);
    object_free(sentinel);
    // A lookup may be made without an output pointer; a missing name then still answers -1.
    EXPECT_EQ(zovworkspace_getdata(x, gensym("never"), nullptr), -1);

    EXPECT_EQ(zovworkspace_adddata(x, gensym("a.zovpat"), tagged(1)), ERR_NONE);
    EXPECT_EQ(zovworkspace_adddata(x, gensym("a.zovpat"), tagged(2)), ERR_NONE);
    EXPECT_EQ(zovworkspace_adddata(x, gensym("b.zovpat"), tagged(3)), ERR_NONE);
    EXPECT_EQ(tag_of("a.zovpat"), 2);
    EXPECT_EQ(tag_of("b.zovpat"), 3);
    zovworkspace_removedata(x, gensym("a.zovpat"));
    EXPECT_EQ(tag_of("a.zovpat"), -1);
    EXPECT_EQ(tag_of("b.zovpat"), 3);
}

TEST_F(workspace_test, long_names_that_share_a_beginning_keep_their_own_data)
{
    // The two names are equal for their first 201 characters. A key cut to a shorter length would
    // make them one entry, and both lookups would then give 2.
    const std::string stem(200, 'p');
    zovworkspace_adddata(x, gensym((stem + "/one.zovpat").c_str()), tagged(1));
    zovworkspace_adddata(x, gensym((stem + "/two.zovpat").c_str()), tagged(2));
    EXPECT_EQ(tag_of(stem + "/one.zovpat"), 1);
    EXPECT_EQ(tag_of(stem + "/two.zovpat"), 2);
}

TEST_F(workspace_test, nested_restores_report_inside_until_both_end)
{
    // Starts at a value that is neither answer, so the 0 below must have been written.
    long flag = 7;
    EXPECT_EQ(zovworkspace_inside_restore(x, &flag), 0);
    EXPECT_EQ(flag, 0);
    const struct {
        long on;
        long inside;
    } steps[] = {{1, 1}, {1, 1}, {0, 1}, {0, 0}};
    // The restores count as a depth of 1, 2, 1, 0 over the four steps. The third step is the
    // telling one: one restore has ended, but the outer one is still open. The null argument shows
    // that the answer also comes as the return value alone.
    for (const auto &s : steps) {
        zovworkspace_set_inside_restore(x, s.on);
        EXPECT_EQ(zovworkspace_inside_restore(x, nullptr), s.inside);
    }
    // No view is ever registered.
    t_object *view = reinterpret_cast<t_object *>(x);
    // The workspace's own pointer is used simply as a non-null view.
    EXPECT_EQ(zovworkspace_addclient(x, view), 0);
    EXPECT_EQ(zovworkspace_hasclient(x, view), 0);
}

// Not a fixture test: it works on the shared instance, which zovworkspace_getglobal makes on
// demand and stores in the application object, and not on a workspace the test owns and frees.
TEST(workspace_global_test, the_global_lives_in_the_application_object_until_its_quit_task)
{
    zov_test::kernel_init();
    m_obj_init();
    t_object *app = zov_instance();
    t_zovworkspace *first = zovworkspace_getglobal();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(zovworkspace_getglobal(), first);
    t_object *stored = nullptr;
    ASSERT_EQ(object_obex_lookup(app, gensym("workspace"), &stored), ERR_NONE);
    EXPECT_EQ(stored, reinterpret_cast<t_object *>(first));

    // The quit task frees it and the application object no longer names it.
    quittask_exec();
    // Cleared first, because the old pointer names a freed workspace and the null check below
    // would otherwise compare against it.
    stored = nullptr;
    EXPECT_NE(object_obex_lookup(app, gensym("workspace"), &stored), ERR_NONE);
    EXPECT_EQ(stored, nullptr);

    // Asking again after the quit task must make and store a fresh instance. This one is ended by
    // calling zovworkspace_shutdown directly, which also has to take the entry out of the
    // application object.
    t_zovworkspace *second = zovworkspace_getglobal();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(object_obex_lookup(app, gensym("workspace"), &stored), ERR_NONE);
    EXPECT_EQ(stored, reinterpret_cast<t_object *>(second));
    zovworkspace_shutdown();
    EXPECT_NE(object_obex_lookup(app, gensym("workspace"), &stored), ERR_NONE);
}

}
