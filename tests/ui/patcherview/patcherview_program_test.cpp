// Both programs on a display: each patcher named on the command line opens
// in a window of its own, titled by its file and showing its boxes; `zov`
// keeps them locked, the development program opens them as their files
// say. Without a display both stay headless. SIGTERM ends either.
#include "support/x_errors.h"
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class patcherview_program_test : public ::testing::Test {
protected:
    zov_test::temp_home home;
    zov_test::temp_folder files;
    zov_test::temp_folder logs;

    void SetUp() override
    {
        // The patchers beside the test box's bundle: a patcher's own folder is searched for its classes.
        for (const auto &e : fs::directory_iterator(zov_test::source_folder("tests/fixtures/patchers/view")))
            fs::copy_file(e.path(), fs::path(files.path()) / e.path().filename());
        const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
        fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/zovtestrect.zvo",
                                     fs::path(files.path()) / "zovtestrect.zvo");
    }

    static std::string read(const std::string &file) { return zov_test::read_file(file); }
    static bool same(const juce::Image &a, const juce::Image &b)
    {
        if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }
    // The test boxes paint pure green: both of the patchers shown, whole.
    static int green_count(const juce::Image &image)
    {
        int green = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The drawing's edges may be a shade off.
                const juce::Colour c = image.getPixelAt(x, y);
                green += c.getGreen() == 255 && c.getRed() <= 4 && c.getBlue() <= 4 ? 1 : 0;
            }
        return green;
    }
    // Inside the frame's border of one pixel.
    static bool boxes_shown(const juce::Image &image) { return green_count(image) == 58 * 38 + 78 * 28; }
    static size_t count(const std::string &text, const std::string &part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // Runs the program on the display until each patcher printed, then reads
    // the windows and ends it with SIGTERM.
    struct shown {
        std::vector<std::string> titles; // of the windows found, in the order asked
        juce::Image first;               // the first window's pixels
        int status = -1;
        std::string out;
    };
    shown run_shown(const std::string &program, const std::vector<std::string> &patchers,
                    const std::vector<std::string> &titles, const std::string &printed = "view: bang",
                    bool (*ready)(const juce::Image &) = boxes_shown)
    {
        zov_test::scoped_env folder("ZOV_LOG_FOLDER", (logs.path() + "/").c_str());
        shown s;
        const std::string out = home / "stdout.txt";
        const pid_t pid = zov_test::start_other_program_on_display(program, patchers, files.path(), out);
        if (pid <= 0)
            return s;
        EXPECT_TRUE(zov_test::wait_until([&] { return count(read(out), printed) >= patchers.size(); }, 60000, 10));
        zov_test::ignore_x_errors(); // other tests' windows close on the shared display
        zov_test::x_display d;
        for (const std::string &title : titles) {
            std::vector<Window> found;
            zov_test::wait_until([&] { return !(found = zov_test::x_windows_titled(d.get(), title)).empty(); }, 20000,
                                 10);
            if (found.empty())
                continue;
            s.titles.push_back(title);
            if (s.first.isNull()) {
                // Painted and still: the boxes shown, and no animation of
                // the toolkit's running any more.
                juce::Image before;
                EXPECT_TRUE(zov_test::wait_until(
                    [&] {
                        s.first = zov_test::x_window_image(d.get(), found.front());
                        const bool settled = ready(s.first) && same(s.first, before);
                        before = s.first;
                        return settled;
                    },
                    30000, 500))
                    << title << ": " << green_count(s.first) << " green pixels";
            }
        }
        EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, program));
        kill(pid, SIGTERM);
        s.status = zov_test::finish_program(pid, 60s);
        s.out = read(out);
        return s;
    }
};

TEST_F(patcherview_program_test, zov_opens_each_patcher_locked_in_a_window_of_its_own)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    // Titled by the patchers' names, their files' names without the suffix;
    // locked, so neither title says more.
    const shown s = run_shown(zov_test::zov_program(), {"rects.zovpat", "unlocked.zovpat"}, {"rects", "unlocked"});
    EXPECT_EQ(s.titles, (std::vector<std::string>{"rects", "unlocked"}));
    ASSERT_TRUE(s.first.isValid());
    zov_test::expect_matches_golden(s.first, zov_test::source_folder("tests/ui/patcherview/golden"), "zov_window");
    EXPECT_EQ(s.status, 0);
    // Freed at quit: the loaded patchers' outputs stay.
    EXPECT_EQ(count(s.out, "view: bang"), 2u);
}

// Dark pixels: the boxes' texts and frames and the cords are drawn.
bool drawn(const juce::Image &image)
{
    int dark = 0;
    for (int y = 30; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth() - 20; ++x)
            dark += image.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
    return dark > 200;
}

TEST_F(patcherview_program_test, zov_shows_the_example_with_its_boxes_texts_and_cords)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    fs::copy_file(zov_test::source_folder("examples/hello.zovpat"), fs::path(files.path()) / "hello.zovpat");
    const shown s = run_shown(zov_test::zov_program(), {"hello.zovpat"}, {"hello"}, "world", drawn);
    ASSERT_TRUE(s.first.isValid());
    zov_test::expect_matches_golden(s.first, zov_test::source_folder("tests/ui/patcherview/golden"), "hello_window");
    EXPECT_EQ(s.status, 0);
}

// The editor's window: its four toolbars draw the shipped icons, which the
// program finds beside it although its own folder is not searched (no
// runtime flag), and the toolbar items' own patchers make no faulty cord.
TEST_F(patcherview_program_test, the_development_program_shows_its_toolbars_with_their_icons)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    fs::copy_file(zov_test::source_folder("examples/hello.zovpat"), fs::path(files.path()) / "hello.zovpat");
    const shown s = run_shown(zov_test::zov_development_program(), {"hello.zovpat"}, {"hello"}, "world", drawn);
    ASSERT_TRUE(s.first.isValid());
    zov_test::expect_matches_golden(s.first, zov_test::source_folder("tests/ui/patcherview/golden"),
                                    "development_hello_window");
    EXPECT_EQ(s.out.find("out of range"), std::string::npos) << s.out;
    EXPECT_EQ(s.status, 0);
}

TEST_F(patcherview_program_test, the_development_program_opens_patchers_as_their_files_say)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    const shown s =
        run_shown(zov_test::zov_development_program(), {"unlocked.zovpat", "rects.zovpat"}, {"unlocked (unlocked)", "rects"});
    EXPECT_EQ(s.titles, (std::vector<std::string>{"unlocked (unlocked)", "rects"}));
    EXPECT_EQ(s.status, 0);
}

TEST_F(patcherview_program_test, without_a_display_both_stay_headless)
{
    for (const std::string &program : {zov_test::zov_program(), zov_test::zov_development_program()}) {
        SCOPED_TRACE(program);
        zov_test::scoped_env display("DISPLAY", nullptr);
        const std::string out = home / "headless.txt";
        const pid_t pid = zov_test::start_other_program_on_display(program, {"--quit-after", "200", "rects.zovpat"},
                                                                   files.path(), out);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
        EXPECT_EQ(count(read(out), "view: bang"), 1u);
    }
}

// A start that loads sound patchers and opens the preferences window posts
// no error row (neither the toolbar's hidden quick-record patcher nor the
// preferences' rows), and the console window opens inside the display,
// which is narrower here than the console's default place and width.
TEST_F(patcherview_program_test, the_development_program_starts_quietly_with_its_windows_on_the_display)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    fs::copy_file(zov_test::source_folder("examples/hello.zovpat"), fs::path(files.path()) / "hello.zovpat");
    zov_test::write_file(files / "prefs.zovpat",
                         R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)"
                         R"({"box": {"id": "obj-1", "zovclass": "newobj", "text": "loadbang", "patching_rect": [20.0, 20.0, 80.0, 22.0]}},)"
                         R"({"box": {"id": "obj-2", "zovclass": "message", "text": ";zov preferences", "patching_rect": [20.0, 60.0, 120.0, 22.0]}},)"
                         R"({"box": {"id": "obj-3", "zovclass": "newobj", "text": "print shown", "patching_rect": [20.0, 100.0, 80.0, 22.0]}}],)"
                         R"("lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},)"
                         R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}}]}})");
    zov_test::scoped_env folder("ZOV_LOG_FOLDER", (logs.path() + "/").c_str());
    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_other_program_on_display(zov_test::zov_development_program(),
                                                               {"hello.zovpat", "prefs.zovpat"}, files.path(), out);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(zov_test::wait_until(
        [&] { return count(read(out), "world: bang") == 1 && count(read(out), "shown: bang") == 1; }, 60000, 10));
    zov_test::ignore_x_errors();
    zov_test::x_display d;
    const juce::Rectangle<int> screen(0, 0, DisplayWidth(d.get(), DefaultScreen(d.get())),
                                      DisplayHeight(d.get(), DefaultScreen(d.get())));
    for (const char *title : {"Preferences", "Zov Console"}) {
        std::vector<Window> found;
        EXPECT_TRUE(zov_test::wait_until(
            [&] { return !(found = zov_test::x_windows_titled(d.get(), title)).empty(); }, 20000, 10))
            << title;
        if (!found.empty()) {
            EXPECT_TRUE(screen.contains(zov_test::x_window_bounds(d.get(), found.front())))
                << title << " at " << zov_test::x_window_bounds(d.get(), found.front()).toString();
        }
    }
    EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_development_program()));
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    const std::string printed = read(out);
    for (const char *error : {"No such object", "no such object", "is not registered"})
        EXPECT_EQ(count(printed, error), 0u) << error << " in:\n" << printed;
}

// The view class comes with the toolkit, before the window class.
TEST_F(patcherview_program_test, the_view_class_starts_after_the_toolkit_and_before_the_window)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::scoped_env folder("ZOV_LOG_FOLDER", (logs.path() + "/").c_str());
    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_program_on_display({"--log", "trace", "rects.zovpat"}, files.path(), out);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(zov_test::wait_until([&] { return count(read(out), "view: bang") == 1; }, 60000, 10));
    EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s));
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    std::vector<std::string> steps;
    for (const std::string &name : zov_test::folder_entries(logs.path()))
        for (const zov_test::log_line &line : zov_test::read_log(logs / name))
            if (line.text.rfind("-> ", 0) == 0)
                steps.push_back(line.text.substr(3));
    const auto at = [&](const std::string &step) { return std::find(steps.begin(), steps.end(), step) - steps.begin(); };
    const auto initjuce = at("patcherview_initjuce()"), initclass = at("patcherview_initclass()"),
               wind = at("jwind_initclass()");
    ASSERT_LT(initclass, static_cast<long>(steps.size()));
    EXPECT_EQ(initclass, initjuce + 1);
    EXPECT_EQ(wind, initclass + 1);
}

}
