#include "core/sched/timing/sched_poll.h"
#include "support/console_capture.h"
#include "support/forwarding_core_interface.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "support/zov_receiver.h"
#include "zov/kernel.h"
#include "zov/sched.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <mutex>
#include <string>

namespace fs = std::filesystem;

namespace {

// One HOME for the program: the shared folder is remembered once found.
zov_test::temp_home *g_home = nullptr;

class UserFolders : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_home)
            g_home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
    }
    const zov_test::temp_home &home() const { return *g_home; }
};

TEST_F(UserFolders, names_follow_the_major_version_in_the_editor)
{
    EXPECT_STREQ(path_userzovfolderbasename(), "Zov 9");
    EXPECT_STREQ(path_userzovfolderbasename_previousversion(), "Zov 8");
    EXPECT_STREQ(path_userzovfoldername(), "Zov 9");
}

TEST_F(UserFolders, preferences_folder_is_made_only_when_asked)
{
    fs::remove_all(home() / ".local");
    short path = 1;
    EXPECT_EQ(preferences_path(nullptr, 0, &path), -1);
    EXPECT_EQ(path, 0);
    EXPECT_FALSE(fs::exists(home().settings()));

    ASSERT_EQ(preferences_path(nullptr, 1, &path), 0);
    EXPECT_EQ(path, zov_test::folder_id(home().settings()));
    short again = 0;
    EXPECT_EQ(preferences_path(nullptr, 0, &again), 0);
    EXPECT_EQ(again, path);
}

TEST_F(UserFolders, sub_folder_of_the_preferences_is_made_with_the_flag)
{
    short prefs = 0, sub = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    EXPECT_EQ(preferences_subpath("Cache", prefs, 0, &sub), -1);
    EXPECT_EQ(preferences_subpath("Cache", prefs, 1, &sub), 0);
    EXPECT_TRUE(fs::is_directory(home().settings() + "/Cache"));
    short found = 0;
    EXPECT_EQ(preferences_subpath("Cache", prefs, 0, &found), 0);
    EXPECT_EQ(found, sub);
}

TEST_F(UserFolders, user_and_shared_folders_are_made_in_documents_and_the_first_data_dir)
{
    short user = path_userzovfolder();
    ASSERT_NE(user, 0);
    EXPECT_EQ(user, zov_test::folder_id(home() / "Documents/Zov 9"));
    short shared = path_systemzovfolder();
    ASSERT_NE(shared, 0);
    EXPECT_EQ(shared, zov_test::folder_id(home() / "shared/Zov 9"));
    EXPECT_EQ(path_appsupport_zovfolder(), zov_test::folder_id(home() / ".local/share/Orvane/Zov 9"));
    EXPECT_EQ(path_examplesfolder(), 0);
    fs::create_directories(home() / ".local/share/Orvane/Zov 9/Examples");
    EXPECT_EQ(path_examplesfolder(), zov_test::folder_id(home() / ".local/share/Orvane/Zov 9/Examples"));
}

// The source is "Examples" beside the support folder (this program's
// folder), made here for the test and removed afterwards.
TEST_F(UserFolders, examples_are_copied_once_and_again_when_the_record_no_longer_matches)
{
    fs::path source = fs::canonical("/proc/self/exe").parent_path().parent_path() / "Examples";
    zov_test::write_file(source / "one/patch.txt", "1");
    std::string dest = home() / ".local/share/Orvane/Zov 9/Examples";
    std::string record = home().settings() + "/examples_info.json";
    fs::remove_all(dest);

    path_copyexamples();
    EXPECT_EQ(zov_test::read_file(dest + "/one/patch.txt"), "1");
    std::string text = zov_test::read_file(record);
    EXPECT_NE(text.find("\"version\""), std::string::npos);
    EXPECT_NE(text.find("\"one\""), std::string::npos);
    short copy = zov_test::folder_id(dest);
    bool listed = false;
    for (t_pathlink *l = path_searchlist; l; l = l->l_next)
        listed = listed || l->l_path == copy;
    EXPECT_TRUE(listed);

    // A current copy is left alone; a record that does not match replaces it.
    auto date = fs::last_write_time(dest + "/one");
    zov_test::write_file(dest + "/one/mine.txt", "kept");
    fs::last_write_time(dest + "/one", date); // the folder's date is what the record checks
    path_copyexamples();
    EXPECT_TRUE(fs::exists(dest + "/one/mine.txt"));
    zov_test::write_file(record, "{ \"version\" : \"0\" }");
    path_copyexamples();
    EXPECT_FALSE(fs::exists(dest + "/one/mine.txt"));
    EXPECT_EQ(zov_test::read_file(dest + "/one/patch.txt"), "1");
    fs::remove_all(source);
}

// Agrees to suspend the package start-up and counts the resumptions.
class package_startup : public zov_test::forwarding_core_interface {
public:
    long packages_suspend_startup() override { return 0; }
    void packages_resume_startup() override { ++resumed; }
    std::atomic<int> resumed{0};
};

TEST_F(UserFolders, the_first_run_copies_the_previous_versions_packages_on_a_thread)
{
    std::string docs = home() / "Docs2";
    zov_test::scoped_env env("XDG_DOCUMENTS_DIR", docs.c_str());
    zov_test::write_file(docs + "/Zov 8/Packages/pkg/a.txt", "a");
    zov_test::write_file(home() / ".local/share/Orvane/Zov 8/zovpackages.json", "{ \"previous\" : 1 }");
    zov_test::zov_stand_in_scope zov; // the resumption is deferred to the application object
    package_startup startup;
    zov_test::console_capture console;
    ASSERT_NE(path_userzovfolder(), 0);
    // The thread ends by deferring the resumption to the main thread.
    for (int i = 0; startup.resumed.load() == 0 && i < 2000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sched_dequeue();
        sysqelem_dequeue();
    }
    EXPECT_EQ(startup.resumed.load(), 1);
    EXPECT_EQ(zov_test::read_file(docs + "/Zov 9/Packages/pkg/a.txt"), "a");
    EXPECT_EQ(zov_test::read_file(home().settings() + "/zovpackages.json"), "{ \"previous\" : 1 }")
        << "the previous version's package settings come along";
    EXPECT_EQ(console.texts(), (std::vector<std::string>{
                                   "Zov copied your Zov 8 Packages to '~/Documents/Zov 9/Packages'.",
                                   "Restart Zov to complete the transition process.",
                               }));
}

}
