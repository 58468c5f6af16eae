// A window of the editing program as the screen shows it to a user: its
// pixels read from the screen (the browsers slide out in windows of their
// own over it), the lines of text in an area, and clicks and typing through
// xdotool. Include it last: it includes the X headers.
#pragma once

#include "support/wait_until.h"
#include "support/xdotool.h"
#include "tests/graphics/draw/golden_compare.h"

#include <functional>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace zov_test {

inline std::string str(long v)
{
    return std::to_string(v);
}

// The area of the window as the screen shows it (the whole window without
// an area).
inline juce::Image screen_image(Display *d, Window w, juce::Rectangle<int> area = {})
{
    const juce::Rectangle<int> bounds = x_window_bounds(d, w);
    const juce::Rectangle<int> at = area.isEmpty() ? bounds : area + bounds.getPosition();
    if (at.isEmpty())
        return {};
    XImage *x = XGetImage(d, DefaultRootWindow(d), at.getX(), at.getY(), static_cast<unsigned>(at.getWidth()),
                          static_cast<unsigned>(at.getHeight()), AllPlanes, ZPixmap);
    if (!x)
        return {};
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
inline int text_lines(Display *d, Window w, juce::Rectangle<int> area)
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

// The first window with the title once it shows, or 0 after a minute.
inline Window window_titled(Display *d, const std::string &title)
{
    std::vector<Window> found;
    wait_until([&] { return !(found = x_windows_titled(d, title)).empty(); }, 60000, 20);
    return found.empty() ? 0 : found.front();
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
            if (wait_until(done, 5000, 50))
                return true;
        }
        return false;
    }
    bool type_until(const std::string &text, const std::function<bool()> &done) const
    {
        for (int i = 0; i < 10; ++i) {
            xdotool({"key", "ctrl+a"});
            xdotool({"type", "--delay", "30", text});
            if (wait_until(done, 5000, 50))
                return true;
        }
        return false;
    }
    std::string title() const { return x_window_title(d_, w_); }
    // Clicks the lock button at the left of the bottom toolbar until the
    // title says the patcher is unlocked.
    bool unlock() const
    {
        return click_until(18, height() - 18, [&] { return title().find("(unlocked)") != std::string::npos; });
    }
    int height() const { return x_window_bounds(d_, w_).getHeight(); }
    int lines_in(juce::Rectangle<int> area) const { return text_lines(d_, w_, area); }
    juce::Image image(juce::Rectangle<int> area) const { return screen_image(d_, w_, area); }
    void save(const std::string &name) const
    {
        write_png(screen_image(d_, w_), golden_output_folder() / name);
    }

private:
    Display *d_;
    Window w_;
    std::string id_;
};

}
