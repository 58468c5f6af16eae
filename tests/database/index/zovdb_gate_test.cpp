// Under the runtime flags (6) the file database answers its neutral values
// at once; paths are still converted to the database form.
#include "database/index/zovdb.h"

#include "core/object/classes/external_bundle_check.h"
#include "database/index/fakeobject_index.h"
#include "database/index/zovdb_crawl.h"
#include "database/index/zovdb_harvest_json.h"
#include "database/index/zovdb_harvest_xml.h"
#include "database/index/zovdb_metadata.h"
#include "database/index/zovdb_things.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(zovdb_gate, runtime_flags_get_the_neutral_answers)
{
    zov_test::temp_home home;
    zov_test::kernel_init(6);
    register_zovcore_interface();
    zov_test::zovdb_start_calls();
    EXPECT_EQ(zovdb_getstate(), -1);
    EXPECT_EQ(zovdb_getready(), 0);
    EXPECT_EQ(zovdb_getlistener(), nullptr);
    EXPECT_EQ(zovdb_getdb_start(), nullptr);
    EXPECT_EQ(zovdb_getdb_start_internal(0), nullptr);
    EXPECT_EQ(userdb_getdb_start(0), nullptr);
    t_db_result *r = nullptr;
    EXPECT_EQ(zovdb_query(&r, "SELECT 1"), -1);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(zovdb_query_direct(&r, "SELECT 1"), -1);
    t_atom_long id = 7;
    EXPECT_EQ(zovdb_addfile("/tmp/x.zovpat", &id), -1);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(zovdb_removefile("/tmp/x.zovpat"), -1);
    EXPECT_EQ(zovdb_tags_new(), nullptr);
    EXPECT_EQ(dbthing_get_withdbid("a", "patcher", 0), nullptr);
    zovdb_object_typed(nullptr, gensym("a"));
    zovdb_tag("a", "patcher", "b");
    EXPECT_EQ(zovdb_update_running(), false);
    // The harvests, the metadata pass and the pseudo-objects do nothing.
    char description[1024] = "";
    char *text = nullptr, *icon = nullptr, *package = nullptr;
    zovdb_harvest_json("a.zovpat", 0, 1, gensym("patcher"), description, nullptr, &text, &icon);
    EXPECT_EQ(zovdb_harvest_xml("a.zovref.xml", 0, 1, gensym("reffile"), description, nullptr, &text, "", &package),
              0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(package, nullptr);
    EXPECT_STREQ(description, "");
    zovdb_insert_record record{};
    record.filename = "a.wav";
    zovdb_metadata_schedule(&record);
    EXPECT_EQ(zovdb_metadata_harvest_thread(), 0);
    fakeobject_index_enter(gensym("a"), "", "");
    fakeobject_zovdb_add();
    // No bundle needs the security check; none is recorded, no error shown.
    EXPECT_EQ(external_bundleload_checkvalid(path_tempfolder(), "a.zvo"), 0);
    external_bundleload_markaschecked(path_tempfolder(), "a.zvo");
    external_bundleload_obtrusiveerror();
    // Nothing was made on disk.
    EXPECT_FALSE(std::filesystem::exists(home / ".local/share/Orvane/Zov 9/Database"));
}

// Snapshot file references and dependency caches keep their paths in the
// database form under every flag.
TEST(zovdb_gate, paths_are_converted_in_every_mode)
{
    zov_test::kernel_init(6);
    register_zovcore_interface();
    char out[MAX_PATH_CHARS] = "";
    char app[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(path_getapppath(), "", app), 0);
    ASSERT_EQ(path_nameconform(app, out, 0, 10), 0);
    EXPECT_STREQ(out, "ORV:/");
}

}
