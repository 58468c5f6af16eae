// An index whose initial build never completed (a version row, no build
// date) is kept as ".old" and rebuilt; the rebuild gives up the read side
// before it takes the write side, so it finishes.
#include "database/index/zovdb.h"

#include "database/index/zovdb_crawl.h"
#include "core/object/interfaces/logging_support.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// Written before the hook is installed and only read afterwards, so it needs no lock. The two
// below are atomic because the hook might be called from another thread, which is exactly what the
// test wants to find out.
std::thread::id s_main;
std::atomic<int> s_builds{0};
std::atomic<bool> s_built_on_main{false};

// The package path build reads the registry and the search list, which
// are the main thread's.
void record_pathbuild()
{
    ++s_builds;
    // Holds the answer of the latest call only. Together with the check that there was exactly one
    // call, it speaks for the whole rebuild.
    s_built_on_main = std::this_thread::get_id() == s_main;
}

// Cuts a volume name such as "ORV:" off the front and keeps the slash, because SQLite and the file
// system need the plain path.
std::string native(const std::string &file)
{
    const size_t volume = file.find(":/");
    return volume == std::string::npos ? file : file.substr(volume + 1);
}

// A half-built index is planted where the application will look for it, then the normal start is
// run and both files are examined: the one set aside and the new one.
TEST(zovdb_rebuild, unfinished_index_is_kept_as_old_and_built_anew)
{
    zov_test::temp_home home;
    zov_test::kernel_init_editor();
    logging_shutdown();
    register_zovcore_interface();
    sqlite_initclass();
    zovdb_listener_init();
    db_init();
    zovdb_startup();
    // The path is known once zovdb_startup has run, and the planted file must be in place before
    // zovdb_new opens it.
    const std::string file = native(zovdb_getfilepath());
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    sqlite3 *conn = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &conn), SQLITE_OK);
    // The version row without a "builddate" row is what marks the build as unfinished. The table
    // named marker has no other use than to tell the two files apart: it must be found in the
    // ".old" file and be gone from the new one.
    ASSERT_EQ(sqlite3_exec(conn,
                           "CREATE TABLE _environment (_id INTEGER PRIMARY KEY NOT NULL, _key TEXT UNIQUE ON CONFLICT "
                           "REPLACE, _value TEXT); INSERT INTO _environment (_key, _value) VALUES ('version', "
                           "'9.0.4a'); CREATE TABLE marker (x)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(conn);

    s_main = std::this_thread::get_id();
    zovdb_crawl_set_pathbuild(record_pathbuild);
    zov_test::log_session log;
    zovdb_new();
    zovdb_update_setready(1);
    // Both conditions are needed: the index must be ready and the update over before the rows are
    // read. The result is only kept here and asserted near the end, so that after a timeout the
    // rows and the log are still reported.
    const bool built = zov_test::zovdb_wait([] { return zov_test::zovdb_ready() && !zovdb_update_running(); });
    zovdb_transaction_flush();
    EXPECT_EQ(zov_test::sqlite_rows(file + ".old", "SELECT count(*) FROM sqlite_master WHERE name = 'marker'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(zov_test::sqlite_rows(file, "SELECT count(*) FROM sqlite_master WHERE name = 'marker'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(zov_test::sqlite_rows(file, "SELECT count(*) FROM _environment WHERE _key = 'builddate'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(zovdb_getstate(), 1);
    EXPECT_EQ(s_builds, 1);
    EXPECT_TRUE(s_built_on_main);
    zovdb_free();
    std::vector<std::string> texts;
    // The log is finished after zovdb_free, so the comparison takes in shut-down as well: these
    // three texts, in this order, and no others.
    for (const auto &line : log.finish())
        texts.push_back(line.text);
    const std::vector<std::string> expected = {
        "Zov: starting zovdb update (schema version 9.0.4a)",
        "WARNING! Your database needs to be regenerated.  It will be backed up and then we will rebuild a new db "
        "for you.",
        "Zov: zovdb update complete"};
    EXPECT_EQ(texts, expected);
    ASSERT_TRUE(built);
    // After zovdb_free the state is -1, different from the 1 of a ready index.
    EXPECT_EQ(zovdb_getstate(), -1);
}

}
