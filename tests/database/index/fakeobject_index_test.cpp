// Pseudo-objects entering the running index: at once when it is ready, by
// the configuration pass otherwise; a second entry revives the row.
#include "database/index/fakeobject_index.h"

#include "database/index/zovdb.h"
#include "database/index/zovdb_config.h"
#include "database/packages/packages.h"
#include "support/zovdb_suite.h"
#include "ui/newobj/substitute.h"
#include "zov/hashtab.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

using rows_t = std::vector<std::string>;

class fakeobject_index : public zov_test::zovdb_suite {
protected:
    static void SetUpTestSuite()
    {
        // The callback registers the class's first pseudo-object during start-up, so the tests
        // find fo.early already in the table without registering it themselves.
        ASSERT_TRUE(start_suite([] {
            fakeobject_init();
            // Before the index is ready: kept for the configuration pass.
            fakeobject_register(gensym("fo.early"), "EarlyPkg", "a,b");
        }));
    }
    static void TearDownTestSuite() { stop_suite(); }
};

TEST_F(fakeobject_index, registered_names_become_rows_with_search_entries)
{
    // In SQL, joining with || gives NULL as soon as one operand is NULL, so this one comparison
    // also shows that none of the columns is NULL. The three bars after Object enclose an empty
    // _status and an empty _meta.
    EXPECT_EQ(rows("SELECT _name || '|' || _filename || '|' || _typedesc || '|' || _status || '|' || _meta || '|' || "
                   "_tags || '|' || _package FROM _things WHERE _kind = 'fakeobject' AND _name = 'fo.early'"),
              rows_t{"fo.early|fo.early|Object|||a,b|EarlyPkg"});
    fakeobject_register(gensym("fo.late"), nullptr, nullptr);
    zovdb_transaction_flush();
    // A null package and null tags are stored as empty strings: a single bar comes back, where a
    // NULL column would have made the whole result NULL.
    EXPECT_EQ(rows("SELECT _package || '|' || _tags FROM _things WHERE _name = 'fo.late'"), rows_t{"|"});
    // The search entry is tied to its row by docid, which has to equal the row's _id.
    EXPECT_EQ(rows("SELECT count(*) FROM _search WHERE _name = 'fo.late' AND _kind = 'fakeobject' AND docid = "
                   "(SELECT _id FROM _things WHERE _name = 'fo.late')"),
              rows_t{"1"});
    t_hashtab *packages = fakeobject_getpackages();
    ASSERT_NE(packages, nullptr);
    void *value = nullptr;
    EXPECT_EQ(hashtab_lookup(packages, gensym("EarlyPkg"), &value), ERR_NONE);
    // fo.late was registered without a package, and that must not add an empty name to the table
    // of packages.
    EXPECT_NE(hashtab_lookup(packages, gensym(""), &value), ERR_NONE);
}

TEST_F(fakeobject_index, a_second_entry_revives_the_row_instead_of_adding_one)
{
    fakeobject_register(gensym("fo.twice"), "P1", "x");
    // Stands in for a row that has lost its normal status, so the second registration has
    // something to revive.
    zovdb_query_direct(nullptr, "UPDATE _things SET _status = 'stub' WHERE _name = 'fo.twice'");
    fakeobject_register(gensym("fo.twice"), "P2", "y");
    zovdb_transaction_flush();
    // Reviving clears _status but leaves the other columns alone, so the row still says P1 while
    // the lookup in memory below already answers P2.
    EXPECT_EQ(rows("SELECT _status || '|' || _package FROM _things WHERE _name = 'fo.twice'"), rows_t{"|P1"});
    const char *package = nullptr;
    ASSERT_EQ(fakeobject_lookup(gensym("fo.twice"), &package, nullptr), 1);
    EXPECT_STREQ(package, "P2");
}

TEST_F(fakeobject_index, a_pseudo_objects_package_is_never_gone)
{
    packages_path_build();
    // Both rows are ordinary patchers, so only their package can tell them apart. EarlyPkg is
    // known through fo.early from the suite's start; GonePkg belongs to no registered
    // pseudo-object.
    zovdb_query_direct(nullptr, "INSERT INTO _things (_name, _kind, _status, _package) VALUES ('fo.kept', "
                                "'patcher', '', 'EarlyPkg'), ('fo.gone', 'patcher', '', 'GonePkg')");
    zovdb_flushpackages();
    zovdb_transaction_flush();
    EXPECT_EQ(rows("SELECT _name || '|' || _status FROM _things WHERE _name IN ('fo.kept', 'fo.gone') ORDER BY "
                   "_name"),
              (rows_t{"fo.gone|orphan", "fo.kept|"}));
}

} // namespace
