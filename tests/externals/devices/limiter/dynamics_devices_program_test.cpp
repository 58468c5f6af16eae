// The program plays a sine through the utility device, 6 dB up, and the
// limiter device with a ceiling 6 dB down, both found by name: the offline
// driver's file holds the sine at the ceiling in both channels, silent for
// the limiter's look-ahead first.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/sound_files.h"
#include "support/sine_patchers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zov_test::patcher_box;
using zov_test::patcher_line;

TEST(dynamics_devices_program_test, a_raised_sine_is_held_at_the_limiter_ceiling)
{
    zov_test::temp_home home;
    zov_test::temp_folder files;
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/zovtest.osc~.zvo",
                                 fs::path(files.path()) / "zovtest.osc~.zvo");
    const std::string wav = (fs::path(files.path()) / "out.wav").string();
    const std::string patcher = (fs::path(files.path()) / "dynamics.zovpat").string();
    std::ofstream(patcher)
        << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
               patcher_box(1, "newobj", "loadbang", 20) + ", " +
               patcher_box(2, "message", "; dsp offlinefile " + wav + "; dsp attr_drivername offline; dsp start", 60) +
               ", " + patcher_box(3, "newobj", "zovtest.osc~ 1050", 100) + ", " +
               patcher_box(4, "newobj", "kel.device.utility~ 6 @channelmode 0", 140) + ", " +
               patcher_box(5, "newobj", "kel.device.limiter~ @ceiling -6", 180) + ", " +
               patcher_box(6, "newobj", "dac~ 1 2", 220) + R"(], "lines": [)" + patcher_line(1, 0, 2, 0) + ", " +
               patcher_line(3, 0, 4, 0) + ", " + patcher_line(4, 0, 5, 0) + ", " + patcher_line(4, 1, 5, 1) + ", " +
               patcher_line(5, 0, 6, 0) + ", " + patcher_line(5, 1, 6, 1) + "]}}";

    const std::string out = (fs::path(files.path()) / "out.txt").string();
    pid_t pid = zov_test::start_program({"--quit-after", "1000", patcher}, files.path(), out);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(zov_test::finish_program(pid, 60s), 0) << zov_test::read_file(out);
    EXPECT_EQ(zov_test::without_refpage_notes(zov_test::read_file(out)), "");

    zov_test::sound_file played = zov_test::read_played_stereo(wav);
    const SF_INFO &info = played.info;
    ASSERT_GT(info.frames, 0) << wav;
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.samplerate, 44100);
    std::vector<float> &frames = played.samples;
    // The 3 ms look-ahead: 128 samples of silence at 44.1 kHz, then the sine.
    ASSERT_GE(frames.size(), 2u * (128 + 4410));
    for (size_t i = 0; i < 2 * 128; ++i)
        ASSERT_EQ(frames[i], 0.0f) << i;
    float peak = 0;
    for (float v : frames)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.50119f + 1e-6f);
    // Past the first gain reduction.
    const std::vector<float> sounding(frames.begin() + 2 * 1024, frames.end());
    for (int channel : {0, 1})
        EXPECT_NEAR(zov_test::sine_amplitude(sounding, 2, channel, 1050, 44100), 0.501, 3e-3) << channel;
}

} // namespace
