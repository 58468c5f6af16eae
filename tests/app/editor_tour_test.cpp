// The start-up tour as a user meets it: the editing program's first start
// on a fresh HOME opens the tour found in the user's library; a click on a
// stop's "next" button moves the tour window to the next stop, from a
// transparent stop and from an opaque one.
#include "tests/app/editor_program_run.h"
#include "tests/graphics/draw/golden_compare.h"

#include "support/x_errors.h"
#include "support/x_window_image.h"
#include "support/xdotool.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool near(juce::Colour c, int r, int g, int b)
{
    return std::abs(c.getRed() - r) <= 8 && std::abs(c.getGreen() - g) <= 8 && std::abs(c.getBlue() - b) <= 8;
}

// The area of the window in the colour: the stop's own background.
juce::Rectangle<int> area_of(const juce::Image &image, int r, int g, int b)
{
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (near(image.getPixelAt(x, y), r, g, b)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? juce::Rectangle<int>{} : juce::Rectangle<int>{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

class editor_tour_test : public ::testing::Test {
protected:
    zov_test::editor_home home;
    zov_test::x_display display;
    pid_t pid = -1;
    std::string out;

    void SetUp() override
    {
        zov_test::ignore_x_errors();
        const fs::path library = fs::path(home.path()) / "Documents/Zov 9/Library";
        fs::create_directories(library);
        for (const char *name : {"zov_startuptour.zovtour", "tourstop_first.zovpat", "tourstop_second_of_three.zovpat",
                                 "tourstop_third_of_three.zovpat"})
            fs::copy_file(zov_test::source_folder("tests/fixtures/tours/startup") / name, library / name);
        out = home / "stdout.txt";
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            zov_test::finish_program(pid, 60s);
        }
    }
    Window window = 0;

    // A click sent to the tour window at a point of it.
    void click(juce::Point<int> at)
    {
        zov_test::xdotool({"mousemove", "--window", std::to_string(static_cast<long>(window)), std::to_string(at.x),
                           std::to_string(at.y), "click", "1"});
    }
    bool printed(const std::string &what)
    {
        return zov_test::wait_until([&] { return zov_test::read_file(out).find(what) != std::string::npos; }, 60000,
                                    20);
    }
};

TEST_F(editor_tour_test, the_first_start_offers_the_tour_and_its_next_button_moves_on)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    pid = zov_test::start_other_program_on_display(zov_test::zov_editor_program(), {}, home.path(), out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(printed("first: bang")) << zov_test::read_file(out);
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            const auto found = zov_test::x_windows_titled(display.get(), "First steps");
            window = found.empty() ? 0 : found.front();
            return window != 0;
        },
        60000, 20));
    ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_editor_program()));

    // The first stop is transparent: the window takes its blue, dimmed by
    // the overlay all over; the stop lies in the middle, its button over its
    // lower right corner. The click needs the stop where it stays: centred
    // in an overlay of the tour's whole size (640 by 480), not in a picture
    // taken while the window is still being drawn.
    juce::Image shot;
    juce::Rectangle<int> area;
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            shot = zov_test::x_window_image(display.get(), window);
            area = area_of(shot, 0, 0, 153);
            return area.getWidth() == 640 && area.getHeight() == 480;
        },
        30000, 50))
        << area.toString();
    zov_test::write_png(shot, zov_test::golden_output_folder() / "editor_tour_first_stop.png");
    EXPECT_EQ(zov_test::read_file(out).find("second: bang"), std::string::npos);

    click(area.getCentre() + juce::Point<int>{80, 55});
    ASSERT_TRUE(printed("second: bang")) << area.toString() << "\n" << zov_test::read_file(out);
    // The second stop, opaque and green, slides in to where the first was.
    juce::Rectangle<int> stop;
    EXPECT_TRUE(zov_test::wait_until(
        [&] {
            shot = zov_test::x_window_image(display.get(), window);
            stop = area_of(shot, 0, 255, 0);
            return stop.getWidth() == 300 && stop.getCentre() == area.getCentre();
        },
        30000, 50))
        << stop.toString();
    zov_test::write_png(shot, zov_test::golden_output_folder() / "editor_tour_second_stop.png");

    // Its own button moves on again, to the red third stop.
    click(stop.getTopLeft() + juce::Point<int>{230, 155});
    ASSERT_TRUE(printed("third: bang")) << stop.toString() << "\n" << zov_test::read_file(out);
    EXPECT_TRUE(zov_test::wait_until(
        [&] {
            shot = zov_test::x_window_image(display.get(), window);
            const auto third = area_of(shot, 255, 0, 0);
            return third.getWidth() == 300 && third.getCentre() == area.getCentre();
        },
        30000, 50));
    zov_test::write_png(shot, zov_test::golden_output_folder() / "editor_tour_third_stop.png");
}

}
