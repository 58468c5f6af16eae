// A patcher holding only a class that a bundle of another name provides:
// the program finds the bundle through its start-up object mappings.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(objectmappings_program_test, a_patcher_of_one_class_of_a_bundle_of_another_name_loads_it)
{
    for (const char *cls : {"vdr.geom.shape", "vdr.scanwrap"}) {
        SCOPED_TRACE(cls);
        zov_test::temp_home home;
        zov_test::temp_folder files;
        // The box, then the program's list of the external classes it holds.
        std::ofstream(files / "one.zovpat")
            << R"({"patcher":{"boxes":[{"box":{"id":"obj-1","zovclass":"newobj","text":")" << cls
            << R"(","patching_rect":[0,0,100,20]}},)"
               R"({"box":{"id":"obj-2","zovclass":"newobj","text":"loadbang","patching_rect":[0,40,100,20]}},)"
               R"({"box":{"id":"obj-3","zovclass":"message","text":"; zov externs","patching_rect":[0,80,100,20]}}],)"
               R"("lines":[{"patchline":{"source":["obj-2",0],"destination":["obj-3",0]}}]}})";
        const std::string out = home / "stdout.txt";
        const pid_t pid = zov_test::start_program_with_env({"--quit-after", "0", "one.zovpat"}, files.path(), out, {});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(zov_test::finish_program(pid, 120s), 0);
        const std::string console = zov_test::read_file(out);
        EXPECT_EQ(console.find("No such object"), std::string::npos) << console;
        EXPECT_NE(console.find(std::string("/") + cls + "\n"), std::string::npos) << console;
    }
}

} // namespace
