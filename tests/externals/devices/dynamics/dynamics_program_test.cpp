// The program plays a sine through "kel.dsp.compander~" into the left
// channel and through "kel.device.compressor~" into the right, both found
// by name among the delivered devices, and the offline driver writes what
// dac~ hears into a WAV file: the left follows the A-law curve, the right
// comes out turned down by the compressor.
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

TEST(dynamics_program_test, a_sine_through_the_compander_and_the_compressor_reaches_the_file)
{
    zov_test::temp_home home;
    zov_test::temp_folder files;
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/zovtest.osc~.zvo",
                                 fs::path(files.path()) / "zovtest.osc~.zvo");
    const std::string wav = (fs::path(files.path()) / "dynamics.wav").string();
    const std::string patcher = (fs::path(files.path()) / "dynamics.zovpat").string();
    using zov_test::patcher_box;
    using zov_test::patcher_line;
    std::ofstream(patcher) << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
                                  patcher_box(1, "newobj", "loadbang", 20) + ", " +
                                  patcher_box(2, "message",
                                              "; dsp offlinefile " + wav +
                                                  "; dsp attr_drivername offline; dsp start",
                                              60) +
                                  ", " + patcher_box(3, "newobj", "zovtest.osc~ 1050", 100) + ", " +
                                  patcher_box(4, "newobj", "kel.dsp.compander~", 140) + ", " +
                                  patcher_box(5, "newobj", "kel.device.compressor~ 0 0.1 -20 4", 180) + ", " +
                                  patcher_box(6, "newobj", "dac~ 1 2", 220) + R"(], "lines": [)" +
                                  patcher_line(1, 0, 2, 0) + ", " + patcher_line(3, 0, 4, 0) + ", " +
                                  patcher_line(3, 0, 5, 0) + ", " + patcher_line(4, 0, 6, 0) + ", " +
                                  patcher_line(5, 0, 6, 1) + "]}}";

    const std::string out = (fs::path(files.path()) / "out.txt").string();
    // Two seconds at the driver's rate.
    ASSERT_EQ(zov_test::play_until_frames({patcher}, files.path(), out, wav, 2 * 44100), 0)
        << zov_test::read_file(out) << zov_test::read_file(zov_test::errors_file(out));
    EXPECT_EQ(zov_test::without_refpage_notes(zov_test::read_file(out)), "");

    zov_test::sound_file played = zov_test::read_played_stereo(wav);
    const SF_INFO &info = played.info;
    ASSERT_GT(info.frames, 0) << wav;
    ASSERT_EQ(info.channels, 2);
    std::vector<float> &frames = played.samples;
    const double sr = info.samplerate;
    ASSERT_GE(frames.size(), static_cast<size_t>(2 * sr / 5)) << "a fifth of a second at least";
    frames.erase(frames.begin(), frames.begin() + static_cast<long>(2 * (sr / 10)));

    // The A-law curve of the sine the program plays (amplitude 0.5), in
    // closed form, against the left channel.
    const double a = 87.6, lnA = 1 + std::log(a);
    std::vector<float> expected;
    for (size_t i = 0; i < frames.size() / 2; ++i) {
        const double x = 0.5 * std::sin(2 * M_PI * 1050.0 * static_cast<double>(i) / sr);
        const double b = std::fabs(x);
        const double y = std::copysign((b < 1 / a ? a * b : 1 + std::log(a * b)) / lnA, x);
        expected.insert(expected.end(), {static_cast<float>(y), 0.0f});
    }
    const double left = zov_test::sine_amplitude(frames, 2, 0, 1050, sr);
    EXPECT_NEAR(left, zov_test::sine_amplitude(expected, 2, 0, 1050, sr), 0.02 * left);
    for (size_t i = 0; i < frames.size(); i += 2)
        ASSERT_LE(std::fabs(frames[i]), 1.0f) << i;
    // 0.5 is about -6 dB: 14 dB over a -20 dB threshold at ratio 4 asks
    // for about 10.5 dB less at the peaks.
    const double right = zov_test::sine_amplitude(frames, 2, 1, 1050, sr);
    EXPECT_GT(right, 0.5 * std::pow(10.0, -14.0 / 20));
    EXPECT_LT(right, 0.5 * std::pow(10.0, -6.0 / 20));
}

} // namespace
