// The browsers of the editing program as a user reaches them: the patcher
// window unlocked with its lock button, the object browser opened from the
// left toolbar lists the classes built into the program and the delivered
// ones, its filter narrows the list, and a filter that matches nothing
// leaves the list empty.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/ui/editor_window.h"

namespace {

using zov_test::editor_window;

// Points of the patcher window: the lock button at the left of the bottom
// toolbar, the fourth button of the left toolbar, and in the object
// browser that slides out over the canvas its filter field and its list.
struct window_points {
    long lock_x = 18, lock_from_bottom = 18;
    long objects_x = 17, objects_y = 152;
    long filter_x = 230, filter_y = 107;
    juce::Rectangle<int> filter{140, 98, 180, 18};
    juce::Rectangle<int> list{190, 158, 125, 92};
    // The browser's window once it has slid out.
    int browser_width = 300, browser_height = 100;
};

TEST(editor_browsers_program, the_object_browser_lists_the_built_in_and_delivered_classes_and_filters_them)
{
    // A display of its own: other tests' windows neither cover its windows nor take its clicks.
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    const std::string patcher = home / "Documents/hello.zovpat";
    zov_test::write_file(patcher, zov_test::read_file(zov_test::editor_source_file("examples/hello.zovpat")));
    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    // The index holds the classes once its crawl is done.
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    const Window hello_window = zov_test::window_titled(d.get(), "hello");
    ASSERT_NE(hello_window, 0u);
    const editor_window w(d.get(), hello_window);
    const window_points at;

    // The browser opens only in an unlocked patcher.
    ASSERT_TRUE(w.click_until(at.lock_x, w.height() - at.lock_from_bottom,
                              [&] { return w.title().find("(unlocked)") != std::string::npos; }))
        << w.title();
    // The button toggles the browser: clicked once, waited for; closed,
    // its filter field goes with it; opened again, it lists the classes again.
    auto toggle_until = [&](const std::function<bool()> &done) {
        w.click(at.objects_x, at.objects_y);
        return zov_test::wait_until(done, 60000, 50);
    };
    // The browser grows out of the canvas's edge in a window of its own, and
    // once closed a picture of it shrinks away in another: its rows show
    // while it is still growing and while its picture shrinks. A click on
    // the filter before the browser is out lands on the patcher under it,
    // which closes the browser, and the keys then go to the patcher. So it
    // is out when a new window has its width, and gone with its picture.
    const std::vector<Window> before = zov_test::x_top_windows(d.get());
    auto windows_since = [&](int min_width, int min_height) {
        long n = 0;
        for (Window t : zov_test::x_top_windows(d.get(), min_width, min_height))
            n += std::find(before.begin(), before.end(), t) == before.end();
        return n;
    };
    auto browser_out = [&] {
        return windows_since(at.browser_width, at.browser_height) > 0 && w.lines_in(at.list) >= 4;
    };
    auto browser_gone = [&] { return windows_since(1, at.browser_height) == 0 && w.lines_in(at.filter) == 0; };
    ASSERT_TRUE(toggle_until(browser_out)) << "the object browser lists classes: " << w.lines_in(at.list) << " lines";
    w.save("editor_object_browser.png");
    ASSERT_TRUE(toggle_until(browser_gone)) << "closed";
    ASSERT_TRUE(toggle_until(browser_out)) << "opened again";

    // A built-in class, a delivered one and a further name a delivered
    // file provides, each found by its name alone.
    w.click(at.filter_x, at.filter_y);
    for (const char *name : {"string.tolower", "kel.device.veltra~", "vdr.geom.decimate"})
        EXPECT_TRUE(w.type_until(name, [&] { return w.lines_in(at.list) == 1; }))
            << name << ": " << w.lines_in(at.list) << " lines";
    // Nothing matches: the list is empty, and nothing is posted as wrong.
    EXPECT_TRUE(w.type_until("zzqqx", [&] { return w.lines_in(at.list) == 0; }));
    EXPECT_EQ(run.log().find("rror"), std::string::npos) << run.log();
    EXPECT_EQ(run.quit(), 0);
}

}
