/*
 * Checks that a program started as a standalone finds the collective named after its executable,
 * loads its main document once and keeps it open. Setup puts that file in the resources folder
 * beside the test program, and the one test then goes through the start-up calls in order. An
 * external in the collective must be neither found by a search nor loaded.
 */
#include "core/path/collectives/xpcoll.h"
#include "platform/files/files.h"
#include "support/collective_writer.h"
#include "support/kernel_fixture.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zov_test::four_cc;

// Outside the test because the hook is a lambda without captures, as a plain function pointer
// requires.
std::vector<std::string> s_loaded;

// This program runs as a standalone: NAME.zvf lies in its resources folder.
class XpcollStandalone : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The resources folder is created before the kernel starts, and the collective is written
        // to path_resourcespath() once the kernel is up.
        fs::path exe = platform_files_executable();
        resources = exe.parent_path() / "resources";
        fs::create_directories(resources);
        // Not the application build: its start-up would decide whether this
        // is a standalone before the collective below is written.
        zov_test::kernel_init(0x04);
        xpcoll_init();
        zov_test::write_collective((exe.filename().string() + ".zvf").c_str(), path_resourcespath(),
                                   {{"main.zovpat", "JSON", XPCOLL_FLAG_MAIN | XPCOLL_FLAG_LOAD, "{}"},
                                    {"Synth.zvo", "iLaX", XPCOLL_FLAG_EXTRACT, "elf"}});
    }
    static void TearDownTestSuite() { fs::remove_all(resources); }

    // Static because the suite's setup and teardown run without a fixture object.
    static fs::path resources;
};

fs::path XpcollStandalone::resources;

TEST_F(XpcollStandalone, opens_its_collective_and_hides_its_externals)
{
    EXPECT_EQ(single_check(), 1);
    xpcoll_setloadhook([](const char *name, short, uint32_t) -> t_object * {
        s_loaded.push_back(name);
        return nullptr;
    });
    single_open();
    single_checkappforfiles();
    single_checkappforfiles(); // opened once only
    xpcoll_setloadhook(nullptr);
    EXPECT_EQ(s_loaded, std::vector<std::string>{"main.zovpat"});
    // The search expects a name already in lower case, which xpcoll_lowername supplies.
    t_xpcoll *x = xpcoll_findname(xpcoll_lowername("main.zovpat"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->c_refcount, 1) << "kept for the life of the process";
    char name[MAX_PATH_CHARS] = "Synth.zvo";
    short path = 0;
    uint32_t type = 0;
    // The entry does exist in the collective, so -1 shows that it is being hidden.
    EXPECT_EQ(xpcoll_filesearch(name, xpcoll_getvol(x), &path, &type, nullptr, 0, nullptr), -1);
    EXPECT_EQ(xpcoll_extload("Synth.zvo", gensym("synth"), xpcoll_getvol(x)), -1);
    EXPECT_EQ(x->c_temppath, 0) << "externals are not extracted either";
}

} // namespace
