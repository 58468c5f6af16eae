// A patcher window the programs open from the command line shows in its
// final place and size, its menu bar already in it: from the moment it is
// mapped it never moves or grows, so a click aimed at it as soon as it shows
// lands where the user sees it.
#include "support/file_tree.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;

// An empty unlocked patcher whose canvas the file puts at (100, 100), 400 by 300.
const char *const k_patcher =
    R"({"patcher": {"fileversion": 1, "locked": 0, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [], "lines": []}})";

// The window around that canvas, the menu bar 24 high at its top: in the
// editing programs the toolbars add 34 on each side of the canvas.
const juce::Rectangle<int> k_editing_window{100 - 34, 100 - 34 - 24, 34 + 400 + 34, 24 + 34 + 300 + 34};
const juce::Rectangle<int> k_runtime_window{100, 100 - 24, 400, 24 + 300};

// Every place and size each top window of the display took from the moment
// it was mapped, read from the root window's structure events: no change is
// missed, however soon after the mapping it comes.
class shown_places {
public:
    explicit shown_places(Display *d) : d(d)
    {
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
        XSync(d, 0);
    }
    std::vector<juce::Rectangle<int>> of(Window w)
    {
        take();
        return shown[w];
    }

private:
    void take()
    {
        XSync(d, 0);
        while (XPending(d)) {
            XEvent e{};
            XNextEvent(d, &e);
            if (e.type == CreateNotify) {
                const XCreateWindowEvent &c = e.xcreatewindow;
                now[c.window] = {c.x, c.y, c.width, c.height};
            } else if (e.type == ConfigureNotify) {
                const XConfigureEvent &c = e.xconfigure;
                now[c.window] = {c.x, c.y, c.width, c.height};
                if (shown.count(c.window))
                    shown[c.window].push_back(now[c.window]);
            } else if (e.type == MapNotify && !shown.count(e.xmap.window)) {
                shown[e.xmap.window] = {now[e.xmap.window]};
            }
        }
    }

    Display *d;
    std::map<Window, juce::Rectangle<int>> now;
    std::map<Window, std::vector<juce::Rectangle<int>>> shown;
};

// The menu bar is drawn: the window's top rows are of one colour for the
// bar's height, and the frame's edge starts below them.
bool menu_bar_drawn(Display *d, Window w)
{
    const juce::Image shown = zov_test::x_window_image(d, w);
    if (!shown.isValid() || shown.getHeight() <= 24)
        return false;
    const int x = shown.getWidth() - 20;
    const juce::Colour bar = shown.getPixelAt(x, 0);
    for (int y = 1; y < 24; ++y)
        if (shown.getPixelAt(x, y) != bar)
            return false;
    return shown.getPixelAt(x, 24) != bar;
}

std::string described(const std::vector<juce::Rectangle<int>> &places)
{
    std::string out;
    for (const juce::Rectangle<int> &r : places)
        out += "[" + r.toString().toStdString() + "] ";
    return out;
}

TEST(patcher_window_place_program_test, a_window_shows_where_it_stays_with_its_menu_bar)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    const struct {
        const char *name;
        std::string program;
        const char *title;
        juce::Rectangle<int> window;
    } cases[] = {
        {"the development program", zov_test::zov_development_program(), "place (unlocked)", k_editing_window},
        {"the editing program", zov_test::zov_editor_program(), "place (unlocked)", k_editing_window},
        {"the runtime", zov_test::zov_program(), "place", k_runtime_window},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zov_test::temp_home home;
        zov_test::temp_folder files;
        zov_test::write_file(files / "place.zovpat", k_patcher);
        zov_test::x_display display;
        ASSERT_NE(display.get(), nullptr);
        shown_places places(display.get());
        const pid_t pid =
            zov_test::start_other_program_on_display(c.program, {"place.zovpat"}, files.path(), home / "stdout.txt");
        ASSERT_GT(pid, 0);
        std::vector<Window> found;
        EXPECT_TRUE(zov_test::wait_until(
            [&] { return !(found = zov_test::x_windows_titled(display.get(), c.title)).empty(); }, 60000,
            1))
            << "the window is listed";
        if (!found.empty()) {
            const Window w = found.front();
            EXPECT_EQ(zov_test::x_window_bounds(display.get(), w).toString(), c.window.toString())
                << "as it is listed";
            EXPECT_TRUE(zov_test::wait_until([&] { return menu_bar_drawn(display.get(), w); }, 60000, 20))
                << "the menu bar is drawn";
            const std::vector<juce::Rectangle<int>> taken = places.of(w);
            EXPECT_EQ(described(taken), described(std::vector<juce::Rectangle<int>>(taken.size(), c.window)))
                << "every place and size since it was mapped";
            EXPECT_FALSE(taken.empty()) << "its mapping was seen";
        }
        EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, c.program));
        kill(pid, SIGTERM);
        EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    }
}

}
