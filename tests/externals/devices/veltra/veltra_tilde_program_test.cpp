// The program plays the chord fixture: loadbang sends three notes to the
// synthesizer before audio starts, and the offline driver writes what
// dac~ hears into a WAV file: the three pitches, in both channels.
#include "support/log_files.h"
#include "support/offline_play.h"
#include "support/program_run.h"
#include "support/sound_files.h"
#include "support/sine_patchers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(veltra_tilde_program_test, the_chord_fixture_plays_its_three_notes)
{
    zov_test::temp_home home;
    zov_test::temp_folder files;
    const char *src = std::getenv("ZOV_TEST_SOURCE_DIR");
    // The synthesizer is delivered with the program: found by name. Two
    // seconds at the driver's rate, well past the attack.
    const fs::path patcher = fs::path(files.path()) / "chord.zovpat";
    fs::copy_file(fs::path(src ? src : ".") / "tests/fixtures/patchers/veltra/chord.zovpat", patcher);

    const std::string out = (fs::path(files.path()) / "out.txt").string();
    const std::string wav = (fs::path(files.path()) / "chord.wav").string();
    ASSERT_EQ(zov_test::play_until_frames({patcher.string()}, files.path(), out, wav, 2 * 44100), 0)
        << zov_test::read_file(out) << zov_test::read_file(zov_test::errors_file(out));
    EXPECT_EQ(zov_test::without_refpage_notes(zov_test::read_file(out)), "");

    zov_test::sound_file played = zov_test::read_played_stereo(wav);
    const SF_INFO &info = played.info;
    ASSERT_GT(info.frames, 0) << wav;
    ASSERT_EQ(info.channels, 2);
    std::vector<float> &frames = played.samples;
    const double sr = info.samplerate;
    ASSERT_GE(frames.size(), static_cast<size_t>(2 * sr / 10)) << "a tenth of a second at least";
    // Past the attack.
    frames.erase(frames.begin(), frames.begin() + static_cast<long>(2 * (sr / 50)));
    double both = 0;
    for (size_t i = 0; i + 1 < frames.size(); i += 2)
        both = std::max(both, static_cast<double>(std::fabs(frames[i] - frames[i + 1])));
    EXPECT_EQ(both, 0.0) << "poly: both channels alike";
    // A single-frequency transform at each note against one between them.
    const auto level = [&](double hz) {
        double re = 0, im = 0;
        const size_t n = frames.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const double w = 2 * M_PI * hz * static_cast<double>(i) / sr;
            re += frames[2 * i] * std::cos(w);
            im -= frames[2 * i] * std::sin(w);
        }
        return 2 * std::hypot(re, im) / static_cast<double>(n);
    };
    const double off = level(440.0 * std::pow(2.0, (62 - 69) / 12.0));
    for (int note : {60, 64, 67})
        EXPECT_GT(level(440.0 * std::pow(2.0, (note - 69) / 12.0)), 20 * off + 1e-4) << note;
}

} // namespace
