// The program plays a sine through "kel.dsp.fuzz~" at full gain, found by
// name among the delivered devices, and the offline driver writes what
// dac~ hears into a WAV file: the sine comes out clipped, rich in odd
// harmonics, alike in both channels.
#include "externals/devices/pedal/blocks/devices/pedal/pedal.h"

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

// The file is compared with the in-process block by the amplitudes at chosen frequencies, not
// sample by sample, so the phase at which the sine starts in the file does not matter.
TEST(fuzz_program_test, a_sine_through_the_fuzz_reaches_the_file_clipped)
{
    zov_test::temp_home home;
    zov_test::temp_folder files;
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    // The bundle is linked in beside the patcher. Without ZOV_TEST_BINARY_DIR the path starts at
    // the current directory. This overload of the call throws if the link can't be made, which
    // fails the test here rather than at playback.
    fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/zovtest.osc~.zvo",
                                 fs::path(files.path()) / "zovtest.osc~.zvo");
    const std::string wav = (fs::path(files.path()) / "fuzz.wav").string();
    const std::string patcher = (fs::path(files.path()) / "fuzz.zovpat").string();
    using zov_test::patcher_box;
    using zov_test::patcher_line;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the player reads it. The oscillator feeds both inlets of the fuzz, and in the message
    // the file is named before the dsp starts.
    std::ofstream(patcher) << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
                                  patcher_box(1, "newobj", "loadbang", 20) + ", " +
                                  patcher_box(2, "message",
                                              "; dsp offlinefile " + wav +
                                                  "; dsp attr_drivername offline; dsp start",
                                              60) +
                                  ", " + patcher_box(3, "newobj", "zovtest.osc~ 1050", 100) + ", " +
                                  patcher_box(4, "newobj", "kel.dsp.fuzz~ @gain 1", 140) + ", " +
                                  patcher_box(5, "newobj", "dac~ 1 2", 180) + R"(], "lines": [)" +
                                  patcher_line(1, 0, 2, 0) + ", " + patcher_line(3, 0, 4, 0) + ", " +
                                  patcher_line(3, 0, 4, 1) + ", " + patcher_line(4, 0, 5, 0) + ", " +
                                  patcher_line(4, 1, 5, 1) + "]}}";

    const std::string out = (fs::path(files.path()) / "out.txt").string();
    // A second at the driver's rate: past the high-passes' settling, and
    // plenty to measure.
    ASSERT_EQ(zov_test::play_until_frames({patcher}, files.path(), out, wav, 44100), 0)
        << zov_test::read_file(out) << zov_test::read_file(zov_test::errors_file(out));
    // Reference page notes are dropped first; whatever else the run printed fails the test.
    EXPECT_EQ(zov_test::without_refpage_notes(zov_test::read_file(out)), "");

    zov_test::sound_file played = zov_test::read_played_stereo(wav);
    const SF_INFO &info = played.info;
    ASSERT_GT(info.frames, 0) << wav;
    ASSERT_EQ(info.channels, 2);
    // A reference, so the erase below shortens played.samples itself. The samples are interleaved,
    // left then right.
    std::vector<float> &frames = played.samples;
    const double sr = info.samplerate;
    // Two samples make a frame: at 44100 this asks for 17640 samples, or 8820 frames. It also
    // keeps the erase below, 8820 samples at that rate, within the vector.
    ASSERT_GE(frames.size(), static_cast<size_t>(2 * sr / 5)) << "a fifth of a second at least";
    // Past the high-passes' settling.
    frames.erase(frames.begin(), frames.begin() + static_cast<long>(2 * (sr / 10)));
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        // Exact equality holds because both channels get the same sine and go through the same
        // arithmetic.
        ASSERT_EQ(frames[i], frames[i + 1]) << i;
        ASSERT_LT(std::fabs(frames[i]), 2.0f) << i;
    }
    // The block in-process, fed the sine the program plays (amplitude 0.5),
    // has the same fundamental and the same share of the third harmonic.
    kelmara::blocks::pedal::Pedal p(static_cast<float>(sr));
    p.setType(2);
    p.setGain(1.0f);
    std::vector<float> expected;
    // The block runs a tenth of a second longer than the part of the file that was kept, and that
    // start is dropped below. Both vectors therefore end up equally long and equally settled.
    for (size_t i = 0; i < frames.size() / 2 + static_cast<size_t>(sr / 10); ++i) {
        const float x = static_cast<float>(0.5 * std::sin(2 * M_PI * 1050.0 * static_cast<double>(i) / sr));
        const auto y = p.tick({x, x});
        if (i >= static_cast<size_t>(sr / 10))
            expected.insert(expected.end(), {y.left, y.right});
    }
    const double fundamental = zov_test::sine_amplitude(frames, 2, 0, 1050, sr);
    const double third = zov_test::sine_amplitude(frames, 2, 0, 3150, sr);
    // 1575 Hz is one and a half times 1050 Hz, halfway between the first two harmonics. Clipping a
    // steady sine puts nothing there, so energy at this place would mean noise or breaks in the
    // sound.
    const double between = zov_test::sine_amplitude_between_harmonics(frames, 2, 0, 1575, 1050, sr);
    const double expectedFundamental = zov_test::sine_amplitude(expected, 2, 0, 1050, sr);
    const double expectedThird = zov_test::sine_amplitude(expected, 2, 0, 3150, sr);
    EXPECT_NEAR(fundamental, expectedFundamental, 0.02 * expectedFundamental);
    // The tolerance is a tenth of the expected ratio, not of the third harmonic alone, so a small
    // error in overall level does not count twice.
    EXPECT_NEAR(third / fundamental, expectedThird / expectedFundamental, 0.1 * expectedThird / expectedFundamental);
    EXPECT_GT(third, 0.01 * fundamental) << "clipped, not a sine";
    EXPECT_LT(between, 0.001 * fundamental);
}

} // namespace
