// The file cache: its folder in the preferences folder, and the index that
// tells whether a derived file still matches its source.
#include "zov/zovcache.h"

#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"

#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(zovcache, derived_files_stay_valid_until_their_source_changes)
{
    zov_test::temp_home home;
    zov_test::kernel_init();
    // An index left by an earlier run is read.
    const fs::path prefs = zov_test::preferences_folder();
    ASSERT_FALSE(prefs.empty());
    fs::create_directories(prefs / "Cache");
    std::ofstream(prefs / "Cache" / "cacheinfo.json") << R"({"earlier.png": {"last_accessed": 5}})";

    short cache = zovcache_getpath();
    ASSERT_NE(cache, 0);
    EXPECT_EQ(zov_test::pathname_of(cache), zov_test::pathname_of(zov_test::folder_id(prefs / "Cache")));
    EXPECT_EQ(zovcache_getpath(), cache);
    EXPECT_EQ(zovcache_checkfile("earlier.png", 0, nullptr), 1);

    const std::string source = home / "movie.mov";
    std::ofstream(source) << "frames";
    short folder = zov_test::folder_id(home.path());
    EXPECT_EQ(zovcache_checkfile("movie.png", folder, "movie.mov"), 0);
    zovcache_usefile("movie.png", folder, "movie.mov");
    EXPECT_EQ(zovcache_checkfile("movie.png", folder, "movie.mov"), 1);
    EXPECT_EQ(zovcache_checkfile("movie.png", 0, nullptr), 1);
    EXPECT_EQ(zovcache_checkfile("never.png", 0, nullptr), 0);

    // The index is on disk at once, with the source's path and date.
    t_dictionary *index = nullptr;
    ASSERT_EQ(dictionary_read("cacheinfo.json", cache, &index), 0);
    t_object *entry = nullptr;
    ASSERT_EQ(dictionary_getdictionary(index, gensym("movie.png"), &entry), 0);
    const char *path = nullptr;
    EXPECT_EQ(dictionary_getstring(reinterpret_cast<t_dictionary *>(entry), gensym("path"), &path), 0);
    EXPECT_EQ(std::string(path), zov_test::pathname_of(folder, "movie.mov"));
    t_atom_long used = 0;
    EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(entry), gensym("last_accessed"), &used), 0);
    EXPECT_GT(used, 0);
    EXPECT_EQ(dictionary_getdictionary(index, gensym("earlier.png"), &entry), 0);
    object_free(index);

    // A later modification date makes the derived file stale.
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(10));
    EXPECT_EQ(zovcache_checkfile("movie.png", folder, "movie.mov"), 0);
    // A source whose date cannot be read leaves an entry that never checks.
    zovcache_usefile("gone.png", folder, "missing.mov");
    EXPECT_EQ(zovcache_checkfile("gone.png", folder, "missing.mov"), 0);
}

}
