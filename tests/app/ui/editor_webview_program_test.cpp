// The web-view boxes of the editing program with their pages: the engine
// starts in the program, [veza] and [veza~] each show their own page in the
// patcher window, and a user's quit ends the program cleanly while the
// engine's processes run.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/ui/editor_window.h"

namespace {

// A page filled with one colour.
std::string page(const char *colour)
{
    return std::string("<html><body style=\"margin:0;background:") + colour + "\"></body></html>";
}

std::string web_box(const char *id, const char *zovclass, const std::string &url, int x)
{
    return std::string(R"({"box": {"id": ")") + id + R"(", "zovclass": ")" + zovclass + R"(", "url": ")" + url +
           R"(", "patching_rect": [)" + std::to_string(x) + R"(.0, 20.0, 200.0, 150.0]}})";
}

// A canvas point of the window: below the menu bar and the top toolbar,
// right of the left toolbar.
juce::Colour canvas_colour(Display *d, Window w, int x, int y)
{
    const juce::Image shown = zov_test::screen_image(d, w, {34 + x, 58 + y, 1, 1});
    return shown.isValid() ? shown.getPixelAt(0, 0) : juce::Colour();
}

bool near(juce::Colour c, juce::Colour want)
{
    return std::abs(c.getRed() - want.getRed()) < 24 && std::abs(c.getGreen() - want.getGreen()) < 24 &&
           std::abs(c.getBlue() - want.getBlue()) < 24;
}

TEST(editor_webview_program, both_web_view_boxes_show_their_pages_and_the_program_quits_cleanly)
{
    // A display of its own: other tests' windows cover none of its boxes.
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    zov_test::scoped_env schemas("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas");
    // The engine finds a file's type in the system's MIME database, which a
    // user's data folders include: without it a page shows as its text.
    zov_test::scoped_env data("XDG_DATA_DIRS", (home / "missing:" + home / "shared:/usr/share").c_str());
    zov_test::write_file(home / "Documents/red.html", page("#d02020"));
    zov_test::write_file(home / "Documents/blue.html", page("#2040d0"));
    const std::string patcher = home / "Documents/pages.zovpat";
    zov_test::write_file(patcher,
                         R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 600.0, 400.0], "boxes": [)" +
                             web_box("obj-1", "veza", "file://" + home / "Documents/red.html", 20) + ", " +
                             web_box("obj-2", "veza~", "file://" + home / "Documents/blue.html", 240) +
                             R"(], "lines": []}})");

    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    zov_test::x_display d;
    const Window pages_window = zov_test::window_titled(d.get(), "pages");
    ASSERT_NE(pages_window, 0u);
    const juce::Colour red(0xffd02020), blue(0xff2040d0);
    juce::Colour left, right;
    EXPECT_TRUE(zov_test::wait_until(
        [&] {
            left = canvas_colour(d.get(), pages_window, 120, 95);
            right = canvas_colour(d.get(), pages_window, 340, 95);
            return near(left, red) && near(right, blue);
        },
        60000, 50))
        << "[veza] shows " << left.toDisplayString(false) << ", [veza~] " << right.toDisplayString(false);
    zov_test::editor_window(d.get(), pages_window).save("editor_web_views.png");
    EXPECT_EQ(run.quit(), 0) << run.log();
}

}
