// The editing program as a user starts it: on a fresh HOME under a display
// it makes its file index and crawls it in the background, writes its
// preferences at quit, and on the next start reuses the index (no second
// full build) and reads the preferences it wrote.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using zov_test::editor_run;

TEST(editor_program, a_fresh_home_gets_its_index_and_preferences_and_the_next_start_reuses_them)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::editor_home home;

    const editor_run first = home.run_until_indexed();
    ASSERT_EQ(first.status, 0) << first.log;
    EXPECT_NE(first.log.find("Zov is starting"), std::string::npos);
    const std::string index = home.index_file();
    ASSERT_FALSE(index.empty()) << "no index in " << home.database_folder();
    const std::string built = home.query(index, "SELECT _value FROM _environment WHERE _key = 'builddate'");
    EXPECT_FALSE(built.empty());
    // The delivered bundles beside the program are crawled.
    EXPECT_EQ(home.query(index, "SELECT _name FROM _things WHERE _name = 'kel.device.veltra~' AND _kind = 'object'"),
              "kel.device.veltra~");
    const std::string prefs = home.preferences_file();
    ASSERT_TRUE(zov_test::file_exists(prefs));
    EXPECT_NE(zov_test::read_file(prefs).find("\"globalzoomfactor\" : 100"), std::string::npos);

    // A user's patcher in the Zov folder of Documents, and a preference of
    // their own, between the two starts.
    zov_test::write_file(home / "Documents/Zov 9/Library/findme.zovpat",
                         zov_test::read_file(zov_test::editor_source_file("examples/hello.zovpat")));
    std::string text = zov_test::read_file(prefs);
    text.replace(text.find("\"globalzoomfactor\" : 100"), 24, "\"globalzoomfactor\" : 125");
    zov_test::write_file(prefs, text);

    const editor_run second = home.run_until_indexed();
    ASSERT_EQ(second.status, 0) << second.log;
    EXPECT_EQ(second.log.find("needs to be regenerated"), std::string::npos) << second.log;
    // Kept, not built again: the first build's date stays.
    EXPECT_EQ(home.query(index, "SELECT _value FROM _environment WHERE _key = 'builddate'"), built);
    EXPECT_FALSE(zov_test::file_exists(index + ".old"));
    // The new folder contents are crawled into the kept index.
    EXPECT_EQ(home.query(index, "SELECT _name FROM _things WHERE _filename = 'findme.zovpat'"), "findme");
    // Read at the start, so saved again at quit as the user left it.
    EXPECT_NE(zov_test::read_file(prefs).find("\"globalzoomfactor\" : 125"), std::string::npos);
}

}
