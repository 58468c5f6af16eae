// The program runs a patcher whose pexo.remote box, loaded by name, connects
// to a fake device of the test's own; its status outlet is printed.
#include "fake_device.h"
#include "osc_describe.h"
#include "osc_out.h"

#include "support/log_files.h"
#include "support/program_run.h"
#include "support/program_until.h"
#include "support/sine_patchers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string fixture(const char *name)
{
    std::ifstream in(std::string(ZOV_REMOTE_FIXTURES) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(remote_program_test, a_patched_box_reports_its_status_and_the_device)
{
    fake::Device device;
    device.documents["/pexo/inst/0"] = fixture("instance.json");
    device.documents["/pexo/patchers"] = fixture("patchers.json");
    device.documents["/pexo/inst/control/sets/"] = fixture("sets.json");

    zov_test::temp_home home;
    using zov_test::patcher_box;
    using zov_test::patcher_line;
    const std::string patcher = (fs::path(home.path()) / "remote.zovpat").string();
    std::ofstream(patcher) << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
                                  patcher_box(1, "newobj", "pexo.remote @port " + device.port() + " @addr 127.0.0.1",
                                              20) +
                                  ", " + patcher_box(2, "newobj", "print status", 60) + ", " +
                                  patcher_box(3, "newobj", "print bad", 100) + R"(], "lines": [)" +
                                  patcher_line(1, 2, 2, 0) + ", " + patcher_line(1, 0, 3, 0) + "]}}";

    const std::string out = (fs::path(home.path()) / "out.txt").string();
    // Until the device has described itself and the WebSocket has opened,
    // however slowly a loaded machine connects: the descriptions come over
    // HTTP, on their own, and can all arrive before the socket opens.
    const auto described = [&] {
        const std::string console = zov_test::read_file(out);
        return console.find("status: connected 1\n") != std::string::npos &&
               console.find("status: host_names") != std::string::npos &&
               console.find("status: patcher_names drums synth\n") != std::string::npos &&
               console.find("status: instance_presets soft loud\n") != std::string::npos;
    };
    const pid_t pid = zov_test::start_program_with_env({patcher}, home.path(), out, {"HOME=" + home.path()});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(zov_test::finish_program_once(pid, described), 0) << zov_test::read_file(out);
    const std::string console = zov_test::without_refpage_notes(zov_test::read_file(out));
    // The report at load, in its order, then what the device describes.
    const auto report = console.find("status: connected 0\n");
    ASSERT_NE(report, std::string::npos) << console;
    const auto info = console.find("status: instance_info dictionary ", report);
    const auto presets = console.find("status: instance_presets\n", report);
    const auto hosts = console.find("status: host_names", report);
    EXPECT_LT(report, info) << console;
    EXPECT_LT(info, presets) << console;
    EXPECT_LT(presets, hosts) << console;
    EXPECT_NE(console.find("status: connected 1\n"), std::string::npos) << console;
    EXPECT_NE(console.find("status: patcher_names drums synth\n"), std::string::npos) << console;
    EXPECT_NE(console.find("status: instance_presets soft loud\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("bad"), std::string::npos) << console;
    EXPECT_EQ(console.find("error"), std::string::npos) << console;
}

// What a patch sends once the device has described itself (the presets
// come after the parameters) and its socket has opened reaches the device;
// what the device sends comes out of the box (an outport tag that is no
// attribute of print). The descriptions come over HTTP and can arrive before
// the socket opens, when the box has nowhere to send: the patch sends at the
// later of the two, each gate opened by the other.
TEST(remote_program_test, a_patch_drives_the_device_and_hears_it)
{
    fake::Device device;
    device.documents["/pexo/inst/0"] = fixture("instance.json");
    device.documents["/pexo/patchers"] = fixture("patchers.json");
    device.documents["/pexo/inst/control/sets/"] = fixture("sets.json");
    device.frames.push_back(protocol::osc_packet("/pexo/inst/0/messages/out/meter", {0.5, 2.5}).value());
    device.frames.push_back(
        protocol::osc_packet("/pexo/inst/0/midi/out", {std::int64_t(144), std::int64_t(60), std::int64_t(0)}).value());

    zov_test::temp_home home;
    using zov_test::patcher_box;
    using zov_test::patcher_line;
    const std::string patcher = (fs::path(home.path()) / "drive.zovpat").string();
    std::ofstream(patcher) << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
                                  patcher_box(1, "newobj", "pexo.remote @port " + device.port() + " @addr 127.0.0.1",
                                              20) +
                                  ", " + patcher_box(2, "newobj", "print out", 60) + ", " +
                                  patcher_box(3, "newobj", "print midi", 100) + ", " +
                                  patcher_box(4, "newobj", "route instance_presets connected", 140) + ", " +
                                  patcher_box(5, "newobj", "route soft", 180) + ", " +
                                  patcher_box(6, "newobj", "t b 1", 220) + ", " +
                                  patcher_box(7, "message", "gain 2, wave square, message /notes 1 2.5, preset load soft",
                                              260) +
                                  ", " + patcher_box(8, "newobj", "sel 1", 300) + ", " +
                                  patcher_box(9, "newobj", "t b 1", 340) + ", " +
                                  patcher_box(10, "newobj", "gate 1 0", 380) + ", " +
                                  patcher_box(11, "newobj", "gate 1 0", 420) + R"(], "lines": [)" +
                                  patcher_line(1, 0, 2, 0) + ", " + patcher_line(1, 1, 3, 0) + ", " +
                                  patcher_line(1, 2, 4, 0) + ", " + patcher_line(4, 0, 5, 0) + ", " +
                                  patcher_line(5, 0, 6, 0) + ", " + patcher_line(4, 1, 8, 0) + ", " +
                                  patcher_line(8, 0, 9, 0) + ", " +
                                  // Described: opens the gate of the connection, then knocks at its own.
                                  patcher_line(6, 1, 11, 0) + ", " + patcher_line(6, 0, 10, 1) + ", " +
                                  // Connected: the same the other way round.
                                  patcher_line(9, 1, 10, 0) + ", " + patcher_line(9, 0, 11, 1) + ", " +
                                  patcher_line(10, 0, 7, 0) + ", " + patcher_line(11, 0, 7, 0) + ", " +
                                  patcher_line(7, 0, 1, 0) + "]}}";

    const std::string out = (fs::path(home.path()) / "out.txt").string();
    // Until both ways have carried everything, however slowly a loaded
    // machine connects.
    const auto carried = [&] {
        const std::string console = zov_test::read_file(out);
        return device.received().size() >= 4 && console.find("out: meter 0.5 2.5\n") != std::string::npos &&
               console.find("midi: 144\nmidi: 60\nmidi: 0\n") != std::string::npos;
    };
    const pid_t pid = zov_test::start_program_with_env({patcher}, home.path(), out, {"HOME=" + home.path()});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(zov_test::finish_program_once(pid, carried), 0) << zov_test::read_file(out);
    const std::string console = zov_test::without_refpage_notes(zov_test::read_file(out));
    EXPECT_NE(console.find("out: meter 0.5 2.5\n"), std::string::npos) << console;
    EXPECT_NE(console.find("midi: 144\nmidi: 60\nmidi: 0\n"), std::string::npos) << console;
    std::vector<std::string> received;
    for (const auto &bytes : device.received())
        received.push_back(remote_test::describe(bytes));
    EXPECT_EQ(received, (std::vector<std::string>{"/pexo/inst/0/params/gain d 1", "/pexo/inst/0/params/wave s 'square'",
                                                  "/pexo/inst/0/messages/in/notes dd 1 2.5",
                                                  "/pexo/inst/0/presets/load s 'soft'"}))
        << console;
}

} // namespace
