// The program plays a sine external into dac~ through a JACK server of the
// test: the output device named is a recording client, whose first input
// hears the sine.
#include "support/jack_server.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/sine_patchers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool wait_for(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(jack_program_test, a_sine_played_into_dac_reaches_the_named_output_device)
{
    zov_test::jack_server server;
    ASSERT_TRUE(server.running()) << "no JACK server " << server.name();
    zov_test::jack_test_client rec("zovrec", 2, 0);
    ASSERT_TRUE(rec.opened());

    zov_test::temp_home home;
    zov_test::temp_folder files;
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/zovtest.osc~.zvo",
                                 fs::path(files.path()) / "zovtest.osc~.zvo");
    const std::string patcher = (fs::path(files.path()) / "sine.zovpat").string();
    std::ofstream(patcher) << zov_test::sine_patcher(
        "; dsp attr_drivername JACK; dsp attr_outputdevicename " + rec.name() + "; dsp start", 1000, 1);

    const std::string out = (fs::path(files.path()) / "out.txt").string();
    pid_t pid = zov_test::start_program({"--quit-after", "60000", patcher}, files.path(), out);
    ASSERT_GT(pid, 0);
    const bool connected = wait_for([&] { return rec.connected("zov:out_1", rec.name() + ":in_1"); }, 20s);
    // The device restarts once the connection reaches it: the sound comes
    // a few blocks after the connection.
    const bool sounding = connected && wait_for([&] { return rec.heard(0) != 0.0f; }, 20s);
    std::vector<float> heard;
    if (sounding) {
        rec.record(0, 9600);
        wait_for([&] { return !(heard = rec.recording()).empty(); }, 20s);
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, 30s), 0);
    ASSERT_TRUE(connected) << zov_test::read_file(out);
    ASSERT_TRUE(sounding) << "nothing heard after the connection";
    ASSERT_EQ(heard.size(), 9600u);
    // The server runs at 48 kHz whatever the engine asked first.
    EXPECT_NEAR(zov_test::sine_amplitude(heard, 1, 0, 1000, 48000), 0.5, 1e-3);
    EXPECT_NEAR(zov_test::sine_amplitude(heard, 1, 0, 3000, 48000), 0.0, 1e-3);
    EXPECT_EQ(zov_test::read_file(out), "");
}

} // namespace
