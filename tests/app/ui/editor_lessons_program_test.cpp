// A lesson as a user of the editing program opens it: a package in the
// user's packages folder brings a lesson, the lessons side bar of a patcher
// window lists it, and a click on its row opens the lesson's window with
// its start patcher.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/ui/editor_window.h"

namespace {

using zov_test::editor_window;

// The lessons button of the right toolbar (the fourth), and in the side bar
// it opens right of the canvas the lesson list's first row.
constexpr long k_lessons_from_right = 18, k_lessons_y = 152;
const juce::Rectangle<int> k_first_row{455, 100, 200, 90};
constexpr long k_row_x = 519, k_row_y = 146;

// The square in front of the first row's title where a new lesson's badge goes.
const juce::Rectangle<int> k_badge_area{471, 95, 50, 50};

// The width of the red pixels in the area; 0 when there are none.
int red_width(const editor_window &w, juce::Rectangle<int> area)
{
    const juce::Image shown = w.image(area);
    int left = shown.getWidth(), right = -1;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x) {
            const juce::Colour c = shown.getPixelAt(x, y);
            if (c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right < left ? 0 : right - left + 1;
}

// The viewable window whose title begins with the text, or 0.
Window window_titled_from(Display *d, const std::string &begin)
{
    for (Window w : zov_test::x_top_windows(d, 100, 100))
        if (zov_test::x_window_title(d, w).rfind(begin, 0) == 0)
            return w;
    return 0;
}

TEST(editor_lessons_program, a_packages_lesson_is_listed_in_the_side_bar_and_opens_from_its_row)
{
    // A display of its own: other tests' windows neither cover its windows nor take its clicks.
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    const std::string hello = zov_test::read_file(zov_test::editor_source_file("examples/hello.zovpat"));
    const std::string pack = home / "Documents/Zov 9/packages/Pack/";
    zov_test::write_file(pack + "package-info.json", R"({"name": "Pack", "version": "1.0.0"})");
    zov_test::write_file(pack + "lessons/start.zovpat", hello);
    zov_test::write_file(pack + "lessons/intro.zovlesson",
                         R"({"metadata": {"title": "First Steps", "id": "first-steps", "level": "intro", "sequence": 1,
                              "description": "Make a sound"},
                             "files": {"start_patcher": "start.zovpat"}, "steps": [{"start": 0}, {"start": 1000}]})");
    const std::string patcher = home / "Documents/hello.zovpat";
    zov_test::write_file(patcher, hello);
    const auto before = zov_test::file_tree(pack);

    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    const Window hello_window = zov_test::window_titled(d.get(), "hello");
    ASSERT_NE(hello_window, 0u);
    const editor_window w(d.get(), hello_window);
    const long width = zov_test::x_window_bounds(d.get(), hello_window).getWidth();

    // The button toggles the side bar: clicked once, waited for. The row
    // shows the title, the description and the status.
    w.click(width - k_lessons_from_right, k_lessons_y);
    ASSERT_TRUE(zov_test::wait_until([&] { return w.lines_in(k_first_row) >= 3; }, 60000, 50))
        << "the lesson's row: " << w.lines_in(k_first_row) << " lines";
    // The lesson is new: its row shows the shipped badge in red, a diamond
    // 25 pixels wide in front of the title.
    EXPECT_TRUE(zov_test::wait_until([&] { return red_width(w, k_badge_area) >= 22; }, 60000, 50))
        << "the red badge is " << red_width(w, k_badge_area) << " pixels wide";
    w.save("editor_lessons_side_bar.png");

    Window lesson = 0;
    ASSERT_TRUE(w.click_until(k_row_x, k_row_y,
                              [&] { return (lesson = window_titled_from(d.get(), "lesson First Steps")) != 0; }))
        << "the lesson's window opens";
    // Its start patcher is drawn in it: the boxes' dark fill.
    const editor_window shown(d.get(), lesson);
    EXPECT_TRUE(zov_test::wait_until([&] { return shown.lines_in({40, 70, 100, 200}) >= 2; }, 60000, 50));
    shown.save("editor_lesson_window.png");
    EXPECT_EQ(zov_test::file_tree(pack), before) << "the package is left as it was";
}

}
