// The preset box as a user meets it in the release program (patchers
// locked): a shift-click stores a slot, which then shows in the stored
// colour; a click recalls the values of two chooser boxes; the hovered
// slot shows its number and name beside it.
#include "support/log_files.h"
#include "support/net_helpers.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"
#include "support/xdotool.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zov_test::xdotool;

// The fixture's box: bubblesize 16 (a step of 20) and these colours.
constexpr int k_step = 20, k_side = 16, k_margin = 4, k_columns = 9;

bool near(const juce::Colour &c, float r, float g, float b)
{
    return std::abs(c.getFloatRed() - r) < 0.08f && std::abs(c.getFloatGreen() - g) < 0.08f &&
           std::abs(c.getFloatBlue() - b) < 0.08f;
}

bool red(const juce::Colour &c) { return near(c, 1, 0, 0); }
bool empty(const juce::Colour &c) { return near(c, 0.8f, 0.8f, 0.8f); }
bool stored(const juce::Colour &c) { return near(c, 0, 0, 1); }
bool active(const juce::Colour &c) { return near(c, 0, 1, 0); }

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class jpreset_program_test : public ::testing::Test {
protected:
    zov_test::temp_home home;
    zov_test::temp_folder files;
    zov_test::x_display display;
    pid_t pid = -1;
    Window window = 0;
    juce::Rectangle<int> box; // the preset box in the window's pixels
    std::string out;

    void SetUp() override
    {
        zov_test::ignore_x_errors();
        fs::copy_file(zov_test::source_folder("tests/fixtures/patchers/preset/presets.zovpat"),
                      fs::path(files.path()) / "presets.zovpat");
        out = home / "stdout.txt";
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            zov_test::finish_program(pid, 60s);
        }
    }
    juce::Image shot() { return zov_test::x_window_image(display.get(), window); }

    // The box is the one red area of the window.
    juce::Rectangle<int> find_box(const juce::Image &image)
    {
        int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (red(image.getPixelAt(x, y))) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return x1 < 0 ? juce::Rectangle<int>{} : juce::Rectangle<int>{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    juce::Point<int> corner(int slot) const
    {
        return {box.getX() + ((slot - 1) % k_columns) * k_step + k_margin,
                box.getY() + ((slot - 1) / k_columns) * k_step + k_margin};
    }
    juce::Point<int> centre(int slot) const { return corner(slot) + juce::Point<int>{k_side / 2, k_side / 2}; }
    juce::Colour colour_of(int slot) { return shot().getPixelAt(centre(slot).x, centre(slot).y); }

    void move_to(juce::Point<int> p)
    {
        xdotool({"mousemove", "--window", std::to_string(static_cast<long>(window)), std::to_string(p.x),
                 std::to_string(p.y)});
    }
    // Off the box, so that no hover marks the squares looked at.
    void move_away() { move_to({box.getRight() + 40, box.getBottom() + 30}); }
    // Pixels right of the slot's square that are none of the box's colours.
    int foreign_beside(const juce::Image &image, int slot)
    {
        const juce::Point<int> c = corner(slot);
        int n = 0;
        for (int y = c.y; y < c.y + k_side; ++y)
            for (int x = c.x + k_side + 1; x < std::min(box.getRight(), c.x + k_side + 60); ++x) {
                const juce::Colour p = image.getPixelAt(x, y);
                n += red(p) || empty(p) || stored(p) || active(p) ? 0 : 1;
            }
        return n;
    }
    bool printed(const std::string &what, size_t times)
    {
        return zov_test::wait_until([&] { return count_of(zov_test::read_file(out), what) >= times; }, 30000, 20);
    }
};

TEST_F(jpreset_program_test, shift_click_stores_click_recalls_and_hover_names_the_slot)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    pid = zov_test::start_other_program_on_display(zov_test::zov_program(), {"presets.zovpat"}, files.path(), out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(printed("A: 1", 1) && printed("B: 2", 1)) << zov_test::read_file(out);
    ASSERT_TRUE(zov_test::wait_until(
        [&] { return !zov_test::x_windows_titled(display.get(), "presets").empty(); }, 30000, 20));
    window = zov_test::x_windows_titled(display.get(), "presets").front();
    ASSERT_TRUE(zov_test::x_window_at_file_rect(display.get(), window, {100, 100, 420, 340}))
        << zov_test::x_window_bounds(display.get(), window).toString();
    ASSERT_TRUE(zov_test::wait_until([&] { return !(box = find_box(shot())).isEmpty(); }, 30000, 50));
    EXPECT_EQ(box.getWidth(), 200);
    EXPECT_EQ(box.getHeight(), 60);
    ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_program()));
    // Slot 2 comes stored from the file; slot 1 is empty.
    EXPECT_TRUE(stored(colour_of(2))) << colour_of(2).toDisplayString(true);
    EXPECT_TRUE(empty(colour_of(1))) << colour_of(1).toDisplayString(true);
    zov_test::write_png(shot(), zov_test::golden_output_folder() / "jpreset_program_loaded.png");

    // Shift-click slot 1: the choosers' values (1 and 2) go into it.
    move_to(centre(1));
    xdotool({"keydown", "shift", "click", "1", "keyup", "shift"});
    move_away();
    ASSERT_TRUE(zov_test::wait_until([&] { return stored(colour_of(1)); }, 30000, 50))
        << colour_of(1).toDisplayString(true);
    zov_test::write_png(shot(), zov_test::golden_output_folder() / "jpreset_program_stored.png");

    // A click on slot 2 recalls the file's values, one on slot 1 the stored ones.
    move_to(centre(2));
    xdotool({"click", "1"});
    EXPECT_TRUE(printed("A: 3", 1) && printed("B: 0", 1)) << zov_test::read_file(out);
    move_to(centre(1));
    xdotool({"click", "1"});
    EXPECT_TRUE(printed("A: 1", 2) && printed("B: 2", 2)) << zov_test::read_file(out);
    move_away();
    ASSERT_TRUE(zov_test::wait_until([&] { return active(colour_of(1)); }, 30000, 50))
        << "the recalled slot is current: " << colour_of(1).toDisplayString(true);
    EXPECT_TRUE(stored(colour_of(2)));

    // Hovering slot 2 shows "2: Soft" beside its square, where slots 3
    // and 4 were.
    const juce::Image before = shot();
    EXPECT_EQ(foreign_beside(before, 2), 0);
    move_to(centre(2));
    juce::Image hovered;
    EXPECT_TRUE(zov_test::wait_until([&] { return foreign_beside(hovered = shot(), 2) > 30; }, 30000, 50));
    zov_test::write_png(hovered, zov_test::golden_output_folder() / "jpreset_program_hover.png");
    move_away();
    EXPECT_TRUE(zov_test::wait_until([&] { return foreign_beside(shot(), 2) == 0; }, 30000, 50))
        << "the label goes with the mouse";
}

}
