// The programs load their MIDI drivers from the "mididrivers" folder beside
// them: zov its "coremidi" (usable without a sequencer: no ports, no
// error), zov-midiloop only the loopback driver. Each writes its driver's
// preference file at quit.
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
        const std::vector<std::string> env = {"HOME=" + home.path(), "XDG_DATA_HOME=" + (home / ".local/share"),
                                              "XDG_DOCUMENTS_DIR=" + (home / "Documents"),
                                              "XDG_DATA_DIRS=" + (home / "missing") + ":" + (home / "shared")};
        pid_t pid = zov_test::start_other_program_with_env(c.program, {"--quit-after", "0", "bangs.zovpat"}, fixtures,
                                                           out, env);
        ASSERT_GT(pid, 0) << c.label;
        const int status = zov_test::finish_program(pid, 60s);
        EXPECT_EQ(zov_test::read_file(out) + "exit " + std::to_string(status) + "\n", expected) << c.label;
        std::string text;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(home.path()))
            if (entry.path().filename() == c.prefs)
                text = zov_test::read_file(entry.path().string());
        std::replace(text.begin(), text.end(), '\r', '\n');
        EXPECT_EQ(text.rfind("zov midi driverselect", 0), 0u) << c.label << ": " << text;
        if (*c.port_line)
            EXPECT_NE(text.find(c.port_line), std::string::npos) << c.label << ": " << text;
    }
}

}
