// The reference side bar as a user of the editing program opens it: a box
// selected in an unlocked patcher, the reference button of the right toolbar
// clicked, and the side bar shows right of the canvas.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/ui/editor_window.h"

namespace {

using zov_test::editor_window;

// The reference button of the right toolbar (the second); the box of the
// patcher below.
constexpr long k_reference_from_right = 18, k_reference_y = 110;
constexpr long k_box_x = 100, k_box_y = 109;

TEST(editor_reference_sidebar_program, the_reference_button_shows_the_side_bar_for_the_selected_box)
{
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    const std::string patcher = home / "Documents/refbar.zovpat";
    zov_test::write_file(patcher,
                         R"({ "patcher" : { "fileversion" : 1, "rect" : [ 100.0, 100.0, 600.0, 500.0 ], )"
                         R"("boxes" : [ { "box" : { "zovclass" : "newobj", "text" : "print refbar", )"
                         R"("id" : "obj-1", "patching_rect" : [ 40.0, 40.0, 80.0, 22.0 ] } } ], )"
                         R"("lines" : [ ] } })");
    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    const Window window = zov_test::window_titled(d.get(), "refbar");
    ASSERT_NE(window, 0u);
    const editor_window w(d.get(), window);
    const long width = zov_test::x_window_bounds(d.get(), window).getWidth();
    ASSERT_TRUE(w.unlock()) << w.title();
    // The click selects the box: its handles are drawn round it.
    const juce::Rectangle<int> box_area{68, 92, 94, 34};
    const juce::Image unselected = zov_test::screen_image(d.get(), window, box_area);
    ASSERT_TRUE(w.click_until(k_box_x, k_box_y, [&] {
        const juce::Image now = zov_test::screen_image(d.get(), window, box_area);
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                if (now.getPixelAt(x, y) != unselected.getPixelAt(x, y))
                    return true;
        return false;
    }));
    // The side bar opens right of the canvas (the window grows), headed by
    // the object's class.
    const juce::Rectangle<int> heading{static_cast<int>(width) + 4, 26, 200, 28};
    ASSERT_TRUE(w.click_until(width - k_reference_from_right, k_reference_y, [&] {
        const bool open = zov_test::x_window_bounds(d.get(), window).getWidth() > heading.getRight();
        return open && w.lines_in(heading) == 1;
    }))
        << "the side bar's heading shows " << w.lines_in(heading) << " lines";
    // The picture once the window has grown by the side bar's width.
    zov_test::wait_until([&] { return zov_test::x_window_bounds(d.get(), window).getWidth() >= width + 400; }, 20000,
                         50);
    w.save("editor_reference_sidebar.png");
    EXPECT_EQ(run.log().find("rror"), std::string::npos) << run.log();
    EXPECT_EQ(run.quit(), 0);
}

}
