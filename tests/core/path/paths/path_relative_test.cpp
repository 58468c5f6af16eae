// Names relative to a folder: below it, beside it, the folder itself, and
// what cannot be resolved.
#include "core/path/paths/path_relative.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;

TEST(path_torelativepath, names_are_relative_to_the_folder_of_the_path)
{
    kernel_init();
    temp_folder root;
    std::filesystem::create_directories(root / "patchers/inner");
    std::filesystem::create_directories(root / "media");
    const short folder = folder_id(root / "patchers");
    struct row {
        std::string full;
        const char *relative;
    } rows[] = {
        {disk(root / "patchers/inner/a.zovpat"), "inner/a.zovpat"},
        {disk(root / "media/b.wav"), "../media/b.wav"},
        {root / "media/b.wav", "../media/b.wav"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.full);
        char out[MAX_PATH_CHARS] = "x";
        EXPECT_EQ(path_torelativepath(folder, r.full.c_str(), out), 0);
        EXPECT_STREQ(out, r.relative);
    }
    char out[MAX_PATH_CHARS] = "x";
    EXPECT_EQ(path_torelativepath(0, disk(root / "media/b.wav").c_str(), out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(path_torelativepath(folder, nullptr, out), -1);
}

}
