// The desktop's file browser as the nobox class "workspace", and the
// desktop opener it starts.
#include "app/platform/desktop_opener.h"
#include "app/platform/workspace.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string read_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The opener runs on its own; its record is complete with its line feed.
std::string wait_for_record(const std::string &path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = read_text(path);
        if (!text.empty() && text.back() == '\n')
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

class workspace_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        std::filesystem::create_directories(root_ / "shown");
        zov_test::write_file(root_ / "opener.sh",
                             "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$#\" > '" + (root_ / "record.txt") + "'\n");
        chmod((root_ / "opener.sh").c_str(), 0755);
        opener_ = std::make_unique<zov_test::scoped_env>("ZOV_DESKTOP_OPENER", (root_ / "opener.sh").c_str());
    }
    zov_test::temp_folder root_;
    std::unique_ptr<zov_test::scoped_env> opener_;
};

TEST_F(workspace_test, the_opener_gets_the_link_as_its_one_argument)
{
    EXPECT_EQ(desktop_open_error("file:///a b/$(touch x);c"), 0);
    EXPECT_EQ(wait_for_record(root_ / "record.txt"), "file:///a b/$(touch x);c|1\n");
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(workspace_test, an_opener_that_cannot_start_gives_its_error_number)
{
    zov_test::scoped_env missing("ZOV_DESKTOP_OPENER", (root_ / "missing-opener").c_str());
    EXPECT_EQ(desktop_open_error("https://example.org/"), ENOENT);
    EXPECT_FALSE(desktop_open("https://example.org/"));
}

TEST_F(workspace_test, revealinfinder_opens_the_folder_that_holds_the_file)
{
    workspace_initclass();
    workspace_initclass();
    zov_test::write_file(root_ / "shown/file.txt", "x");
    short folder = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(zov_test::disk(root_ / "shown").c_str(), &folder, name), 0);
    auto *w = static_cast<t_object *>(object_new(_sym_nobox, gensym("workspace")));
    ASSERT_NE(w, nullptr);
    object_method(w, gensym("revealinfinder"), reinterpret_cast<void *>(static_cast<intptr_t>(folder)),
                  gensym("file.txt"));
    object_free(w);
    EXPECT_EQ(wait_for_record(root_ / "record.txt"),
              std::filesystem::canonical(root_ / "shown").string() + "|1\n");
}

}
