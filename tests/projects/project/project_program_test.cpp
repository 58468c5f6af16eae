// The program opens a project file: its top-level patcher opens, and an
// abstraction it names is found in a sub-folder of the project folder,
// which only the project searches.
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

// One bang at load goes through "twice" and is printed with the prefix "main". The box "twice"
// only works if the abstraction of that name is found.
const char *const k_main = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [
    {"box": {"id": "obj-1", "zovclass": "newobj", "patching_rect": [20.0, 20.0, 80.0, 22.0], "text": "loadbang"}},
    {"box": {"id": "obj-2", "zovclass": "newobj", "patching_rect": [20.0, 60.0, 80.0, 22.0], "text": "twice"}},
    {"box": {"id": "obj-3", "zovclass": "newobj", "patching_rect": [20.0, 100.0, 80.0, 22.0], "text": "print main"}}],
    "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
              {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}}]}})";

// The trigger sends a bang from both of its outlets into the same outlet, so each bang that comes
// in leaves as two. That makes the abstraction visible in the output.
const char *const k_twice = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [
    {"box": {"id": "obj-1", "zovclass": "inlet", "patching_rect": [20.0, 20.0, 30.0, 30.0]}},
    {"box": {"id": "obj-2", "zovclass": "newobj", "patching_rect": [20.0, 60.0, 80.0, 22.0], "text": "t b b"}},
    {"box": {"id": "obj-3", "zovclass": "outlet", "patching_rect": [20.0, 100.0, 30.0, 30.0]}}],
    "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
              {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}},
              {"patchline": {"source": ["obj-2", 1], "destination": ["obj-3", 0]}}]}})";

// Opens the file through the application object, as a drop does.
std::string launcher(const std::string &file)
{
    // The path is pasted into the JSON text as it is, so it must contain no quotes or backslashes.
    // The loadbang fires the message box, which sends openfile to the application as soon as the
    // launcher has loaded.
    return R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [
    {"box": {"id": "obj-1", "zovclass": "newobj", "patching_rect": [20.0, 20.0, 80.0, 22.0], "text": "loadbang"}},
    {"box": {"id": "obj-2", "zovclass": "message", "patching_rect": [20.0, 60.0, 300.0, 22.0],
             "text": "; zov openfile song )" + file + R"("}}],
    "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
}

TEST(ProjectProgram, a_project_file_opens_its_top_level_patcher_with_the_project_search)
{
    zov_test::temp_home home;
    zov_test::write_file(home / "Song/main.zovpat", k_main);
    // twice.zovpat lies in a sub-folder, away from both main.zovpat and the launcher, so finding
    // it depends on the project's search.
    zov_test::write_file(home / "Song/patchers/twice.zovpat", k_twice);
    zov_test::write_file(home / "launch.zovpat", launcher(home / "Song/Song.zovproj"));
    // Both patchers are listed, but only main.zovpat is marked toplevel, so it is the one that
    // opens with the project.
    zov_test::write_file(home / "Song/Song.zovproj",
                         R"({"name": "Song", "version": 1, "contents": {"patchers": {
                             "main.zovpat": {"kind": "patcher", "local": 1, "toplevel": 1},
                             "twice.zovpat": {"kind": "patcher", "local": 1}}}})");
    const std::string out = home / "stdout.txt";
    // The home and the data and documents folders all point below the temporary home, which keeps
    // the run apart from the files of the user who starts the tests.
    const pid_t pid = zov_test::start_program_with_env({"--quit-after", "0", home / "launch.zovpat"},
                                                       home.path(), out,
                                                       {"HOME=" + home.path(), "XDG_DATA_HOME=" + home / ".local/share",
                                                        "XDG_DOCUMENTS_DIR=" + home / "Documents"});
    // Without a valid process id there is nothing to wait for, so the test stops here.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    // The one bang from loadbang arrives twice, hence two lines. A missing abstraction or a second
    // opening of main.zovpat would change the output, which is compared in full.
    EXPECT_EQ(zov_test::read_file(out), "main: bang\nmain: bang\n");
}

}
