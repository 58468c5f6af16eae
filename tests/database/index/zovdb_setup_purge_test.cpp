// The file database's one-time set-up forgets the user's single files
// that the search path covers: its own process, as the set-up runs once.
#include "database/index/zovdb.h"

#include "support/kernel_fixture.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The planted rows must be spelled the way the application spells paths, or the set-up could not
// match them with the folders of the search path.
std::string conformed(const fs::path &file)
{
    char out[MAX_PATH_CHARS];
    path_nameconform(file.c_str(), out, 0, 10);
    return out;
}

// Only "lib" is on the search path. The file in it is found by crawling anyway, so its single
// entry must go, while the entry of the file in "alone" is the only record of that file and must
// stay.
TEST(zovdb_setup, singletons_the_search_path_covers_are_purged)
{
    zov_test::temp_home home;
    zov_test::temp_folder tree;
    zov_test::kernel_init_editor();
    register_zovcore_interface();
    sqlite_initclass();
    zovdb_listener_init();
    db_init();

    fs::create_directories(tree / "lib");
    fs::create_directories(tree / "alone");
    std::ofstream(tree / "lib/covered.zovpat") << "{}";
    std::ofstream(tree / "alone/lone.zovpat") << "{}";
    zov_test::search_path_set({tree / "lib"});
    // The list and its cache have to be in place before zovdb_startup, as the set-up judges by
    // them which files are covered.
    path_buildcache();

    const fs::path user = home / ".local/share/Orvane/Zov 9/Database/userdata.zovdb";
    fs::create_directories(user.parent_path());
    sqlite3 *conn = nullptr;
    ASSERT_EQ(sqlite3_open(user.c_str(), &conn), SQLITE_OK);
    // The user database is written by hand, with its version row, so that the start-up meets an
    // existing file with two entries. The paths are put between single quotes as they are and
    // therefore must not contain one.
    const std::string sql = "CREATE TABLE _environment (_id INTEGER PRIMARY KEY NOT NULL, _key TEXT UNIQUE ON "
                            "CONFLICT REPLACE, _value TEXT); INSERT INTO _environment (_key, _value) VALUES "
                            "('version', '1.1'); CREATE TABLE _singletons (_id INTEGER PRIMARY KEY NOT NULL, _path "
                            "TEXT UNIQUE COLLATE NOCASE); INSERT INTO _singletons (_path) VALUES ('" +
                            conformed(tree / "lib/covered.zovpat") + "'), ('" +
                            conformed(tree / "alone/lone.zovpat") + "');";
    ASSERT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the start-up opens the same file, so that this connection stands in nobody's
    // way.
    sqlite3_close(conn);

    zovdb_startup();
    // Reads the file itself after start-up: exactly one path is left, which shows both that the
    // covered one went and that the other survived.
    EXPECT_EQ(zov_test::sqlite_rows(user, "SELECT _path FROM _singletons"),
              std::vector<std::string>{conformed(tree / "alone/lone.zovpat")});
    zovdb_free();
}

}
