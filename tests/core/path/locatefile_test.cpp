/*
 * Tests looking up a file by name across an ordered list of folders, optionally limited to a list
 * of wanted types. The fixture fills two temporary folders and installs them as the search path,
 * which outlives a single test and so is emptied afterwards. Names, folder ids and types are
 * passed in variables that the lookup overwrites on success, and the tests check that failures
 * leave the name alone.
 */
#include "core/path/locatefile.h"
#include "support/search_path.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using zov_test::temp_folder;

namespace {

constexpr uint32_t kText = 0x54455854;     // 'TEXT'
constexpr uint32_t kJson = 0x4a534f4e;     // 'JSON'
constexpr uint32_t kExternal = 0x694c6158; // 'iLaX'
constexpr uint32_t kFolder = 0x666f6c64;   // 'fold'

void touch(const std::string &path)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
// function that returns one. On failure the message shows the folder.
short id_of(const std::string &folder)
{
    short path = 0;
    char name[512];
    EXPECT_EQ(path_frompathname(folder.c_str(), &path, name), 0) << folder;
    return path;
}

class LocateFile : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // both.txt is in both folders to show which wins. bare exists only in the second and bare.txt
    // only in the first, which sets an exact name against a completed one.
    void SetUp() override
    {
        touch(first / "both.txt");
        touch(second / "both.txt");
        touch(second / "second.txt");
        touch(second / "bare");
        touch(first / "bare.txt");
        touch(first / "notes.zovpat");
        fs::create_directories(second / "bundle.zvo/Contents");
        fs::create_directories(second / "plainfolder");
        zov_test::search_path_set({first.path(), second.path()});
    }
    // Runs before the temp_folder members are destroyed, so the search path never names folders
    // that are already gone.
    void TearDown() override { zov_test::search_path_set({}); }

    temp_folder first, second;
};

TEST_F(LocateFile, searches_the_folders_in_order_then_completes_suffixes)
{
    struct row {
        const char *name;
        std::vector<uint32_t> types;
        bool found;
        const char *as_found;
        bool in_first;
        uint32_t type;
    };
    // An empty type list accepts any type but completes no suffix: "second" is found as second.txt
    // with kText, yet not with {}. With kText, the plain file bare does not qualify, so the search
    // goes on to bare.txt in the first folder. A completed name is written back, as with "notes"
    // becoming notes.zovpat.
    const row rows[] = {
        {"both.txt", {}, true, "both.txt", true, kText},
        {"second.txt", {kText}, true, "second.txt", false, kText},
        {"second", {kText}, true, "second.txt", false, kText},
        {"second", {}, false, "second", false, 0},
        {"second.txt", {kJson}, false, "second.txt", false, 0},
        // The name as it stands is tried in every folder before any completion.
        {"bare", {}, true, "bare", false, 0},
        {"bare", {kText}, true, "bare.txt", true, kText},
        {"notes", {kExternal, kJson}, true, "notes.zovpat", true, kJson},
        {"bundle", {kExternal}, true, "bundle.zvo", false, kExternal},
        {"bundle.zvo", {}, true, "bundle.zvo", false, kExternal},
        {"plainfolder", {}, true, "plainfolder", false, kFolder},
        {"nothing", {kText, kJson}, false, "nothing", false, 0},
        {"", {}, false, "", false, 0},
    };
    for (const row &r : rows) {
        char name[512];
        // The name needs a writable buffer with room to grow, since a completed suffix is written
        // into it.
        std::strcpy(name, r.name);
        // The 1 in vol and type is a marker: a failed lookup must leave both untouched.
        short vol = 1;
        uint32_t type = 1;
        short result = locatefile_extended(name, &vol, &type, r.types.data(), static_cast<short>(r.types.size()));
        EXPECT_EQ(result == 0, r.found) << r.name;
        EXPECT_STREQ(name, r.as_found) << r.name;
        if (r.found) {
            EXPECT_EQ(vol, id_of(r.in_first ? first.path() : second.path())) << r.name;
            EXPECT_EQ(type, r.type) << r.name;
        } else {
            EXPECT_EQ(vol, 1) << r.name;
            EXPECT_EQ(type, 1u) << r.name;
        }
    }
}

TEST_F(LocateFile, takes_a_name_given_as_a_path)
{
    std::string full = second / "second.txt";
    char name[512];
    std::strcpy(name, full.c_str());
    short vol = 0;
    uint32_t type = 0;
    ASSERT_EQ(locatefile_extended(name, &vol, &type, &kText, 1), 0);
    EXPECT_STREQ(name, "second.txt");
    EXPECT_EQ(vol, id_of(second.path()));
    EXPECT_EQ(type, kText);

    // The second name ends in a file that the search path does hold, but its folder part does not
    // exist. It must fail rather than be cut down to second.txt and searched for.
    for (std::string missing : {second / "absent.txt", std::string("nowhere/second.txt")}) {
        std::strcpy(name, missing.c_str());
        EXPECT_NE(locatefile_extended(name, &vol, &type, nullptr, 0), 0) << missing;
        EXPECT_STREQ(name, missing.c_str());
    }
    std::strcpy(name, full.c_str());
    // The file exists, but its type is kText and only kJson is accepted, so a full path does not
    // bypass the type list.
    EXPECT_NE(locatefile_extended(name, &vol, &type, &kJson, 1), 0) << "not of a wanted type";
}

}
