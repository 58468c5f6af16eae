// The program plays a sine external into dac~ with the offline driver
// rendering on its own thread into a WAV file; the file holds the sine on
// the channel dac~ names and silence on the other.
#include "support/log_files.h"
#include "support/offline_play.h"
#include "support/program_run.h"
#include "support/sine_patchers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(offline_program_test, a_sine_played_into_dac_reaches_the_offline_file_on_its_channel)
{
    zov_test::temp_home home;
    zov_test::temp_folder files;
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    // A patcher's own folder is searched for its classes.
    fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/zovtest.osc~.zvo",
                                 fs::path(files.path()) / "zovtest.osc~.zvo");
    const std::string wav = (fs::path(files.path()) / "out.wav").string();
    const std::string patcher = (fs::path(files.path()) / "sine.zovpat").string();
    std::ofstream(patcher) << zov_test::sine_patcher("; dsp offlinefile " + wav + "; dsp attr_drivername offline; dsp start", 1050, 2);

    const std::string out = (fs::path(files.path()) / "out.txt").string();
    // Six tenths of a second at the driver's rate.
    ASSERT_EQ(zov_test::play_until_frames({patcher}, files.path(), out, wav, 44100 * 6 / 10), 0)
        << zov_test::read_file(out) << zov_test::read_file(zov_test::errors_file(out));
    EXPECT_EQ(zov_test::read_file(out), "");

    SF_INFO info{};
    SNDFILE *f = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    EXPECT_EQ(sf_readf_float(f, frames.data(), info.frames), info.frames);
    sf_close(f);
    // Whole device blocks; the last ones may be silent, rendered while the
    // quitting program freed the patcher before audio stopped.
    EXPECT_EQ(info.frames % 512, 0);
    while (frames.size() >= 2 && frames[frames.size() - 1] == 0.0f && frames[frames.size() - 2] == 0.0f)
        frames.resize(frames.size() - 2);
    // At least a tenth of a second of the sine.
    EXPECT_GE(frames.size(), 2u * 4410);
    EXPECT_NEAR(zov_test::sine_amplitude(frames, 2, 1, 1050, 44100), 0.5, 1e-3);
    EXPECT_NEAR(zov_test::sine_amplitude_between_harmonics(frames, 2, 1, 3150, 1050, 44100), 0.0, 1e-3);
    EXPECT_NEAR(zov_test::sine_amplitude(frames, 2, 0, 1050, 44100), 0.0, 1e-9);
}

} // namespace
