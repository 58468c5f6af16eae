// The activity calendar as a user reaches it in the editing program: the
// calendar button of the patcher window's top toolbar shows the calendar
// under its header, "Grid View" drawn in the active colour; a click on
// "Stream View" switches, and the two labels change colours on screen.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

TEST(editor_calendar_program, the_view_labels_change_colour_when_the_view_switches)
{
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    const std::string patcher = home / "Documents/calendar.zovpat";
    zov_test::write_file(patcher, R"({ "patcher" : { "fileversion" : 1, "rect" : [ 100.0, 100.0, 400.0, 560.0 ], )"
                                  R"("boxes" : [ ], "lines" : [ ] } })");
    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    zov_test::x_display d;
    const Window window = zov_test::window_titled(d.get(), "calendar");
    ASSERT_NE(window, 0u);
    const editor_window w(d.get(), window);
    const window_points at;

    // Unlocked first, once the window takes clicks where they are meant: a
    // change of the lock closes the calendar.
    ASSERT_TRUE(w.click_until(at.lock_x, w.height() - at.lock_from_bottom,
                              [&] { return w.title().find("(unlocked)") != std::string::npos; }))
        << w.title();
    // The button toggles the calendar: clicked once, waited for.
    w.click(at.calendar_x, at.calendar_y);
    ASSERT_TRUE(zov_test::wait_until([&] { return shows_active(d.get(), window, at.grid_label); }, 60000, 50))
        << "the calendar shows its grid, its label in the active colour";
    ASSERT_TRUE(w.click_until(at.stream_x, at.stream_y, [&] {
        return shows_active(d.get(), window, at.stream_label) && !shows_active(d.get(), window, at.grid_label);
    })) << "the stream's label in the active colour, the grid's no longer";
    w.save("editor_calendar_stream.png");
    EXPECT_EQ(run.log().find("rror"), std::string::npos) << run.log();
    EXPECT_EQ(run.quit(), 0);
}

}
