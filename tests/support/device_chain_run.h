// The program plays the sine external through a chain of device boxes,
// found by name, into the offline driver's file: what reached its console
// (reference-page notes left out) and the frames it played.
#pragma once

#include "support/log_files.h"
#include "support/offline_play.h"
#include "support/program_run.h"
#include "support/sine_patchers.h"
#include "support/sound_files.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zov_test {

struct device_chain_run {
    int status = -1; // the program's exit status
    std::string console;
    std::string errors; // its standard error
    sound_file played;
};

// The sine at hz into the first box's left inlet (and its right one with
// both_inlets), each box's two outlets into the next one's two inlets, the
// last one's into "dac~ 1 2"; the program quits once it has played a
// second at the driver's rate.
inline device_chain_run play_sine_through(int hz, const std::vector<std::string> &boxes, bool both_inlets)
{
    namespace fs = std::filesystem;
    temp_home home;
    temp_folder files;
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/zovtest.osc~.zvo",
                                 fs::path(files.path()) / "zovtest.osc~.zvo");
    const std::string wav = (fs::path(files.path()) / "out.wav").string();
    const std::string start = "; dsp offlinefile " + wav + "; dsp attr_drivername offline; dsp start";
    std::string text = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
                       patcher_box(1, "newobj", "loadbang", 20) + ", " + patcher_box(2, "message", start, 60) + ", " +
                       patcher_box(3, "newobj", "zovtest.osc~ " + std::to_string(hz), 100);
    const int count = static_cast<int>(boxes.size());
    for (int k = 0; k < count; ++k)
        text += ", " + patcher_box(4 + k, "newobj", boxes[static_cast<size_t>(k)], 140 + 40 * k);
    text += ", " + patcher_box(4 + count, "newobj", "dac~ 1 2", 140 + 40 * count) + R"(], "lines": [)" +
            patcher_line(1, 0, 2, 0) + ", " + patcher_line(3, 0, 4, 0);
    if (both_inlets)
        text += ", " + patcher_line(3, 0, 4, 1);
    for (int k = 0; k < count; ++k)
        text += ", " + patcher_line(4 + k, 0, 5 + k, 0) + ", " + patcher_line(4 + k, 1, 5 + k, 1);
    text += "]}}";
    const std::string patcher = (fs::path(files.path()) / "chain.zovpat").string();
    std::ofstream(patcher) << text;

    device_chain_run run;
    const std::string out = (fs::path(files.path()) / "out.txt").string();
    run.status = play_until_frames({patcher}, files.path(), out, wav, 44100);
    run.console = without_refpage_notes(read_file(out));
    run.errors = read_file(errors_file(out));
    run.played = read_played_stereo(wav);
    return run;
}

// The program ran to its end with a silent console and wrote a stereo file
// at rate.
inline ::testing::AssertionResult played_cleanly(const device_chain_run &run, int rate)
{
    if (run.status != 0)
        return ::testing::AssertionFailure() << "exit status " << run.status << ": " << run.console << run.errors;
    if (!run.console.empty())
        return ::testing::AssertionFailure() << "console: " << run.console;
    const SF_INFO &info = run.played.info;
    if (info.frames <= 0 || info.channels != 2 || info.samplerate != rate)
        return ::testing::AssertionFailure() << info.frames << " frames, " << info.channels << " channels at "
                                             << info.samplerate;
    return ::testing::AssertionSuccess();
}

} // namespace zov_test
