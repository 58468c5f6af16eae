// The release program on the preset fixture patcher (its patchers locked),
// for the tests that look at or click its boxes: the window found by its
// title, its pixels, and the patcher's origin in them, found from the one
// red box (the preset box at 20, 220). Include it last, after the other
// headers: it brings Xlib.
#pragma once

#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"
#include "support/xdotool.h"
#include "tests/graphics/draw/golden_compare.h"

#include <signal.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace zov_test {

class preset_fixture_program {
public:
    // The fixture, or a patcher of the test's own in its place (with the
    // red preset box at 20, 220 as well).
    explicit preset_fixture_program(const std::string &patcher = {})
    {
        ignore_x_errors();
        const std::filesystem::path file = std::filesystem::path(files.path()) / "presets.zovpat";
        if (patcher.empty())
            std::filesystem::copy_file(source_folder("tests/fixtures/patchers/preset/presets.zovpat"), file);
        else
            write_file(file.string(), patcher);
        rect = file_rect(read_file(file.string()));
        out = home / "stdout.txt";
    }
    pid_t process() const { return pid; }
    // Once the pid is no longer ours to stop.
    void forget_process() { pid = -1; }
    Display *x() const { return display.get(); }
    ~preset_fixture_program()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            finish_program(pid, std::chrono::seconds(60));
        }
    }
    preset_fixture_program(const preset_fixture_program &) = delete;
    preset_fixture_program &operator=(const preset_fixture_program &) = delete;

    // Started, its window shown and drawn, and the signals its own: false
    // when any of it did not come.
    bool start()
    {
        pid = start_other_program_on_display(zov_program(), {"presets.zovpat"}, files.path(), out);
        if (pid <= 0 || !wait_until([&] { return !x_windows_titled(display.get(), "presets").empty(); }, 30000, 20))
            return false;
        window = x_windows_titled(display.get(), "presets").front();
        if (!x_window_at_file_rect(display.get(), window, rect))
            return false;
        if (!wait_until([&] { return find_origin(shot()); }, 30000, 50))
            return false;
        return wait_for_blocked_signals(pid, {SIGTERM}, std::chrono::seconds(60), zov_program());
    }
    juce::Image shot() { return x_window_image(display.get(), window); }
    // A patcher point in the window's pixels.
    juce::Point<int> at(int x, int y) const { return origin + juce::Point<int>{x, y}; }
    void click(juce::Point<int> p)
    {
        xdotool({"mousemove", "--window", std::to_string(static_cast<long>(window)), std::to_string(p.x),
                 std::to_string(p.y)});
        xdotool({"click", "1"});
    }
    // Once the console has shown the text that many times.
    bool printed(const std::string &what, size_t times)
    {
        return wait_until(
            [&] {
                const std::string text = read_file(out);
                size_t n = 0;
                for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
                    ++n;
                return n >= times;
            },
            30000, 20);
    }
    std::string console() { return read_file(out); }

private:
    // The patcher's "rect" (x, y, width, height).
    static juce::Rectangle<int> file_rect(const std::string &text)
    {
        std::smatch m;
        const std::regex number("[-0-9.]+");
        const std::regex rect_list("\"rect\": *\\[([^\\]]*)\\]");
        std::vector<int> values;
        if (std::regex_search(text, m, rect_list)) {
            const std::string list = m[1];
            for (auto it = std::sregex_iterator(list.begin(), list.end(), number); it != std::sregex_iterator(); ++it)
                values.push_back(static_cast<int>(std::stod(it->str())));
        }
        return values.size() == 4 ? juce::Rectangle<int>{values[0], values[1], values[2], values[3]}
                                  : juce::Rectangle<int>{};
    }
    static bool red(const juce::Colour &c)
    {
        return std::abs(c.getFloatRed() - 1) < 0.08f && c.getFloatGreen() < 0.08f && c.getFloatBlue() < 0.08f;
    }
    bool find_origin(const juce::Image &image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (red(image.getPixelAt(x, y))) {
                    origin = {x - 20, y - 220};
                    return true;
                }
        return false;
    }

    temp_home home;
    temp_folder files;
    x_display display;
    std::string out;
    pid_t pid = -1;
    Window window = 0;
    juce::Rectangle<int> rect; // the patcher's, from its file
    juce::Point<int> origin;
};

}
