// A second running copy (here: the locks taken before start-up) opens both
// databases read-only: ready at once, never crawled, reset refused.
#include "database/index/zovdb.h"

#include "database/index/zovdb_crawl.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Drops a leading volume name but keeps the slash after it: in "ORV:/support/orv.zovdb" the ":/"
// is at 3, so the text from 4 on, "/support/orv.zovdb", is returned. A path without a volume comes
// back unchanged.
std::string native(const std::string &file)
{
    const size_t volume = file.find(":/");
    return volume == std::string::npos ? file : file.substr(volume + 1);
}

// In exclusive locking mode SQLite does not give the file lock back at COMMIT, so creating the
// table leaves the file locked for as long as the connection is open. The caller must close the
// returned connection to release it.
sqlite3 *hold_lock(const std::string &file)
{
    sqlite3 *conn = nullptr;
    sqlite3_open(file.c_str(), &conn);
    sqlite3_exec(conn, "BEGIN IMMEDIATE; PRAGMA locking_mode=EXCLUSIVE; CREATE TABLE IF NOT EXISTS _lock (_id "
                       "INTEGER PRIMARY KEY NOT NULL); COMMIT;",
                 nullptr, nullptr, nullptr);
    return conn;
}

TEST(zovdb_readonly, a_second_copy_reads_and_never_writes)
{
    zov_test::temp_home home;
    zov_test::kernel_init_editor();
    register_zovcore_interface();
    sqlite_initclass();
    zovdb_listener_init();
    db_init();
    // The first copy made both databases and holds their locks.
    const std::string folder = home / ".local/share/Orvane/Zov 9/Database";
    std::filesystem::create_directories(folder);
    // The user lock must be taken before zovdb_startup; the index lock can only follow it, since
    // the path it is built from is asked for after start-up, but it still comes before zovdb_new.
    sqlite3 *user = hold_lock(folder + "/userdata_lock.zovdb");
    zovdb_startup();
    const std::string file = native(zovdb_getfilepath());
    sqlite3 *index = hold_lock(file.substr(0, file.find(".zovdb")) + "_lock.zovdb");
    sqlite3 *made = nullptr;
    sqlite3_open(file.c_str(), &made);
    sqlite3_close(made);

    zovdb_new();
    // Setting ready must start no update here, yet the state is 1, the same as for an index that
    // was built.
    zovdb_update_setready(1);
    EXPECT_TRUE(zov_test::zovdb_ready());
    EXPECT_FALSE(zovdb_update_running());
    EXPECT_EQ(zovdb_getstate(), 1);
    t_atom_long id = 0;
    EXPECT_EQ(zovdb_addfile((home / "x.zovpat").c_str(), &id), -1);
    // The capture begins just before the reset, so the refusal has to be the only text printed.
    zov_test::console_capture console;
    zovdb_reset();
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{"Database is in read-only mode. Cannot reset the database at this time."});
    zovdb_free();
    sqlite3_close(index);
    sqlite3_close(user);
}

}
