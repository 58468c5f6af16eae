// The patchers of the examples folder as the release program plays them:
// the synthesizer sounds through dac~ in each of the preset box's three
// sounds, and a double click on the mappings box opens the Mappings window
// with a row for each mapped parameter.
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/offline_play.h"
#include "support/program_run.h"
#include "support/sound_files.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"
#include "support/x_window_image.h"
#include "support/xdotool.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string example(const char *name)
{
    return zov_test::read_file(zov_test::source_folder("examples").string() + "/" + name);
}

// Every occurrence of from replaced; false when there is none.
bool replace(std::string &text, const std::string &from, const std::string &to)
{
    bool found = false;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        found = true;
    }
    return found;
}

double note_hz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The level of one frequency in the left channel.
double level(const std::vector<float> &frames, double sr, double hz)
{
    double re = 0, im = 0;
    const size_t n = frames.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const double w = 2 * M_PI * hz * static_cast<double>(i) / sr;
        re += frames[2 * i] * std::cos(w);
        im -= frames[2 * i] * std::sin(w);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(n);
}

// The example's load recalls the slot and starts audio: here the slot is
// each of the three, and audio goes to the offline driver's file.
TEST(examples_program_test, the_synthesizer_sounds_in_each_of_the_three_presets)
{
    struct sound {
        int slot;
        int note; // its note, 60 transposed
    };
    const sound sounds[] = {{1, 60}, {2, 63}, {3, 66}};
    std::vector<std::vector<double>> levels;
    for (const sound &s : sounds) {
        SCOPED_TRACE(s.slot);
        zov_test::temp_home home;
        std::string patcher = example("synth-presets.zovpat");
        const std::string wav = home / "played.wav";
        ASSERT_TRUE(replace(patcher, "; dsp start", "; dsp offlinefile " + wav + "; dsp attr_drivername offline; dsp start"));
        ASSERT_TRUE(replace(patcher, "\"text\": \"1\"", "\"text\": \"" + std::to_string(s.slot) + "\""));
        const std::string file = home / "synth-presets.zovpat";
        zov_test::write_file(file, patcher);
        const std::string out = home / "out.txt";
        ASSERT_EQ(zov_test::play_until_frames({file}, home.path(), out, wav, 44100), 0)
            << zov_test::read_file(out) << zov_test::read_file(zov_test::errors_file(out));
        EXPECT_EQ(zov_test::without_refpage_notes(zov_test::read_file(out)), "");

        zov_test::sound_file played = zov_test::read_played_stereo(wav);
        ASSERT_EQ(played.info.channels, 2);
        std::vector<float> &frames = played.samples;
        const double sr = played.info.samplerate;
        // Past the attack.
        frames.erase(frames.begin(), frames.begin() + std::min<long>(frames.size(), 2 * static_cast<long>(sr / 10)));
        ASSERT_GE(frames.size(), static_cast<size_t>(sr / 2));
        std::vector<double> row;
        for (const sound &other : sounds)
            row.push_back(level(frames, sr, note_hz(other.note)));
        levels.push_back(row);
    }
    // Each sound's pitch is its own: loud in its file, absent from the others.
    for (size_t i = 0; i < levels.size(); ++i)
        for (size_t j = 0; j < levels.size(); ++j)
            if (i != j) {
                EXPECT_GT(levels[i][i], 0.02) << i;
                EXPECT_GT(levels[i][i], 50 * levels[i][j] + 1e-4) << i << " against " << j;
            }
}

// The bands of dark rows in a column of the picture: the check boxes of
// the grid's "On" column, one for each listed mapping.
int text_rows(const juce::Image &image, int x0, int x1, int y0, int y1)
{
    int bands = 0;
    bool inside = false;
    for (int y = y0; y < std::min(y1, image.getHeight()); ++y) {
        bool ink = false;
        for (int x = x0; x < x1 && !ink; ++x)
            ink = image.getPixelAt(x, y).getBrightness() < 0.45f;
        if (ink && !inside)
            ++bands;
        inside = ink;
    }
    return bands;
}

TEST(examples_program_test, the_mappings_window_lists_the_mapped_parameters)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::ignore_x_errors();
    zov_test::temp_home home;
    zov_test::x_display display;
    zov_test::write_file(home / "midi-mappings.zovpat", example("midi-mappings.zovpat"));
    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_program_on_display({"midi-mappings.zovpat"}, home.path(), out);
    ASSERT_GT(pid, 0);
    auto wait_for = [&](const std::string &title) {
        Window found = 0;
        zov_test::wait_until(
            [&] {
                for (Window w : zov_test::x_windows_titled(display.get(), title))
                    if (zov_test::x_window_pid(display.get(), w) == pid)
                        found = w;
                return found != 0;
            },
            60000, 20);
        return found;
    };
    const Window patcher = wait_for("midi-mappings");
    ASSERT_NE(patcher, 0u);
    ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s));
    ASSERT_TRUE(zov_test::x_window_at_file_rect(display.get(), patcher, {100, 100, 500, 220}))
        << zov_test::x_window_bounds(display.get(), patcher).toString();

    // The box at (20, 20) of the canvas, under the window's menu bar.
    const std::string id = std::to_string(static_cast<long>(patcher));
    zov_test::xdotool({"mousemove", "--window", id, "60", "54", "click", "--window", id, "--repeat", "2", "--delay",
                       "80", "1"});
    const Window w = wait_for("mappings");
    ASSERT_NE(w, 0u) << zov_test::read_file(out);
    juce::Image shot;
    // The "MIDI" tab: one row for each of the three controllers, between the
    // column titles and the toolbar.
    EXPECT_TRUE(zov_test::wait_until(
        [&] {
            shot = zov_test::x_window_image(display.get(), w);
            return shot.isValid() && text_rows(shot, 6, 18, 50, 400) == 3;
        },
        30000, 200))
        << text_rows(shot, 6, 18, 50, 400);
    zov_test::write_png(shot, zov_test::golden_output_folder() / "examples_mappings_window.png");
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
}

}
