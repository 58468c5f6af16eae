/*
 * Checks the process manager's life: launch, answers on its socket, relaunch after a quit, the
 * limit on relaunches, reboot, and relaunch when a preference changes. The suite shares one
 * manager, so each test first waits until it is running and compares pids and socket paths from
 * before and after an event. Relaunches after a kill are finished on the main thread, which is why
 * relaunched serves the main queues while it waits.
 */
#include "manager/node_process_manager.h"
#include "protocol/zovnode_frame.h"
#include "protocol/zovnode_protocol_connection.h"

#include "node_fixture.h"
#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/wait_until.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace {

using zov_test::console_capture;
using zov_test::temp_folder;
using zov_test::wait_until;

// Keeps just the latest answer, under a lock, because the connection can deliver it while the test
// is polling get.
struct replies {
    std::mutex lock;
    std::string last;
    static void on_data(zovnode_protocol_connection *, t_symbol *type, t_symbol *, t_atom_long status,
                        t_dictionary *payload, void *data)
    {
        auto *r = static_cast<replies *>(data);
        std::string text;
        zovnode_frame_encode(payload, text);
        std::lock_guard<std::mutex> hold(r->lock);
        // Status and JSON are joined into one line; substr(4) drops the length that the encoder
        // writes before the text.
        r->last = std::string(type->s_name) + " " + std::to_string(status) + " " + text.substr(4);
    }
    std::string get()
    {
        std::lock_guard<std::mutex> hold(lock);
        return last;
    }
};

class ProcessManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        connection_classes_init();
        tmp_ = new temp_folder();
        setenv("TMPDIR", tmp_->path().c_str(), 1);
        app_ = nodescript_test::make_test_app();
        // The symbol's earlier binding is kept and put back at the end, so a suite run later in
        // the same program finds it as it was.
        previous_ = gensym("zov")->s_thing;
        gensym("zov")->s_thing = app_;
        node_process_manager_initclass();
    }
    static void TearDownTestSuite()
    {
        // The manager goes first, since it is attached to the application object that is freed
        // below.
        node_process_manager_release();
        gensym("zov")->s_thing = previous_;
        object_free(app_);
        delete tmp_;
    }
    t_object *manager() { return node_process_manager_singleton(); }
    // True once a different, nonzero pid is also reported as running. The pid alone is too early,
    // as a process can exist before it is ready to answer.
    bool relaunched(long old_pid)
    {
        return wait_until([&] {
            nodescript_test::serve_main_queues();
            const long pid = node_process_manager_pid(manager());
            return pid && pid != old_pid && node_process_manager_isrunning(manager());
        });
    }

    static temp_folder *tmp_;
    static t_object *app_;
    static void *previous_;
};

temp_folder *ProcessManagerTest::tmp_ = nullptr;
t_object *ProcessManagerTest::app_ = nullptr;
void *ProcessManagerTest::previous_ = nullptr;

TEST_F(ProcessManagerTest, launches_the_package_script_which_answers_on_its_socket)
{
    ASSERT_NE(manager(), nullptr);
    // The manager is also registered by name, so code without the pointer can find the same
    // object.
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("node_process_manager")), manager());
    ASSERT_TRUE(wait_until([&] { return node_process_manager_isrunning(manager()) == 1; }));
    const std::string socket = node_process_manager_socketpath(manager())->s_name;
    EXPECT_EQ(socket.rfind(tmp_->path() + "/n4z.connections/u", 0), 0u) << socket;
    EXPECT_EQ(socket.substr(socket.size() - 3), "_pm");

    // Passed to the connection as its handler data, so it must outlive c; the connection is freed
    // before the function returns.
    replies r;
    zovnode_protocol_connection *c =
        zovnode_protocol_connection_new(gensym(socket.c_str()), true, nullptr, replies::on_data, &r);
    zovnode_protocol_connection_connect(c);
    ASSERT_TRUE(wait_until([&] { return zovnode_protocol_connection_isconnected(c); }));
    EXPECT_EQ(zovnode_send_control_message(c, gensym("status"), nullptr), 0);
    ASSERT_TRUE(wait_until([&] { return !r.get().empty(); }));
    EXPECT_EQ(r.get().rfind("status 74 ", 0), 0u) << r.get();
    // The answer must carry the pid the manager object reports, which shows that the launched
    // process itself is on the other end of the socket.
    EXPECT_NE(r.get().find("\"pid\" : " + std::to_string(node_process_manager_pid(manager()))), std::string::npos)
        << r.get();
    zovnode_protocol_connection_free(c);
}

TEST_F(ProcessManagerTest, relaunches_five_times_in_a_row_then_stops_until_a_reboot)
{
    ASSERT_TRUE(wait_until([&] { return node_process_manager_isrunning(manager()) == 1; }));
    const std::string first = "Node for Zov process manager quit. Please restart any running node scripts.";
    const std::string again = "Node for Zov process manager quit, will restart";
    const std::string limit = "Node for Zov process manager quit after 5 restarts. Send a nodejs.script object the "
                              "message (script reboot) to manually restart.";
    // Opened before the first kill, so it holds the complete sequence of texts that is compared as
    // a whole below.
    console_capture console;
    for (int quit = 1; quit <= 5; ++quit) {
        const long pid = node_process_manager_pid(manager());
        // The socket name is copied, as each relaunch picks a new path and the symbol read later
        // will be another one.
        const std::string before = node_process_manager_socketpath(manager())->s_name;
        sysprocess_kill(static_cast<int32_t>(pid));
        ASSERT_TRUE(relaunched(pid)) << "quit " << quit;
        EXPECT_NE(node_process_manager_socketpath(manager())->s_name, before);
    }
    // Five quits give six texts: the first quit prints the request to restart scripts and then
    // "will restart", and the four after it print only "will restart".
    std::vector<std::string> expected = {first, again, again, again, again, again};
    EXPECT_EQ(console.texts(), expected);

    console.clear();
    // This is the sixth quit in a row, one more than the limit, so the manager must stay down.
    sysprocess_kill(static_cast<int32_t>(node_process_manager_pid(manager())));
    ASSERT_TRUE(wait_until([&] { return console.size() == 1; }));
    // Nothing can be waited for when nothing should happen. The pause and the served queues give
    // an unwanted relaunch the chance to show itself before the checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    nodescript_test::serve_main_queues();
    EXPECT_EQ(console.texts(), std::vector<std::string>{limit});
    EXPECT_EQ(node_process_manager_isrunning(manager()), 0);

    console.clear();
    // A reboot starts the count afresh: the next quit is treated as a first one again and prints
    // both texts.
    node_process_manager_reboot(manager());
    ASSERT_TRUE(wait_until([&] { return node_process_manager_isrunning(manager()) == 1; }));
    const long pid = node_process_manager_pid(manager());
    sysprocess_kill(static_cast<int32_t>(pid));
    ASSERT_TRUE(relaunched(pid));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{first, again}));
}

TEST_F(ProcessManagerTest, a_change_of_its_preferences_relaunches_the_runtime_and_others_do_not)
{
    ASSERT_TRUE(wait_until([&] { return node_process_manager_isrunning(manager()) == 1; }));
    const long pid = node_process_manager_pid(manager());
    t_symbol *socket = node_process_manager_socketpath(manager());
    // A change of an attribute the manager does not use must leave the process alone, so the pid
    // is the same right after the call.
    object_attr_setlong(app_, gensym("unrelated"), 1);
    EXPECT_EQ(node_process_manager_pid(manager()), pid);
    t_symbol *script = object_attr_getsym(app_, gensym("n4z_process_manager_path"));
    // The value written is the one already there. The write itself causes the relaunch, not a
    // difference in value.
    object_attr_setsym(app_, gensym("n4z_process_manager_path"), script);
    // Checked without waiting: the new pid and socket path are in place when the attribute call
    // returns, and only readiness takes longer.
    EXPECT_NE(node_process_manager_pid(manager()), pid);
    EXPECT_NE(node_process_manager_socketpath(manager()), socket);
    EXPECT_TRUE(wait_until([&] { return node_process_manager_isrunning(manager()) == 1; }));
    // The replaced runtime must be gone, so that two of them never serve side by side.
    EXPECT_EQ(sysprocess_isrunning(static_cast<int32_t>(pid)), 0);
}

// Before the class is registered, or after the end, callers find none.
TEST(ProcessManagerWithout, questions_without_a_manager_answer_nothing)
{
    EXPECT_EQ(node_process_manager_isrunning(nullptr), 0);
    EXPECT_EQ(node_process_manager_pid(nullptr), 0);
    EXPECT_EQ(node_process_manager_socketpath(nullptr), gensym(""));
    // There is nothing to compare here; the call passes if it returns.
    node_process_manager_reboot(nullptr);
}

} // namespace
