/*
 * Checks the table that links file suffixes with four-character types, and the functions that
 * strip, look up and classify names through it. Tests that depend on the table's rows start the
 * kernel first. Names are run through lists of cases, while the package test also builds real
 * folders, because there the suffix alone doesn't decide the answer.
 */
#include "core/path/fileformat.h"

#include "core/path/locatefile.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(fileformat, strips_only_suffixes_of_the_given_types)
{
    zov_test::kernel_init();
    const uint32_t bundle[] = {FILETYPE_EXTERNAL};
    const uint32_t other[] = {0x54455854}; // 'TEXT'
    struct row {
        const char *name;
        const uint32_t *types;
        long numtypes;
        const char *expected;
    };
    // The comparison ignores case and looks at the last suffix as a whole, so neither ".zv" nor
    // ".zvox" counts as ".zvo". A name that is nothing but a suffix is kept, since stripping would
    // leave it empty. "foo.help" stays although ".help" belongs to TEXT, because that suffix needs
    // the force argument.
    const row rows[] = {
        {"foo.zvo", bundle, 1, "foo"},
        {"foo.ZvO", bundle, 1, "foo"},
        {"a.b.zvo", bundle, 1, "a.b"},
        {"foo.zvo.txt", bundle, 1, "foo.zvo.txt"},
        {"foo.zv", bundle, 1, "foo.zv"},
        {"foo.zvox", bundle, 1, "foo.zvox"},
        {"foo", bundle, 1, "foo"},
        {".zvo", bundle, 1, ".zvo"},
        {"", bundle, 1, ""},
        {"foo.zvo", other, 1, "foo.zvo"},
        {"foo.zvo", bundle, 0, "foo.zvo"},
        {"foo.help", other, 1, "foo.help"},
    };
    for (const row &r : rows) {
        char buf[64];
        // Stripping works in place, so each literal is first copied into a writable buffer.
        std::snprintf(buf, sizeof buf, "%s", r.name);
        fileformat_stripsuffixnosub(buf, r.types, r.numtypes, 0);
        EXPECT_EQ(std::string(buf), r.expected) << r.name;
    }
}

TEST(fileformat, ignores_missing_arguments)
{
    const uint32_t bundle[] = {FILETYPE_EXTERNAL};
    fileformat_stripsuffixnosub(nullptr, bundle, 1, 0);
    char buf[] = "foo.zvo";
    fileformat_stripsuffixnosub(buf, nullptr, 1, 0);
    EXPECT_EQ(std::string(buf), "foo.zvo");
}

TEST(fileformat, never_stripped_suffixes_go_only_when_forced)
{
    zov_test::kernel_init();
    const uint32_t text[] = {0x54455854}; // 'TEXT'
    char buf[] = "notes.help";
    fileformat_stripsuffixnosub(buf, text, 1, 1);
    EXPECT_EQ(std::string(buf), "notes");
}

TEST(fileformat, types_and_suffixes_of_the_built_in_rows)
{
    zov_test::kernel_init();
    struct row {
        const char *name;
        long known;
        uint32_t type;
    };
    const row rows[] = {
        {"a.txt", 1, 0x54455854},    {"a.TXT", 1, 0x54455854},  {"a.zvo", 1, FILETYPE_EXTERNAL},
        {"a.pat", 1, 0x7a6f7662},    {"a.zovpat", 1, 0x4a534f4e}, {"a.zvf", 1, 0x7a764063},
        {"a.zovsnap", 1, 0x7a764073}, {"a.doc", 0, 0},           {"noext", 0, 0},
        {".txt", 0, 0},
    };
    for (const row &r : rows) {
        // The unknown names expect 0, which is also the starting value, so these rows hold whether
        // the type is cleared or left alone.
        uint32_t type = 0;
        EXPECT_EQ(fileformat_type(r.name, &type), r.known) << r.name;
        EXPECT_EQ(type, r.type) << r.name;
    }

    auto suffixes_of = [](uint32_t type) {
        t_symbol *found[64];
        // Starting at -1 shows that the count is written even when no suffix is found, as for the
        // last type below.
        long count = -1;
        long n = fileformat_typetosuffix(type, found, &count);
        EXPECT_EQ(n, count);
        std::vector<std::string> out;
        for (long i = 0; i < n; ++i)
            out.push_back(found[i]->s_name);
        return out;
    };
    EXPECT_EQ(suffixes_of(0x7a6f7662), (std::vector<std::string>{".pat", ".zvb", ".help"}));
    EXPECT_EQ(suffixes_of(0x4a534f4e), (std::vector<std::string>{".zovpat", ".zovhelp"}));
    EXPECT_EQ(suffixes_of(0x3f3f3f3f), std::vector<std::string>{});

    EXPECT_EQ(fileformat_subok(gensym(".zovpat")), 1);
    EXPECT_EQ(fileformat_subok(gensym(".zovhelp")), 0);
    EXPECT_EQ(fileformat_subok(gensym(".unknown")), 0);
    EXPECT_EQ(fileformat_subok(nullptr), 0);
}

TEST(fileformat, a_package_is_a_folder_with_a_package_suffix)
{
    zov_test::kernel_init();
    zov_test::temp_folder tmp;
    std::filesystem::create_directories(tmp / "thing.zvo/Contents");
    std::filesystem::create_directories(tmp / "Other.ZVO");
    std::filesystem::create_directories(tmp / "plain");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // package question is asked.
    std::ofstream(tmp / "file.zvo") << "not a folder";
    short path = 0;
    char leaf[512];
    ASSERT_EQ(path_frompathname(tmp.path().c_str(), &path, leaf), 0);

    struct row {
        const char *name;
        long result;
        const char *suffix;
        uint32_t type;
    };
    const row rows[] = {
        {"thing.zvo", 1, ".zvo", FILETYPE_EXTERNAL},
        {"Other.ZVO", 1, ".ZVO", FILETYPE_EXTERNAL},
        {"file.zvo", 0, "", 0},
        {"plain", 0, "", 0},
        {"absent.zvo", 0, "", 0},
        {"", 0, "", 0},
    };
    for (const row &r : rows) {
        // Both outputs start with values no row expects, which proves that a negative answer
        // clears them. A positive one returns the suffix as the folder spells it, so ".ZVO" keeps
        // its capitals.
        char suffix[256] = "untouched";
        uint32_t type = 1;
        EXPECT_EQ(fileformat_ispkg(r.name, path, suffix, &type), r.result) << r.name;
        EXPECT_STREQ(suffix, r.suffix) << r.name;
        EXPECT_EQ(type, r.type) << r.name;
    }
    char suffix[256];
    uint32_t type = 0;
    // This name was a package in the first row; with path 0 the answer is no, so the folder must
    // be given.
    EXPECT_EQ(fileformat_ispkg("thing.zvo", 0, suffix, &type), 0) << "no default folder";
}

}
