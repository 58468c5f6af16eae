// The activity calendar as a user reaches it in the editing program: the
// calendar button of the patcher window's top toolbar shows the calendar
// under its header, "Grid View" drawn in the active colour; a click on
// "Stream View" switches, and the two labels change colours on screen. A
// tinted day of the grid opens its menu, drawn selected while the menu is
// open, and its event reopens the file.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/ui/editor_window.h"

namespace {

using zov_test::editor_window;

// Points of the patcher window: the lock button at the left of the bottom
// toolbar, the calendar button at the right end of the top toolbar, and in
// the calendar under it the two labels of its header.
struct window_points {
    long lock_x = 18, lock_from_bottom = 18;
    long calendar_x = 448, calendar_y = 40;
    long stream_x = 357, stream_y = 109;
    juce::Rectangle<int> grid_label{214, 102, 60, 16}, stream_label{334, 102, 70, 16};
};

// Whether the area shows the toolbar's active colour (its text).
bool shows_active(Display *d, Window w, juce::Rectangle<int> area)
{
    const juce::Image shown = zov_test::screen_image(d, w, area);
    if (!shown.isValid())
        return false;
    const juce::Colour active(211, 84, 0);
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x) {
            const juce::Colour p = shown.getPixelAt(x, y);
            if (std::abs(p.getRed() - active.getRed()) < 12 && std::abs(p.getGreen() - active.getGreen()) < 12 &&
                std::abs(p.getBlue() - active.getBlue()) < 12)
                return true;
        }
    return false;
}

// Today as the calendar file keys its days.
std::string today_key()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char key[16];
    std::strftime(key, sizeof key, "%Y-%m-%d", &local);
    return key;
}

// The grid's days in the window: the calendar's 240 by 270 popup at the
// view's right end, its grid 30 below the top and the grid's header band
// above the six rows of days.
const juce::Rectangle<int> k_days{194, 93 + 30 + 34, 240, 206};

// The first pixel of a tinted day (the grid's other colours are greys).
std::optional<juce::Point<int>> tinted_day(Display *d, Window w)
{
    const juce::Image shown = zov_test::screen_image(d, w, k_days);
    for (int y = 0; shown.isValid() && y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            if (shown.getPixelAt(x, y).getSaturation() > 0.4f)
                return k_days.getPosition() + juce::Point<int>(x, y);
    return std::nullopt;
}

juce::Colour colour_at(Display *d, Window w, juce::Point<int> p)
{
    const juce::Image shown = zov_test::screen_image(d, w, {p.x, p.y, 1, 1});
    return shown.isValid() ? shown.getPixelAt(0, 0) : juce::Colour();
}

// The program on a home of its own, showing the empty patcher "calendar".
class editor_calendar_program : public testing::Test {
protected:
    static constexpr const char *k_empty = R"({ "patcher" : { "fileversion" : 1, "rect" : [ 100.0, 100.0, )"
                                           R"(400.0, 560.0 ], "boxes" : [ ], "lines" : [ ] } })";

    void SetUp() override
    {
        ASSERT_TRUE(display.ready());
        zov_test::ignore_x_errors();
        zov_test::write_file(patcher, k_empty);
    }
    // Starts the program on the patcher and finds its window.
    void start()
    {
        run.emplace(home, std::vector<std::string>{patcher});
        ASSERT_TRUE(run->started());
        d.emplace();
        window = zov_test::window_titled(d->get(), "calendar");
        ASSERT_NE(window, 0u);
    }

    zov_test::own_display display;
    zov_test::editor_home home;
    const std::string patcher = home / "Documents/calendar.zovpat";
    std::optional<zov_test::editor_session> run;
    std::optional<zov_test::x_display> d;
    Window window = 0;
};

TEST_F(editor_calendar_program, a_tinted_day_opens_its_menu_and_its_event_reopens_the_file)
{
    const std::string earlier = home / "Documents/earlier.zovpat";
    zov_test::write_file(earlier, k_empty);
    zov_test::write_file(home.settings() + "/zovcalendar.json",
                         "{\"" + today_key() + "\": [{\"timestring\": \"0\", \"pathname\": \"" + earlier +
                             "\", \"name\": \"Earlier\", \"kind\": \"document\", \"type\": \"JSON\"}]}");
    ASSERT_NO_FATAL_FAILURE(start());
    const editor_window w(d->get(), window);
    const window_points at;

    // The button shows the grid; today's cell is tinted by its event.
    std::optional<juce::Point<int>> day;
    ASSERT_TRUE(w.click_until(at.calendar_x, at.calendar_y,
                              [&] { return (day = tinted_day(d->get(), window)).has_value(); }))
        << "a tinted day in the grid";
    // The cell's colour away from its number, once the popup stands still.
    const juce::Point<int> inside = *day + juce::Point<int>(3, 3);
    juce::Colour tint;
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            const std::optional<juce::Point<int>> now = tinted_day(d->get(), window);
            const bool still = now == day;
            day = now;
            return still && (tint = colour_at(d->get(), window, inside)).getSaturation() > 0.4f;
        },
        30000, 100));
    // Its menu: the day drawn selected while it is open, and in its own
    // colour again once the menu is dismissed.
    const auto open_menu = [&] {
        const std::vector<Window> before = zov_test::x_top_windows(d->get());
        w.click(day->x + 8, day->y + 8);
        return zov_test::x_next_window(d->get(), before, 40, 30) != 0 &&
               zov_test::wait_until([&] { return colour_at(d->get(), window, inside) != tint; }, 30000, 20);
    };
    ASSERT_TRUE(open_menu()) << "the day's menu opens, the day drawn selected";
    w.save("editor_calendar_day_menu.png");
    zov_test::xdotool({"key", "Escape"});
    EXPECT_TRUE(zov_test::wait_until([&] { return colour_at(d->get(), window, inside) == tint; }, 30000, 20))
        << "the day back in its own colour once the menu closed";
    // Its one event, under the "Documents" header, chosen with the keys.
    ASSERT_TRUE(open_menu());
    zov_test::xdotool({"key", "Down"});
    zov_test::xdotool({"key", "Return"});
    EXPECT_NE(zov_test::window_titled(d->get(), "earlier"), 0u) << "the event's file reopened";
    EXPECT_EQ(run->log().find("rror"), std::string::npos) << run->log();
    EXPECT_EQ(run->quit(), 0);
}

TEST_F(editor_calendar_program, the_view_labels_change_colour_when_the_view_switches)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const editor_window w(d->get(), window);
    const window_points at;

    // Unlocked first, once the window takes clicks where they are meant: a
    // change of the lock closes the calendar.
    ASSERT_TRUE(w.click_until(at.lock_x, w.height() - at.lock_from_bottom,
                              [&] { return w.title().find("(unlocked)") != std::string::npos; }))
        << w.title();
    // The button toggles the calendar: clicked once, waited for.
    w.click(at.calendar_x, at.calendar_y);
    ASSERT_TRUE(zov_test::wait_until([&] { return shows_active(d->get(), window, at.grid_label); }, 60000, 50))
        << "the calendar shows its grid, its label in the active colour";
    ASSERT_TRUE(w.click_until(at.stream_x, at.stream_y, [&] {
        return shows_active(d->get(), window, at.stream_label) && !shows_active(d->get(), window, at.grid_label);
    })) << "the stream's label in the active colour, the grid's no longer";
    w.save("editor_calendar_stream.png");
    EXPECT_EQ(run->log().find("rror"), std::string::npos) << run->log();
    EXPECT_EQ(run->quit(), 0);
}

}
