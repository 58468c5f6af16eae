// The program's folder keeps working moved away from the build tree: a
// bundle that links a shared library of the program's (the geometry bundle
// and the matrix engine layer) finds it relative to itself. A child of this
// program, in a mount name space of its own, sees the folder at another
// place and the build tree empty, then loads the geometry bundle from there.
#include "core/object/classes/external_load.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/search_path.h"
#include "zov/class.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr const char *kMovedVariable = "ZOVTEST_MOVED_FOLDER";
constexpr const char *kEmptyVariable = "ZOVTEST_EMPTY_FOLDER";
// The child's exit status when it may not make a mount name space.
constexpr int kNotPermitted = 77;

std::string build_dir()
{
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    return build ? build : ".";
}

// Run by the test below in a process of its own.
TEST(program_folder_moved_child, DISABLED_loads_the_geometry_bundle_from_the_moved_folder)
{
    const char *moved = std::getenv(kMovedVariable);
    const char *empty = std::getenv(kEmptyVariable);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(empty, nullptr);
    // Before anything else, while this is the only thread: the name space
    // is the calling thread's.
    const auto permitted = [](const char *step, int result) {
        if (result != 0 && (errno == EPERM || errno == EACCES)) {
            std::printf("%s: %s\n", step, std::strerror(errno));
            std::fflush(stdout);
            std::_Exit(kNotPermitted);
        }
        return result;
    };
    ASSERT_EQ(permitted("unshare", unshare(CLONE_NEWNS)), 0) << std::strerror(errno);
    // Nothing of what follows reaches the parent's name space.
    ASSERT_EQ(permitted("mount", mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)), 0)
        << std::strerror(errno);
    const std::string bin = build_dir() + "/app/bin";
    ASSERT_EQ(permitted("mount", mount(bin.c_str(), moved, nullptr, MS_BIND, nullptr)), 0) << std::strerror(errno);
    ASSERT_EQ(permitted("mount", mount(empty, build_dir().c_str(), nullptr, MS_BIND, nullptr)), 0)
        << std::strerror(errno);
    ASSERT_FALSE(std::filesystem::exists(bin)) << "the build tree is hidden";
    // The layer is not in this process yet: the bundle has to find it.
    ASSERT_EQ(dlopen("libzovvidra.so", RTLD_NOW | RTLD_NOLOAD), nullptr);

    zov_test::kernel_init();
    const std::string externals = std::string(moved) + "/externals";
    zov_test::search_path_set({externals});
    zov_test::console_capture console;
    EXPECT_EQ(external_load("vdr.geometry.zvo", zov_test::folder_id(externals), gensym("vdr.geometry")), 0);
    for (const std::string &text : console.texts())
        std::printf("%s\n", text.c_str());
    EXPECT_NE(class_findbyname(gensym("box"), gensym("vdr.geom.shape")), nullptr);
    // From the moved folder's Frameworks.
    void *layer = dlopen("libzovvidra.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(layer, nullptr);
    link_map *map = nullptr;
    ASSERT_EQ(dlinfo(layer, RTLD_DI_LINKMAP, &map), 0);
    EXPECT_EQ(std::filesystem::canonical(map->l_name),
              std::filesystem::canonical(std::filesystem::path(moved) / "Frameworks/libzovvidra.so"));
    dlclose(layer);
    std::fflush(stdout);
}

TEST(program_folder_moved_test, the_geometry_bundle_loads_from_the_program_folder_moved_with_the_build_tree_hidden)
{
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    zov_test::temp_folder work;
    const std::string moved = work / "moved";
    const std::string empty = work / "empty";
    std::filesystem::create_directories(moved);
    std::filesystem::create_directories(empty);
    const std::string out = work / "child.txt";
    // The child's logs go where it can still write them.
    const pid_t pid = zov_test::start_other_program_with_env(
        self,
        {"--gtest_also_run_disabled_tests",
         "--gtest_filter=program_folder_moved_child.DISABLED_loads_the_geometry_bundle_from_the_moved_folder"},
        work.path(), out,
        {std::string(kMovedVariable) + "=" + moved, std::string(kEmptyVariable) + "=" + empty,
         "ZOV_LOG_FOLDER=" + work / "logs/", "ZOV_RECOVERY_FOLDER=" + work / "recovery/"});
    ASSERT_GT(pid, 0);
    const int status = zov_test::finish_program(pid, 120s);
    const std::string text = zov_test::read_file(out);
    if (status == kNotPermitted)
        GTEST_SKIP() << "no mount name space may be made here: " << text;
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text.find("unable to load"), std::string::npos) << text;
}

} // namespace
