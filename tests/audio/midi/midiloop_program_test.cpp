// The programs load their MIDI drivers from the "mididrivers" folder beside
// them: zov its "coremidi" (usable without a sequencer: no ports, no
// error), zov-midiloop only the loopback driver. Each writes its driver's
// preference file at quit. Under zov-midiloop the fixtures of
// tests/fixtures/patchers/midiloop send to the port "loop" and print what
// the input boxes hear back; each NAME.zovpat's standard output and
// "exit N" must equal NAME.expected.
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::vector<std::string> home_env(const zov_test::temp_home &home)
{
    return {"HOME=" + home.path(), "XDG_DATA_HOME=" + (home / ".local/share"),
            "XDG_DOCUMENTS_DIR=" + (home / "Documents"),
            "XDG_DATA_DIRS=" + (home / "missing") + ":" + (home / "shared")};
}

struct program_case {
    const char *label;
    std::string program;
    const char *prefs;     // the file written at quit
    const char *port_line; // a line it must hold, or ""
};

TEST(midiloop_program, each_program_runs_a_patcher_with_its_driver)
{
    const std::string fixtures = (zov_test::fixtures_root() / "patchers").string();
    const std::string expected = zov_test::read_file(fixtures + "/bangs.expected");
    const std::vector<program_case> cases = {
        {"zov", zov_test::zov_program(), "midi@coremidi.txt", ""},
        {"zov-midiloop", zov_test::zov_midiloop_program(), "midi@zovloopmidi.txt", "#SM portenable loop 1 0;"},
    };
    for (const program_case &c : cases) {
        zov_test::temp_home home;
        const std::string out = home / "stdout.txt";
        pid_t pid = zov_test::start_other_program_with_env(c.program, {"--quit-after", "0", "bangs.zovpat"}, fixtures,
                                                           out, home_env(home));
        ASSERT_GT(pid, 0) << c.label;
        const int status = zov_test::finish_program(pid, 60s);
        EXPECT_EQ(zov_test::read_file(out) + "exit " + std::to_string(status) + "\n", expected) << c.label;
        std::string text;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(home.path()))
            if (entry.path().filename() == c.prefs)
                text = zov_test::read_file(entry.path().string());
        std::replace(text.begin(), text.end(), '\r', '\n');
        EXPECT_EQ(text.rfind("zov midi driverselect", 0), 0u) << c.label << ": " << text;
        if (*c.port_line) {
            EXPECT_NE(text.find(c.port_line), std::string::npos) << c.label << ": " << text;
        }
    }
}

TEST(midiloop_program, midi_sent_to_the_loop_comes_back_to_the_input_boxes)
{
    const std::string fixtures = (zov_test::fixtures_root() / "patchers" / "midiloop").string();
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(fixtures))
        if (entry.path().extension() == ".zovpat")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    for (const std::string &name : names) {
        zov_test::temp_home home;
        const std::string out = home / "stdout.txt";
        pid_t pid = zov_test::start_other_program_with_env(zov_test::zov_midiloop_program(),
                                                           {"--quit-after", "500", name + ".zovpat"}, fixtures, out,
                                                           home_env(home));
        ASSERT_GT(pid, 0) << name;
        const int status = zov_test::finish_program(pid, 60s);
        EXPECT_EQ(zov_test::read_file(out) + "exit " + std::to_string(status) + "\n",
                  zov_test::read_file(fixtures + "/" + name + ".expected"))
            << name;
    }
}

}
