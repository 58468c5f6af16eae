// The List category of a patcher window's left toolbar as a user reads it:
// one row per box of the patcher, the rows striped, and every row's text
// standing out from its row's background, the selected row's too.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "tests/app/ui/editor_window.h"

namespace {

using zov_test::editor_window;

// The List button of the left toolbar; the list's rows below the browser's
// menus, each as tall as the chooser makes it at the browser's font size.
constexpr long k_list_x = 17, k_list_y = 224;
constexpr int k_rows_left = 40, k_rows_top = 154, k_row_height = 17;
constexpr int k_rows_width = 220;

// A row's background: its most frequent colour.
juce::Colour background_of(const juce::Image &row)
{
    std::map<juce::uint32, int> count;
    for (int y = 0; y < row.getHeight(); ++y)
        for (int x = 0; x < row.getWidth(); ++x)
            ++count[row.getPixelAt(x, y).getARGB()];
    juce::uint32 most = 0;
    int n = 0;
    for (const auto &[argb, c] : count)
        if (c > n)
            most = argb, n = c;
    return juce::Colour(most);
}

// The text's pixels: those far in brightness from the row's background.
int text_pixels(const juce::Image &row)
{
    const float back = background_of(row).getPerceivedBrightness();
    int n = 0;
    for (int y = 0; y < row.getHeight(); ++y)
        for (int x = 0; x < row.getWidth(); ++x)
            n += std::abs(row.getPixelAt(x, y).getPerceivedBrightness() - back) > 0.25f;
    return n;
}

TEST(editor_patcher_list_program, every_rows_text_stands_out_from_its_background)
{
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    std::string boxes;
    for (int i = 0; i < 4; ++i)
        boxes += std::string(i ? ", " : "") + R"({ "box" : { "zovclass" : "newobj", "text" : "print row)" +
                 std::to_string(i) + R"(", "id" : "obj-)" + std::to_string(i) +
                 R"(", "patching_rect" : [ 300.0, )" + std::to_string(40 + 40 * i) + R"(, 80.0, 22.0 ] } })";
    const std::string patcher = home / "Documents/rows.zovpat";
    zov_test::write_file(patcher, R"({ "patcher" : { "fileversion" : 1, "rect" : [ 100.0, 100.0, 500.0, 560.0 ], )"
                                  R"("boxes" : [ )" + boxes + R"( ], "lines" : [ ] } })");
    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    const Window window = zov_test::window_titled(d.get(), "rows");
    ASSERT_NE(window, 0u);
    const editor_window w(d.get(), window);
    ASSERT_TRUE(w.unlock()) << w.title();
    const auto row = [&](int i) {
        return zov_test::screen_image(d.get(), window,
                                      {k_rows_left, k_rows_top + k_row_height * i, k_rows_width, k_row_height});
    };
    // Light and dark rows alike, the text of each box's row shows.
    const auto every_row_reads = [&] {
        for (int i = 0; i < 4; ++i)
            if (text_pixels(row(i)) < 20)
                return false;
        return true;
    };
    ASSERT_TRUE(w.click_until(k_list_x, k_list_y, [&] { return text_pixels(row(0)) >= 20; }));
    EXPECT_TRUE(zov_test::wait_until(every_row_reads, 20000, 50))
        << "text pixels of the rows: " << text_pixels(row(0)) << " " << text_pixels(row(1)) << " "
        << text_pixels(row(2)) << " " << text_pixels(row(3));
    w.save("editor_patcher_list.png");
    // A click selects the second row: its background changes and its text still shows.
    const juce::Colour unselected = background_of(row(1));
    ASSERT_TRUE(w.click_until(k_rows_left + 60, k_rows_top + k_row_height + k_row_height / 2,
                              [&] { return background_of(row(1)) != unselected; }));
    EXPECT_TRUE(zov_test::wait_until([&] { return text_pixels(row(1)) >= 20; }, 20000, 50))
        << "the selected row's text pixels: " << text_pixels(row(1));
    w.save("editor_patcher_list_selected.png");
    EXPECT_EQ(run.quit(), 0);
}

}
