#include "parameters/snapshotlist.h"

#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

using zov_test::patcher_fixture;

t_dictionary *saved_with_snapshot(long current)
{
    t_dictionary *saved = dictionary_new();
    t_dictionary *snapshot = dictionary_new();
    dictionary_appendlong(snapshot, gensym("current"), current);
    dictionary_appenddictionary(saved, gensym("snapshot"), reinterpret_cast<t_object *>(snapshot));
    return saved;
}

long written_current(t_object *list)
{
    t_dictionary *out = dictionary_new();
    dictionary_appendlong(out, gensym("snapshot"), 99); // replaced, not doubled
    snapshotlist_appendtodictionary(list, out);
    t_object *snapshot = nullptr;
    t_atom_long current = -1;
    if (dictionary_getdictionary(out, gensym("snapshot"), &snapshot) == ERR_NONE && snapshot)
        dictionary_getlong(reinterpret_cast<t_dictionary *>(snapshot), gensym("current"), &current);
    object_free(out);
    return static_cast<long>(current);
}

class snapshotlist_test : public ::testing::Test {
protected:
    t_object *setup(t_dictionary *saved)
    {
        t_symbol *types[] = {gensym("patcher"), gensym("list")};
        t_object *list = snapshotlist_setup(client.patcher(), gensym("snapshotlist"), gensym("jpatcher"), 2, types,
                                            saved, 0);
        if (saved)
            object_free(saved);
        return list;
    }

    patcher_fixture client;
};

TEST_F(snapshotlist_test, keeps_and_deletes_the_saved_snapshot)
{
    t_object *list = setup(saved_with_snapshot(2));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(written_current(list), 2);
    EXPECT_EQ(snapshotlist_initial_restore(list), 0);
    snapshotlist_deleteallsnapshots(list);
    EXPECT_EQ(written_current(list), -1);
    object_free(list);

    t_object *empty = setup(nullptr);
    EXPECT_EQ(written_current(empty), -1);
    object_free(empty);
}

TEST_F(snapshotlist_test, its_attributes_live_on_the_client)
{
    t_object *list = setup(nullptr);
    t_object *po = client.patcher();
    EXPECT_EQ(object_attr_getlong(po, gensym("autosave")), 0);
    EXPECT_EQ(object_attr_getlong(po, gensym("snapshotvalid")), 0);
    object_attr_setlong(po, gensym("autosave"), 1);
    object_attr_setlong(po, gensym("snapshotvalid"), 1);
    EXPECT_EQ(object_attr_getlong(po, gensym("autosave")), 1);
    EXPECT_EQ(object_attr_getlong(po, gensym("snapshotvalid")), 1);
    snapshotlist_devalidate_snapshot(list);
    EXPECT_EQ(object_attr_getlong(po, gensym("snapshotvalid")), 0);
    EXPECT_EQ(object_attr_getlong(po, gensym("autosave")), 1);
    object_free(list);
}

}
