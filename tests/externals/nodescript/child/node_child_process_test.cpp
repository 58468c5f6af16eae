/*
 * Checks a child process object by itself, with no manager and no script running. Each test makes
 * a new object in its own temporary folder, then looks at the output socket paths it picked or at
 * the calls it must refuse. Refusals show up as a return of -1, a console text, or both.
 */
#include "child/node_child_process.h"

#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::temp_folder;

class ChildProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        connection_classes_init();
    }
    void SetUp() override
    {
        // Set before the object is made, because its socket paths already lie in this folder when
        // the constructor returns.
        setenv("TMPDIR", dir_.path().c_str(), 1);
        child_ = node_child_process_new(nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(child_, nullptr);
    }
    void TearDown() override { node_child_process_free(child_); }

    temp_folder dir_;
    node_child_process *child_ = nullptr;
};

TEST_F(ChildProcessTest, listens_on_fresh_output_sockets_in_the_socket_folder)
{
    const std::string folder = dir_.path() + "/n4z.connections/u";
    const std::string out = node_child_process_stdio_url_get(child_, gensym("stdio"))->s_name;
    const std::string err = node_child_process_stdio_url_get(child_, gensym("stderr"))->s_name;
    EXPECT_EQ(out.rfind(folder, 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 6), "_stdio");
    EXPECT_EQ(err.substr(err.size() - 7), "_stderr");
    // Only the names stdio and stderr are asked for with success here; an unknown stream name
    // gives a null symbol.
    EXPECT_EQ(node_child_process_stdio_url_get(child_, gensym("other")), nullptr);
}

TEST_F(ChildProcessTest, refuses_to_connect_without_an_id_or_a_pid_and_stdin_without_a_ready_process)
{
    console_capture console;
    // The id is checked before the pid: the first call complains about the id, and the same call
    // after set_id complains about the pid.
    EXPECT_EQ(node_child_process_connect(child_, gensym("/tmp/none")), -1);
    node_child_process_set_id(child_, gensym("c1"));
    EXPECT_EQ(node_child_process_connect(child_, gensym("/tmp/none")), -1);
    // A second id draws a warning but still replaces the first, as the c2 read back below shows.
    node_child_process_set_id(child_, gensym("c2"));
    EXPECT_EQ(node_child_process_get_id(child_), gensym("c2"));
    EXPECT_FALSE(node_child_process_isrunning(child_));
    EXPECT_EQ(node_child_process_stdin(child_, "x\n", 2), -1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{
                                   "Can't connect a child process without setting its process manager ID",
                                   "Can't connect a child process without setting its PID",
                                   "Trying to set the process_id for a child process, but it already has one",
                                   "Can't send data to stdin: no ready process",
                               }));
}

} // namespace
