/*
 * Exercises the pruning of a name-to-matrix map against a table of names to keep. Tables and
 * matrices come from the kernel, so the fixture starts it once before the tests. tableOf builds
 * the map, and present reports which names remain, in the order asked.
 */
#include "externals/geometry/value/geomlist.h"

#include "support/kernel_fixture.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/vidra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GeomList : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

// A table of names to fresh matrix objects, the map's values being owned.
t_hashtab *tableOf(const std::vector<std::string> &names)
{
    t_hashtab *t = hashtab_new(0);
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    for (const std::string &n : names)
        hashtab_store(t, gensym(n.c_str()), vdr_object_new(gensym("vdr_matrix"), &info));
    return t;
}

std::vector<bool> present(t_hashtab *t, const std::vector<std::string> &names)
{
    std::vector<bool> out;
    for (const std::string &n : names)
        out.push_back(hashtab_hasentry(t, gensym(n.c_str())) != 0);
    return out;
}

TEST_F(GeomList, prune_deletes_the_names_keep_lacks)
{
    t_hashtab *map = tableOf({"a", "b", "c"});
    t_hashtab *keep = hashtab_new(0);
    // Pruning goes by name, so the entries to keep can hold null.
    hashtab_store(keep, gensym("a"), nullptr);
    hashtab_store(keep, gensym("c"), nullptr);
    jutil::geomlist_map_prune(map, keep);
    EXPECT_EQ(present(map, {"a", "b", "c"}), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(hashtab_getsize(map), 2);
    object_free(map);
}

TEST_F(GeomList, equal_sizes_delete_nothing)
{
    t_hashtab *map = tableOf({"a", "b"});
    t_hashtab *keep = hashtab_new(0);
    // Neither name is in the map, yet nothing is deleted: two entries against two count as nothing
    // to prune, whatever the names are.
    hashtab_store(keep, gensym("x"), nullptr);
    hashtab_store(keep, gensym("y"), nullptr);
    jutil::geomlist_map_prune(map, keep);
    EXPECT_EQ(present(map, {"a", "b"}), (std::vector<bool>{true, true}));
    object_free(map);
}

} // namespace
