// The editing program offers its start-up tour, shipped beside it, on a
// fresh HOME; once shown its preference is off and the next start shows none.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;
using zov_test::editor_home;

constexpr const char *k_title = "Welcome to Zov";

// The tour's windows of that process alone: other tests' programs on the
// shared display show their own.
std::vector<Window> tour_windows(Display *d, pid_t pid)
{
    std::vector<Window> mine;
    const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", 0);
    for (Window w : zov_test::x_windows_titled(d, k_title)) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d, w, wm_pid, 0, 1, 0, XA_CARDINAL, &type, &format, &count, &after, &data) == 0 &&
            data && count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data)) == pid)
            mine.push_back(w);
        if (data)
            XFree(data);
    }
    return mine;
}

// Starts the program and answers whether the tour's window showed before
// the index was done and the tour had its time; a picture of it for a
// folder named by ZOV_EDITOR_SHOTS.
bool tour_shown(editor_home &home)
{
    zov_test::temp_folder logs;
    zov_test::scoped_env folder("ZOV_LOG_FOLDER", (logs.path() + "/").c_str());
    const pid_t pid =
        zov_test::start_other_program_on_display(zov_test::zov_editor_program(), {}, home.path(), home / "out.txt");
    EXPECT_GT(pid, 0);
    zov_test::ignore_x_errors();
    zov_test::x_display d;
    std::vector<Window> found;
    // The tour comes on the low queue after start-up; the index's crawl
    // ends later still, so its row is the sign that no tour will come.
    zov_test::wait_until(
        [&] {
            found = tour_windows(d.get(), pid);
            return !found.empty() ||
                   zov_test::read_file(logs / "zov.log").find(editor_home::k_indexed) != std::string::npos;
        },
        120000, 20);
    if (found.empty())
        zov_test::wait_until([&] { return !(found = tour_windows(d.get(), pid)).empty(); }, 2000, 20);
    if (!found.empty())
        if (const char *shots = std::getenv("ZOV_EDITOR_SHOTS")) {
            zov_test::x_window_settled_bounds(d.get(), found.front());
            const juce::File file(std::string(shots) + "/startup_tour.png");
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(zov_test::x_window_image(d.get(), found.front()), out);
        }
    EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_editor_program()));
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, 120s), 0);
    return !found.empty();
}

TEST(editor_startup_tour, shows_on_a_fresh_home_and_not_at_the_next_start)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    editor_home home;
    EXPECT_TRUE(tour_shown(home));
    // Shown once: the preference is saved off at quit.
    EXPECT_NE(zov_test::read_file(home.preferences_file()).find("\"startuptour\" : 0"), std::string::npos);
    EXPECT_FALSE(tour_shown(home));
}

}
