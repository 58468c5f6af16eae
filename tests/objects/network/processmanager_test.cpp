// Helper server processes: the built zov program started with --sms.
#include "core/object/interfaces/logging_support.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/remote.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace zov_test;

// The program that helpers run is chosen by ZOV_HELPER_PROGRAM, which belongs to the whole
// process. Tests that change it call SetUpTestSuite again at their end to put the built program
// back.
class ProcessManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        // Classes only: a run-time process without --sms serves nothing.
        zovremote_init("processmanager_test", 2);
        // Without ZOV_TEST_BINARY_DIR the path becomes ./app/bin/zov, relative to the current
        // directory.
        const char *dir = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string program = std::string(dir ? dir : ".") + "/app/bin/zov";
        setenv("ZOV_HELPER_PROGRAM", program.c_str(), 1);
    }
};

TEST_F(ProcessManagerTest, one_helper_per_key_until_its_last_client_leaves)
{
    // Only the addresses of a and b matter: they tell the two clients apart.
    int a = 0, b = 0;
    t_symbol *key = gensym("processmanager_test_key");
    EXPECT_EQ(zovprocessmanager_getpid(key), 0);
    const long pid = zovprocessmanager_addclient(&a, key);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(zovprocessmanager_addclient(&b, key), pid);
    EXPECT_EQ(zovprocessmanager_getpid(key), pid);

    // The helper serves objects of its own.
    t_object *app = remote_object_get(zovserver_getremoteurl(pid)->s_name, gensym("zov"));
    ASSERT_NE(app, nullptr);
    long count = 0;
    // The call allocates the value array, so it is freed below with sysmem_freeptr.
    t_atom *values = nullptr;
    EXPECT_EQ(remote_object_attr_getvalueof(app, gensym("oscsendudpport"), &count, &values), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(atom_getlong(values), 30337);
    sysmem_freeptr(values);
    object_free(app);

    // The answer is -1 whether clients remain, the caller is unknown or the last one leaves, so
    // the process and key checks are what tell these cases apart.
    EXPECT_EQ(zovprocessmanager_removeclient(&a, key), -1);
    EXPECT_TRUE(sysprocess_isrunning(static_cast<int32_t>(pid)));
    EXPECT_EQ(zovprocessmanager_removeclient(&a, key), -1); // not a client any more
    // The last client: the helper is told to quit and the key forgotten.
    EXPECT_EQ(zovprocessmanager_removeclient(&b, key), -1);
    EXPECT_EQ(zovprocessmanager_getpid(key), 0);
    // The helper ends in its own time after being told to quit, so its end is waited for.
    EXPECT_TRUE(wait_until([&] { return !sysprocess_isrunning(static_cast<int32_t>(pid)); }));
}

TEST_F(ProcessManagerTest, a_helper_that_cannot_start_leaves_the_client_registered)
{
    setenv("ZOV_HELPER_PROGRAM", "/nonexistent/zov", 1);
    int a = 0;
    t_symbol *key = gensym("processmanager_test_missing");
    // A failed start answers 0, the same value getpid gives for a key without a helper.
    EXPECT_EQ(zovprocessmanager_addclient(&a, key), 0);
    EXPECT_EQ(zovprocessmanager_getpid(key), 0);
    EXPECT_EQ(zovprocessmanager_removeclient(&a, key), -1);
    SetUpTestSuite();
}

// The helper is started at this process's log level: a stand-in program
// writes the arguments it was given and ends.
TEST_F(ProcessManagerTest, a_helper_is_started_with_the_log_level_of_this_process)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pm_args_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "helper.sh").string(), out = (dir / "args").string();
    // The arguments go to a .part file that is then renamed, so the file waited for below appears
    // only when complete. "$*" joins them with spaces on one line.
    write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + out + ".part' && mv '" + out + ".part' '" + out + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("ZOV_HELPER_PROGRAM", script.c_str(), 1);
    const long level = logging_get_loglevel();
    struct row {
        long level;
        const char *args;
    } rows[] = {{3, "--sms --log warn\n"}, {0, "--sms --log trace\n"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.args);
        // The previous row's file has to go, or the wait would succeed at once and read the old
        // arguments.
        std::filesystem::remove(out);
        logging_set_loglevel(r.level);
        int a = 0;
        t_symbol *key = gensym("processmanager_test_args");
        // The answer is not checked, as the script serves nothing; only its arguments count.
        zovprocessmanager_addclient(&a, key);
        ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(out); }));
        EXPECT_EQ(read_file(out), r.args);
        // Both rows use the same key, so the client must leave before the next row can start a
        // helper at its own level.
        zovprocessmanager_removeclient(&a, key);
    }
    // The level is shared by the whole process, so the one saved before the rows is put back.
    logging_set_loglevel(level);
    std::filesystem::remove_all(dir);
    SetUpTestSuite();
}

}
