// Input queued while the child's control connection is not up goes out
// before any sent after it came up, whole and in order, against a manager
// script of the test's own whose control socket listens only when told.
#include "child/node_child_process_interface.h"
#include "manager/node_process_manager.h"
#include "protocol/zovnode_frame.h"

#include "node_fixture.h"
#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/wait_until.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::temp_folder;
using zov_test::wait_until;

// Sends 4000 numbers through one child interface, half before its control connection is up and
// half just after, and checks that they come back complete and in order. Each number goes in at
// the inlet and returns through the data callback, which appends it to a list. The test polls that
// list while the callback fills it, so every access takes the lock. The main queues are served
// only in the last wait, which keeps the first half queued while the second half is sent.
struct outlets {
    std::mutex lock;
    std::vector<std::string> values;
    bool start = false;

    static void on_data(node_child_process_interface *, t_symbol *type, t_symbol *, t_atom_long,
                        t_dictionary *payload, void *data)
    {
        // The last argument given to the interface's constructor comes back here as the data
        // pointer, so the collector must outlive the interface.
        auto *x = static_cast<outlets *>(data);
        std::lock_guard<std::mutex> hold(x->lock);
        if (type == gensym("start")) {
            x->start = true;
            return;
        }
        if (type != gensym("outlet"))
            return;
        // The numbers sent start at 1, so a 0 left here by a payload without a value would show up
        // as a mismatch.
        t_atom_long v = 0;
        dictionary_getlong(payload, gensym("value"), &v);
        x->values.push_back(std::to_string(v));
    }
    size_t size()
    {
        std::lock_guard<std::mutex> hold(lock);
        return values.size();
    }
    bool started()
    {
        std::lock_guard<std::mutex> hold(lock);
        return start;
    }
};

TEST(ChildInterfaceQueue, queued_input_goes_out_first_and_all_of_it_arrives_in_order)
{
    zov_test::kernel_init();
    connection_classes_init();
    temp_folder tmp;
    // The environment is set before the manager starts, because a process inherits it at creation.
    setenv("TMPDIR", tmp.path().c_str(), 1);
    setenv("N4Z_PACKAGE_SOURCE", (std::string(ZOV_NODE_FOR_ZOV_PACKAGE) + "/source").c_str(), 1);
    const std::string fake = std::string(ZOV_NODESCRIPT_FIXTURES) + "/late_control_manager.js";
    t_object *app = nodescript_test::make_test_app(fake.c_str());
    // The app holding the script path is hooked to the symbol before the manager class is
    // initialised, so it is already in place when the manager starts.
    gensym("zov")->s_thing = app;
    node_process_manager_initclass();
    ASSERT_TRUE(wait_until([] { return node_process_manager_isrunning(node_process_manager_singleton()) != 0; }));

    console_capture console;
    outlets got;
    node_child_process_interface *x = node_child_process_interface_new(
        nullptr, gensym("/tmp/none.js"), nullptr, outlets::on_data, nullptr, nullptr, &got);
    // Being connected is not yet the running state: the check after the first batch still expects
    // the process not to be running.
    ASSERT_TRUE(wait_until([&] { return node_child_process_interface_is_connected(x); }));
    ASSERT_EQ(node_child_process_interface_start(x, 0, 0, nullptr, nullptr, 0, nullptr, 0, nullptr), 0);
    ASSERT_TRUE(wait_until([&] { return got.started(); }));

    // More than a socket's buffer takes at once on either side of the
    // connection coming up.
    constexpr long k_each = 2000;
    // The counter is shared by both calls of the lambda, so the first sends 1 to 2000 and the
    // second 2001 to 4000. A failed assertion inside it leaves only the lambda, not the test.
    long next = 1;
    auto send = [&](long count) {
        for (long end = next + count; next < end; ++next) {
            t_atom a;
            atom_setlong(&a, next);
            ASSERT_EQ(node_child_process_interface_inlet(x, 1, &a), 0);
        }
    };
    send(k_each);
    // Still not running after the whole first batch, so all of it went in before the control
    // connection came up.
    EXPECT_FALSE(node_child_process_interface_is_process_running(x));
    ASSERT_EQ(node_child_process_interface_status(x), 0); // the control socket listens
    ASSERT_TRUE(wait_until([&] { return node_child_process_interface_is_process_running(x); }));
    // The queue's flush has not run on the main thread yet.
    send(k_each);
    // Each poll serves the main queues, which lets the pending flush run. Waiting for the full
    // count alone would not prove the order, so the list is compared afterwards.
    ASSERT_TRUE(wait_until([&] {
        nodescript_test::serve_main_queues();
        return got.size() >= static_cast<size_t>(2 * k_each);
    }));
    std::vector<std::string> expected;
    for (long i = 1; i <= 2 * k_each; ++i)
        expected.push_back(std::to_string(i));
    {
        std::lock_guard<std::mutex> hold(got.lock);
        EXPECT_EQ(got.values, expected);
    }
    EXPECT_EQ(console.texts(), std::vector<std::string>{});

    // The interface is freed before the manager is released, and the app is unhooked from the
    // symbol before it is freed, so the symbol never points to a dead object.
    node_child_process_interface_free(x);
    node_process_manager_release();
    gensym("zov")->s_thing = nullptr;
    object_free(app);
}

} // namespace
