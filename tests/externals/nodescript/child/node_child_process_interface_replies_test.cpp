// The interface against a manager script of the test's own, which sends
// what ours never does.
#include "child/node_child_process_interface.h"
#include "manager/node_process_manager.h"

#include "node_fixture.h"
#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/wait_until.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::temp_folder;
using zov_test::wait_until;

// Runs one child interface against a scripted manager that sends a prefixed control path and
// malformed replies, then judges the outcome by the running state and the console. The helper
// looks for an exact line anywhere in the captured text, so the order of the warnings does not
// matter. The capture starts once the manager is up, which keeps earlier output out of the count.
bool has(const console_capture &console, const std::string &text)
{
    const auto texts = console.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(ChildInterfaceReplies, strips_the_named_pipe_prefix_and_warns_of_malformed_replies)
{
    zov_test::kernel_init();
    connection_classes_init();
    temp_folder tmp;
    // Both variables must be set before the manager process is created, since it inherits them
    // only then.
    setenv("TMPDIR", tmp.path().c_str(), 1);
    setenv("N4Z_PACKAGE_SOURCE", (std::string(ZOV_NODE_FOR_ZOV_PACKAGE) + "/source").c_str(), 1);
    const std::string fake = std::string(ZOV_NODESCRIPT_FIXTURES) + "/fake_manager.js";
    t_object *app = nodescript_test::make_test_app(fake.c_str());
    gensym("zov")->s_thing = app;
    node_process_manager_initclass();
    ASSERT_TRUE(wait_until([] { return node_process_manager_isrunning(node_process_manager_singleton()) != 0; }));

    console_capture console;
    // No callbacks are given, so the replies have to be handled without any receiver on this side.
    node_child_process_interface *x =
        node_child_process_interface_new(nullptr, gensym("/tmp/none.js"), nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wait_until([&] { return node_child_process_interface_is_connected(x); }));
    ASSERT_EQ(node_child_process_interface_start(x, 1, 0, nullptr, nullptr, 0, nullptr, 0, nullptr), 0);
    // Ready only when the stripped path reached the fake's control socket.
    ASSERT_TRUE(wait_until([&] { return node_child_process_interface_is_process_running(x); }));
    // This waits for two console lines of any text; which ones they are is checked below.
    ASSERT_TRUE(wait_until([&] { return console.size() >= 2; }));
    // The replies that should change nothing give no signal to wait for, so a fixed pause gives
    // them time to arrive before the running state is checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(has(console, "Received badly formatted response from node process manager (stop: missing id)"));
    EXPECT_TRUE(has(console, "Received badly formatted response from node process manager (restarted: missing id)"));
    // A terminated of an unknown id and an error without its dictionary
    // (no error handler here) change nothing.
    EXPECT_TRUE(node_child_process_interface_is_process_running(x));

    // Teardown runs from the inside out: the interface, then the manager it talks to, then the
    // app, which is unhooked before it is freed.
    node_child_process_interface_free(x);
    node_process_manager_release();
    gensym("zov")->s_thing = nullptr;
    object_free(app);
}

} // namespace
