// The browser categories as a user reaches them in the editing program:
// each category button of the patcher window's left toolbar opens its
// browser over the canvas, headed by the category's title, and closes it
// when clicked again. The open-patchers list shows the patcher itself.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/ui/editor_window.h"

namespace {

using zov_test::editor_window;

// Points of the patcher window: the lock button at the left of the bottom
// toolbar, the left toolbar's buttons one below the other from the Objects
// button on, and the title of a browser sliding out over the canvas.
struct window_points {
    long lock_x = 18, lock_from_bottom = 18;
    long buttons_x = 17, objects_y = 187, step = 37;
    juce::Rectangle<int> title{48, 98, 88, 18};
};

TEST(editor_category_buttons_program, each_category_button_opens_and_closes_its_browser)
{
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    // An empty patcher in a window tall enough for every button of the left
    // toolbar: nothing of its own lies under a browser's title.
    const std::string patcher = home / "Documents/buttons.zovpat";
    zov_test::write_file(patcher, R"({ "patcher" : { "fileversion" : 1, "rect" : [ 100.0, 100.0, 400.0, 560.0 ], )"
                                  R"("boxes" : [ ], "lines" : [ ] } })");
    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    const Window window = zov_test::window_titled(d.get(), "buttons");
    ASSERT_NE(window, 0u);
    const editor_window w(d.get(), window);
    const window_points at;
    ASSERT_TRUE(w.click_until(at.lock_x, w.height() - at.lock_from_bottom,
                              [&] { return w.title().find("(unlocked)") != std::string::npos; }))
        << w.title();

    w.save("editor_category_buttons.png");
    // Below Objects: List, Audio, Videos, Images, Snippets, Collections,
    // Modules, Plug-ins.
    for (long i = 1; i <= 8; ++i) {
        const long y = at.objects_y + i * at.step;
        ASSERT_TRUE(w.click_until(at.buttons_x, y, [&] { return w.lines_in(at.title) == 1; }))
            << "button " << i << " opens a browser headed by its title";
        w.save("editor_category_button_" + std::to_string(i) + ".png");
        ASSERT_TRUE(w.click_until(at.buttons_x, y, [&] { return w.lines_in(at.title) == 0; }))
            << "button " << i << " closes its browser";
    }
    EXPECT_EQ(run.log().find("rror"), std::string::npos) << run.log();
    EXPECT_EQ(run.quit(), 0);
}

}
