// The bundles the project delivers sit in the programs' externals folder:
// each program finds one there by its class name through the search path,
// with nothing in the patcher's own folder.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(path_searchpath_program_test, every_program_finds_a_bundle_of_its_externals_folder_by_name)
{
    const struct {
        const char *label;
        std::string program;
    } rows[] = {
        {"zov", zov_test::zov_program()},
        {"development", zov_test::zov_development_program()},
        {"midiloop", zov_test::zov_midiloop_program()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        zov_test::temp_home home;
        zov_test::temp_folder files;
        std::ofstream(files / "delivered.zovpat")
            << R"({"patcher":{"boxes":[{"box":{"id":"obj-1","zovclass":"newobj","text":"zovtest.delivered",)"
               R"("patching_rect":[0,0,100,20]}}],"lines":[]}})";
        const std::string out = home / "stdout.txt";
        pid_t pid = zov_test::start_other_program_with_env(row.program, {"--quit-after", "0", "delivered.zovpat"},
                                                           files.path(), out, {});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
        EXPECT_EQ(zov_test::read_file(out), "zovtest.delivered: made\n");
    }
}

} // namespace
