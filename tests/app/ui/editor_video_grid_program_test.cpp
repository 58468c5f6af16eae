// The video browser's thumbnail grid as a user reaches it in the editing
// program: with the grid chosen as the videos' view, the Videos button opens
// the browser with a tile for the movie of the user's library, showing the
// thumbnail the file cache holds for it.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/ui/editor_window.h"

namespace {

using zov_test::editor_window;

// Pixels of the picture's red in the area.
long red_pixels(const juce::Image &shown)
{
    long n = 0;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x) {
            const juce::Colour c = shown.getPixelAt(x, y);
            n += c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60;
        }
    return n;
}

TEST(editor_video_grid_program, a_movie_shows_as_a_tile_with_its_cached_thumbnail)
{
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    const std::string patcher = home / "Documents/videos.zovpat";
    zov_test::write_file(patcher, R"({ "patcher" : { "fileversion" : 1, "rect" : [ 100.0, 100.0, 400.0, 560.0 ], )"
                                  R"("boxes" : [ ], "lines" : [ ] } })");
    zov_test::write_file(home / "Documents/Zov 9/Library/clip.mov", "not played here");
    zov_test::write_file(home.settings() + "/zovsimplepreferences.json",
                         R"({ "video_categoryowner_resultsclass" : "photogrid" })");
    // The thumbnail an earlier run left in the file cache: plain red.
    std::filesystem::create_directories(home.settings() + "/Cache");
    {
        juce::Image thumbnail(juce::Image::RGB, 160, 120, false);
        thumbnail.clear(thumbnail.getBounds(), juce::Colour(255, 0, 0));
        juce::FileOutputStream out(juce::File(home.settings() + "/Cache/clip.mov.jpg"));
        ASSERT_TRUE(out.openedOk());
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(1.0f);
        ASSERT_TRUE(jpeg.writeImageToStream(thumbnail, out));
    }
    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    const Window window = zov_test::window_titled(d.get(), "videos");
    ASSERT_NE(window, 0u);
    const editor_window w(d.get(), window);
    ASSERT_TRUE(w.unlock()) << w.title();
    // The Videos button: the third below Objects in the left toolbar.
    const long videos_x = 17, videos_y = 187 + 3 * 37;
    const juce::Rectangle<int> title{48, 98, 88, 18}, browser{40, 90, 340, 400};
    ASSERT_TRUE(w.click_until(videos_x, videos_y, [&] { return w.lines_in(title) == 1; }))
        << "the Videos button opens its browser";
    EXPECT_TRUE(zov_test::wait_until([&] { return red_pixels(w.image(browser)) > 2000; }, 60000, 50))
        << "the grid shows the movie's thumbnail";
    w.save("editor_video_grid.png");
    EXPECT_EQ(run.log().find("rror"), std::string::npos) << run.log();
    EXPECT_EQ(run.quit(), 0);
}

}
