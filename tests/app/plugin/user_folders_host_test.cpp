// The user's folders a host run of the plug-in library makes: with the
// database flag its package roots (the user's and the shared "Packages"),
// the support folder's "Packages" and the user's "Palettes"; without the
// database none of the package folders. One engine a process, so each run is a child process.
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(user_folders_host, a_host_run_makes_the_users_folders_by_its_flags)
{
    struct row {
        const char *flags;
        bool packages; // the package folders are made
    } rows[] = {{"0x11", true}, {"0x19", true}, {"0x30", false}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.flags);
        zov_test::temp_home home;
        const std::vector<std::string> args = {"--plugin", ZOV_PLUGLIB, "--standin", ZOV_DOVA_STANDIN, "--flags",
                                               r.flags, "--quit-after", "500"};
        const pid_t pid = zov_test::start_other_program_on_display(ZOVHOST, args, home.path(), home / "out.txt");
        ASSERT_EQ(zov_test::finish_program(pid, std::chrono::seconds(120)), 0);
        const fs::path user = home / "Documents/Zov 9";
        const fs::path shared = home / "shared/Zov 9";
        const fs::path support = home / ".local/share/Orvane/Zov 9";
        EXPECT_EQ(fs::is_directory(user / "Packages"), r.packages);
        EXPECT_EQ(fs::is_directory(shared / "Packages"), r.packages);
        EXPECT_EQ(fs::is_directory(support / "Packages"), r.packages);
        EXPECT_FALSE(fs::exists(user / "packages")) << "the application's folder name is not used";
        if (r.packages) {
            EXPECT_TRUE(fs::is_directory(user / "Palettes")) << "made as the palettes are read";
        }
    }
}

}
