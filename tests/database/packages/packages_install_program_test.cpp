// The program carries out the install list at start-up: a package waiting
// in "packages_install" is installed into the user package folder, the
// folder goes, and a patcher opened at once finds the package's abstraction.
#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The y value is an integer to which ".0" is added, so 20 is written as 20.0. The text goes in
// unescaped and must not contain quotes.
std::string box(int id, const std::string &text, int y)
{
    return R"({"box": {"id": "obj-)" + std::to_string(id) + R"(", "zovclass": "newobj", "text": ")" + text +
           R"(", "patching_rect": [20.0, )" + std::to_string(y) + R"(.0, 80.0, 22.0]}})";
}

// Both arguments are ready JSON fragments, already joined by commas; an empty string gives an
// empty list.
std::string patcher(const std::string &boxes, const std::string &lines)
{
    return R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" + boxes +
           R"(], "lines": [)" + lines + "]}}";
}

// Runs the real program against a prepared home and judges it by exit code, files on disk and
// printed output.
TEST(packages_install_program, the_install_list_is_carried_out_before_the_patcher_opens)
{
    zov_test::temp_home home;
    // The program's folders bear its name and are not made by it.
    const fs::path documents = fs::path(home.path()) / "Documents/zov";
    // Must agree with XDG_DATA_HOME in the environment below, or the program would look for the
    // list elsewhere.
    const fs::path settings = fs::path(home.path()) / ".local/share/Orvane/zov/Settings";
    fs::create_directories(documents);
    fs::create_directories(settings / "packages_install");
    zov_test::zip_writer z;
    z.add("Tool/", "", zov_test::zip_writer::folder);
    z.add("Tool/package-info.json", R"({"name": "Tool", "version": "1.0.0"})");
    z.add("Tool/patchers/", "", zov_test::zip_writer::folder);
    // loadbang fires when the abstraction is loaded and print writes "tool: bang", so the output
    // proves that it was really opened.
    z.add("Tool/patchers/toolabs.zovpat",
          patcher(box(1, "loadbang", 20) + "," + box(2, "print tool", 60),
                  R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}})"));
    zov_test::write_file(settings / "packages_install/tool.zovpack", z.bytes());
    zov_test::write_file(settings / "packages_install/packages_install.json", R"({"install": ["tool.zovpack"]})");
    const fs::path file = fs::path(home.path()) / "main.zovpat";
    // The patcher holds nothing but the abstraction's name, which can be found in no other place
    // than the package being installed.
    zov_test::write_file(file, patcher(box(1, "toolabs", 20), ""));

    const std::string out = home / "stdout.txt";
    // Every folder points into the temporary home, which keeps the user's own data out of the run.
    const std::vector<std::string> env = {"HOME=" + home.path(), "XDG_DATA_HOME=" + home / ".local/share",
                                          "XDG_DOCUMENTS_DIR=" + home / "Documents",
                                          "XDG_DATA_DIRS=" + home / "missing:" + home / "shared"};
    const pid_t pid = zov_test::start_program_with_env({"--quit-after", "0", file.string()}, home.path(), out, env);
    ASSERT_GT(pid, 0);
    // Waits at most 60 seconds and expects a normal exit.
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    EXPECT_TRUE(fs::exists(documents / "packages/Tool/patchers/toolabs.zovpat"));
    EXPECT_FALSE(fs::exists(settings / "packages_install"));
    const std::string printed = zov_test::read_file(out);
    EXPECT_NE(printed.find("tool: bang"), std::string::npos) << printed;
}

}
