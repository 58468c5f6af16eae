// The examples folder opened in the editing program, the program a user
// opens them with: each patcher loads with every box made and runs its load.
#include "tests/app/editor_program_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(editor_examples, every_example_loads_and_runs_in_the_editing_program)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::editor_home home;
    std::vector<std::string> files;
    for (const char *name : {"hello.zovpat", "synth-presets.zovpat", "midi-mappings.zovpat", "osc-send.zovpat"})
        files.push_back(zov_test::editor_source_file(std::string("examples/") + name));
    // The log keeps each printed row's text; the last file's load prints last.
    const zov_test::editor_run run = home.run_until("] 25.\n", files);
    ASSERT_EQ(run.status, 0) << run.log;
    for (const char *row : {"] 1\n", "] bang\n", "] 0.8\n"})
        EXPECT_NE(run.log.find(row), std::string::npos) << row << "\n" << run.log;
    for (const char *fault : {"No such object", "can't load", "patchcord outlet out of range"})
        EXPECT_EQ(run.log.find(fault), std::string::npos) << fault << "\n" << run.log;
}

}
