// The browsers of the editing program as a user reaches them: the patcher
// window unlocked with its lock button, the object browser opened from the
// left toolbar lists the classes built into the program and the delivered
// ones, its filter narrows the list, and a filter that matches nothing
// leaves the list empty.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/wait_until.h"
#include "support/xdotool.h"
#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using zov_test::xdotool;

std::string str(long v)
{
    return std::to_string(v);
}

// Points of the patcher window: the lock button at the left of the bottom
// toolbar, the fourth button of the left toolbar, and in the object
// browser that slides out over the canvas its filter field and its list.
struct window_points {
    long lock_x = 18, lock_from_bottom = 18;
    long objects_x = 17, objects_y = 187;
    long filter_x = 230, filter_y = 107;
    juce::Rectangle<int> filter{140, 98, 180, 18};
    juce::Rectangle<int> list{190, 158, 125, 92};
};

// The area of the window as the screen shows it (the whole window without
// an area): the browser slides out in a window of its own over it.
juce::Image screen_image(Display *d, Window w, juce::Rectangle<int> area = {})
{
    const juce::Rectangle<int> bounds = zov_test::x_window_bounds(d, w);
    const juce::Rectangle<int> at = area.isEmpty() ? bounds : area + bounds.getPosition();
    if (at.isEmpty())
        return {};
    XImage *x = XGetImage(d, DefaultRootWindow(d), at.getX(), at.getY(), static_cast<unsigned>(at.getWidth()),
                          static_cast<unsigned>(at.getHeight()), AllPlanes, ZPixmap);
    if (!x) {
        return {};
    }
    juce::Image image(juce::Image::RGB, at.getWidth(), at.getHeight(), false);
    for (int y = 0; y < at.getHeight(); ++y)
        for (int px = 0; px < at.getWidth(); ++px) {
            const unsigned long p = XGetPixel(x, px, y);
            image.setPixelAt(px, y,
                             juce::Colour(static_cast<juce::uint8>((p & x->red_mask) >> 16),
                                          static_cast<juce::uint8>((p & x->green_mask) >> 8),
                                          static_cast<juce::uint8>(p & x->blue_mask)));
        }
    XDestroyImage(x);
    return image;
}

// The lines of text in the area: bands of pixel rows that hold dark
// pixels; -1 when the screen cannot be read.
int text_lines(Display *d, Window w, juce::Rectangle<int> area)
{
    const juce::Image shown = screen_image(d, w, area);
    if (!shown.isValid())
        return -1;
    int lines = 0;
    bool in_text = false;
    for (int y = 0; y < shown.getHeight(); ++y) {
        bool dark = false;
        for (int x = 0; x < shown.getWidth() && !dark; ++x)
            dark = shown.getPixelAt(x, y).getBrightness() < 0.5f;
        lines += dark && !in_text;
        in_text = dark;
    }
    return lines;
}

class editor_window {
public:
    editor_window(Display *d, Window w) : d_(d), w_(w), id_(str(static_cast<long>(w))) {}

    void click(long x, long y) const
    {
        xdotool({"mousemove", "--window", id_, str(x), str(y)});
        xdotool({"click", "1"});
    }
    // Clicks until the condition holds; a click lost to a busy program is tried again.
    bool click_until(long x, long y, const std::function<bool()> &done) const
    {
        for (int i = 0; i < 10; ++i) {
            click(x, y);
            if (zov_test::wait_until(done, 5000, 50))
                return true;
        }
        return false;
    }
    bool type_until(const std::string &text, const std::function<bool()> &done) const
    {
        for (int i = 0; i < 10; ++i) {
            xdotool({"key", "ctrl+a"});
            xdotool({"type", "--delay", "30", text});
            if (zov_test::wait_until(done, 5000, 50))
                return true;
        }
        return false;
    }
    std::string title() const { return zov_test::x_window_title(d_, w_); }
    int height() const { return zov_test::x_window_bounds(d_, w_).getHeight(); }
    int lines_in(juce::Rectangle<int> area) const { return text_lines(d_, w_, area); }
    void save(const std::string &name) const
    {
        zov_test::write_png(screen_image(d_, w_), zov_test::golden_output_folder() / name);
    }

private:
    Display *d_;
    Window w_;
    std::string id_;
};

TEST(editor_browsers_program, the_object_browser_lists_the_built_in_and_delivered_classes_and_filters_them)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    const std::string patcher = home / "Documents/hello.zovpat";
    zov_test::write_file(patcher, zov_test::read_file(zov_test::editor_source_file("examples/hello.zovpat")));
    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    // The index holds the classes once its crawl is done.
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    std::vector<Window> windows;
    ASSERT_TRUE(zov_test::wait_until([&] { return !(windows = zov_test::x_windows_titled(d.get(), "hello")).empty(); },
                                     60000, 20));
    const editor_window w(d.get(), windows[0]);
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
    ASSERT_TRUE(toggle_until([&] { return w.lines_in(at.list) >= 4; }))
        << "the object browser lists classes: " << w.lines_in(at.list) << " lines";
    w.save("editor_object_browser.png");
    ASSERT_TRUE(toggle_until([&] { return w.lines_in(at.filter) == 0; })) << "closed";
    ASSERT_TRUE(toggle_until([&] { return w.lines_in(at.list) >= 4; })) << "opened again";

    // A built-in class and a delivered one, each found by its name alone.
    w.click(at.filter_x, at.filter_y);
    for (const char *name : {"string.tolower", "kel.device.veltra~"})
        EXPECT_TRUE(w.type_until(name, [&] { return w.lines_in(at.list) == 1; }))
            << name << ": " << w.lines_in(at.list) << " lines";
    // Nothing matches: the list is empty, and nothing is posted as wrong.
    EXPECT_TRUE(w.type_until("zzqqx", [&] { return w.lines_in(at.list) == 0; }));
    EXPECT_EQ(run.log().find("rror"), std::string::npos) << run.log();
    EXPECT_EQ(run.quit(), 0);
}

}
