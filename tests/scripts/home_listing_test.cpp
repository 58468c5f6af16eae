// The listing CI takes of the user's home folder around the suite: a change
// where the programs keep things shows as a difference; the compiler cache,
// which the build itself fills, and folders of other programs do not.
#include "support/log_files.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the script through a shell command and returns what it prints. The single quotes keep a
// path with spaces as one argument, so neither path may hold a single quote itself.
std::string listing(const std::string &home)
{
    const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
    // Without the variable the script is looked up from the current folder, so the test then has
    // to start in the source root.
    return zov_test::command_output(std::string("'") + (source ? source : ".") + "/scripts/home-listing' '" + home +
                                    "'");
}

void write(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // next listing is taken.
    std::ofstream(file) << text;
}

TEST(home_listing, a_change_shows_where_the_programs_keep_things)
{
    struct row {
        const char *file;
        bool shows;
    };
    const row rows[] = {
        {".local/share/Orvane/Zov 9/Settings/zovpreferences.zovpref", true},
        {".local/state/Zov/Logs/zov.log", true},
        {".config/zov/settings", true},
        {".cache/fontconfig/cache-1", true},
        {"Documents/zov/packages/a.txt", true},
        {"Desktop/new.zovpat", true},
        {".jackdrc", true},
        {".cache/ccache/0/stats", false},
        {".config/ccache/ccache.conf", false},
        {".local/lib/python3/site.py", false},
    };
    for (const row &r : rows) {
        // A new home for each row, so no row sees a file an earlier one left.
        const zov_test::temp_folder home;
        fs::create_directories(fs::path(home.path()) / ".local/share/Orvane");
        fs::create_directories(fs::path(home.path()) / ".cache/ccache/0");
        fs::create_directories(fs::path(home.path()) / ".config/ccache");
        fs::create_directories(fs::path(home.path()) / ".local/lib/python3");
        // Taken after the folders above exist. For .cache/ccache/0/stats only the file is then
        // new; a new .cache folder could otherwise count as the difference.
        const std::string before = listing(home.path());
        write(fs::path(home.path()) / r.file, "1");
        EXPECT_EQ(listing(home.path()) != before, r.shows) << r.file;
    }
}

TEST(home_listing, a_file_rewritten_with_its_size_shows)
{
    const zov_test::temp_folder home;
    const fs::path prefs = fs::path(home.path()) / ".local/share/Orvane/Zov 9/Settings/zovpreferences.zovpref";
    write(prefs, "logtosystemconsole 0");
    // Both texts are 20 characters long, so the size cannot tell them apart. Moving the time back
    // an hour makes the rewrite differ even where file times are coarse.
    fs::last_write_time(prefs, fs::last_write_time(prefs) - std::chrono::hours(1));
    const std::string before = listing(home.path());
    write(prefs, "logtosystemconsole 1");
    EXPECT_NE(listing(home.path()), before);
}

}
