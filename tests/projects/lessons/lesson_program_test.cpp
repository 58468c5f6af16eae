// The program opens a lesson file as a drop does: the opening is recorded
// by day in the calendar file of the preferences folder, though no recent
// menu was ever built.
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/python_json.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;

// The lesson file names this patcher without a folder, and the test writes it beside that file,
// under Lessons.
const char *const k_start = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [
    {"box": {"id": "obj-1", "zovclass": "newobj", "patching_rect": [20.0, 20.0, 80.0, 22.0], "text": "loadbang"}},
    {"box": {"id": "obj-2", "zovclass": "newobj", "patching_rect": [20.0, 60.0, 80.0, 22.0], "text": "print work"}}],
    "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";

// The program is started with this patcher. Its loadbang fires once the patcher is loaded and sets
// off the message box, whose text after the semicolon goes to zov as an openfile message with the
// path. The path is pasted into the JSON as it stands, so it must hold no quote or backslash.
std::string launcher(const std::string &file)
{
    return R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [
    {"box": {"id": "obj-1", "zovclass": "newobj", "patching_rect": [20.0, 20.0, 80.0, 22.0], "text": "loadbang"}},
    {"box": {"id": "obj-2", "zovclass": "message", "patching_rect": [20.0, 60.0, 300.0, 22.0],
             "text": "; zov openfile lesson )" + file + R"("}}],
    "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
}

TEST(LessonProgram, an_opened_lesson_file_is_recorded_in_the_calendar)
{
    // Every path the program is given below lies in this temporary home, so the run reads and
    // writes no real preferences.
    zov_test::temp_home home;
    zov_test::write_file(home / "Lessons/start.zovpat", k_start);
    zov_test::write_file(home / "Lessons/intro.zovlesson",
                         R"({"metadata": {"title": "Intro"}, "files": {"start_patcher": "start.zovpat"},
                             "steps": [{"start": 0}, {"start": 1000}]})");
    zov_test::write_file(home / "launch.zovpat", launcher(home / "Lessons/intro.zovlesson"));
    const std::string out = home / "stdout.txt";
    // The program ends by itself after the time given to --quit-after; the 60 seconds below only
    // bound a run that hangs.
    const pid_t pid = zov_test::start_program_with_env(
        {"--quit-after", "3", home / "launch.zovpat"}, home.path(), out,
        {"HOME=" + home.path(), "XDG_DATA_HOME=" + home / ".local/share", "XDG_DOCUMENTS_DIR=" + home / "Documents"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    // The program's own folder name.
    const std::string calendar = home / ".local/share/Orvane/zov/Settings/zovcalendar.json";
    // Checked after the program has exited, when it can no longer be writing the file, and as an
    // ASSERT because the script below needs the file.
    ASSERT_TRUE(std::filesystem::exists(calendar));
    // Each event prints one line, so the single expected line also proves that the opening was
    // recorded once.
    EXPECT_EQ(zov_test::python("for k, v in d.items():\n"
                               "    for e in v: print(e['name'], e['kind'], e['type'], e['pathname'].endswith('intro.zovlesson'))",
                               calendar),
              "Intro lesson lesson True");
}

}
