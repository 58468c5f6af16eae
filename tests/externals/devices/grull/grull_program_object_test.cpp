// The program plays a patcher offline: a sine into the multi-stage
// distortion, hard clipping with its amount moved by LFO 1 through "mod",
// into a WAV file. Both channels alike, within the output clip, and rich
// in the odd harmonics of a clipped sine.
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
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(grull_program_test, a_clipped_sine_with_a_modulated_amount_reaches_the_offline_file)
{
    zov_test::temp_home home;
    zov_test::temp_folder files;
    // The variable may be unset, which gives a null pointer; the fallback to the working directory
    // keeps it from reaching fs::path.
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    // The sine object is linked into the folder of the patcher, which is also the folder handed to
    // the player.
    fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/zovtest.osc~.zvo",
                                 fs::path(files.path()) / "zovtest.osc~.zvo");
    const std::string wav = (fs::path(files.path()) / "grull.wav").string();
    const std::string patcher = (fs::path(files.path()) / "grull.zovpat").string();
    using zov_test::patcher_box;
    using zov_test::patcher_line;
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // program opens it. On loading, the message sends the mod command to the distortion, then
    // names the output file, selects the offline driver and starts the audio. The sine feeds both
    // inlets.
    std::ofstream(patcher)
        << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
               patcher_box(1, "newobj", "loadbang", 20) + ", " +
               patcher_box(2, "message",
                           "mod lfo1 stage1_amount 0.5; dsp offlinefile " + wav +
                               "; dsp attr_drivername offline; dsp start",
                           60) +
               ", " + patcher_box(3, "newobj", "zovtest.osc~ 1050", 100) + ", " +
               patcher_box(4, "newobj", "kel.device.grull~ @shaper_type_1 1 @shaper_amount_1 0.8", 140) + ", " +
               patcher_box(5, "newobj", "dac~ 1 2", 180) + R"(], "lines": [)" + patcher_line(1, 0, 2, 0) + ", " +
               patcher_line(2, 0, 4, 0) + ", " + patcher_line(3, 0, 4, 0) + ", " + patcher_line(3, 0, 4, 1) + ", " +
               patcher_line(4, 0, 5, 0) + ", " + patcher_line(4, 1, 5, 1) + "]}}";

    const std::string out = (fs::path(files.path()) / "out.txt").string();
    // Eight tenths of a second at the driver's rate.
    ASSERT_EQ(zov_test::play_until_frames({patcher}, files.path(), out, wav, 44100 * 8 / 10), 0)
        << zov_test::read_file(out) << zov_test::read_file(zov_test::errors_file(out));
    // Apart from the reference page notes, the program must print nothing, so an unknown object or
    // attribute that it reports fails here.
    EXPECT_EQ(zov_test::without_refpage_notes(zov_test::read_file(out)), "");

    zov_test::sound_file played = zov_test::read_played_stereo(wav);
    const SF_INFO &info = played.info;
    ASSERT_GT(info.frames, 0) << wav;
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.samplerate, 44100);
    std::vector<float> &frames = played.samples;
    ASSERT_GE(frames.size(), 2u * 4410);
    double difference = 0.0, peak = 0.0;
    // The samples are interleaved, left then right, so each step of 2 compares one frame.
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        difference = std::max(difference, static_cast<double>(std::fabs(frames[i] - frames[i + 1])));
        peak = std::max(peak, static_cast<double>(std::fabs(frames[i])));
    }
    // Exact equality is meant: both channels get the same input and must go through the same
    // arithmetic.
    EXPECT_EQ(difference, 0.0);
    EXPECT_LE(peak, 1.0);
    // Rules out a nearly silent file, for which the comparisons against the fundamental would mean
    // little.
    EXPECT_GT(peak, 0.05);
    const double fundamental = zov_test::sine_amplitude(frames, 2, 0, 1050, 44100);
    // Symmetrical clipping creates odd harmonics, so 3150 Hz, the third, has to be strong and 2100
    // Hz, the second, nearly absent. 1050 Hz has a period of exactly 42 samples at 44100.
    EXPECT_GT(zov_test::sine_amplitude(frames, 2, 0, 3150, 44100), 0.1 * fundamental) << "clipped";
    EXPECT_LT(zov_test::sine_amplitude_between_harmonics(frames, 2, 0, 2100, 1050, 44100), 0.01 * fundamental) << "no even harmonics";
}

} // namespace
