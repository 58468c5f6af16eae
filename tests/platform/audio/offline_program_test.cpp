// The program plays a sine external into dac~ with the offline driver
// rendering on its own thread into a WAV file; the file holds the sine on
// the channel dac~ names and silence on the other.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The amplitude of the frequency hz in the samples (one channel), by a
// direct transform over whole periods (hz divides the rate: 1050 Hz is 42
// samples at 44.1 kHz).
double amplitude(const std::vector<float> &frames, int channels, int channel, double hz, double sr)
{
    const size_t period = static_cast<size_t>(std::lround(sr / hz));
    const size_t n = frames.size() / static_cast<size_t>(channels) / period * period;
    std::complex<double> sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(frames[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)]) *
               std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(i) / sr);
    return n ? 2.0 * std::abs(sum) / static_cast<double>(n) : 0.0;
}

std::string box(int id, const std::string &zovclass, const std::string &text, int y)
{
    return R"({"box": {"id": "obj-)" + std::to_string(id) + R"(", "zovclass": ")" + zovclass + R"(", "text": ")" +
           text + R"(", "patching_rect": [20.0, )" + std::to_string(y) + R"(.0, 200.0, 22.0]}})";
}

std::string line(int from, int outlet, int to, int inlet)
{
    return R"({"patchline": {"source": ["obj-)" + std::to_string(from) + R"(", )" + std::to_string(outlet) +
           R"(], "destination": ["obj-)" + std::to_string(to) + R"(", )" + std::to_string(inlet) + "]}}";
}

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
    std::ofstream(patcher) << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)"
                           << box(1, "newobj", "loadbang", 20) << ", "
                           << box(2, "message", "; dsp offlinefile " + wav + "; dsp attr_drivername offline; dsp start", 60) << ", "
                           << box(3, "newobj", "zovtest.osc~ 1050", 100) << ", " << box(4, "newobj", "dac~ 2", 140)
                           << R"(], "lines": [)" << line(1, 0, 2, 0) << ", " << line(3, 0, 4, 0) << "]}}";

    const std::string out = (fs::path(files.path()) / "out.txt").string();
    pid_t pid = zov_test::start_program({"--quit-after", "600", patcher}, files.path(), out);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(zov_test::finish_program(pid, 60s), 0);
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
    EXPECT_NEAR(amplitude(frames, 2, 1, 1050, 44100), 0.5, 1e-3);
    EXPECT_NEAR(amplitude(frames, 2, 1, 3150, 44100), 0.0, 1e-3);
    EXPECT_NEAR(amplitude(frames, 2, 0, 1050, 44100), 0.0, 1e-9);
}

} // namespace
