/*
 * Runs a child process interface against a live process manager and the echo.js script, and checks
 * what its owner hears. The suite shares one manager and one application object, while each test
 * gets its own interface and its own log. SetUp waits for the manager and then for the connection;
 * a test that needs a child calls start afterwards. Input goes in through the inlet call, and what
 * comes back passes through four handlers into owner_log as text rows, which the tests poll. Some
 * work is posted to the main thread, so many waits serve the main queues between looks.
 */
#include "child/node_child_process_interface.h"
#include "manager/node_manager_paths.h"
#include "manager/node_process_manager.h"
#include "protocol/zovnode_frame.h"

#include "node_fixture.h"
#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/wait_until.h"
#include "zov/atom.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::temp_folder;
using zov_test::wait_until;

// Everything the owner's handlers received, as text rows.
struct owner_log {
    // The methods that touch rows hold this lock, because handlers can add rows while the test
    // body is looking for one.
    std::mutex lock;
    std::vector<std::string> rows;

    // Hands out a copy, so iterators and positions taken from it stay valid while handlers go on
    // adding rows.
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return rows;
    }

    void add(const std::string &row)
    {
        std::lock_guard<std::mutex> hold(lock);
        rows.push_back(row);
    }
    bool has(const std::string &row)
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }
    // rfind with start 0 can match only at the beginning, so this is a prefix test that does not
    // search the whole row.
    bool has_prefix(const std::string &prefix)
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::any_of(rows.begin(), rows.end(), [&](const std::string &r) { return r.rfind(prefix, 0) == 0; });
    }

    // Reuses the wire encoder to get comparable text. The encoder puts a 4-byte length before the
    // JSON, which is cut off here; a result of 4 bytes or fewer gives an empty string.
    static std::string json(t_dictionary *d)
    {
        std::string f;
        zovnode_frame_encode(d, f);
        return f.size() > 4 ? f.substr(4) : "";
    }
    // The data pointer is the owner_log that SetUp passes as the last argument of
    // node_child_process_interface_new. The same holds for the other handlers.
    static void on_state(node_child_process_interface *, t_symbol *state, void *data)
    {
        static_cast<owner_log *>(data)->add(std::string("state ") + state->s_name);
    }
    static void on_data(node_child_process_interface *, t_symbol *type, t_symbol *, t_atom_long status,
                        t_dictionary *payload, void *data)
    {
        static_cast<owner_log *>(data)->add(std::string("data ") + type->s_name + " " + std::to_string(status) +
                                            " " + json(payload));
    }
    // The text is taken by its length, so it need not end in a zero byte.
    static void on_output(node_child_process_interface *, t_symbol *stream, const char *text, long length,
                          void *data)
    {
        static_cast<owner_log *>(data)->add(std::string(stream->s_name) + " " +
                                            std::string(text, static_cast<size_t>(length)));
    }
    static void on_error(node_child_process_interface *, t_symbol *type, t_symbol *, t_dictionary *error,
                         void *data)
    {
        static_cast<owner_log *>(data)->add(std::string("error ") + type->s_name + " " + json(error));
    }
};

t_atom sym(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

t_atom num(long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

class ChildInterfaceTest : public ::testing::Test {
protected:
    // The order matters: TMPDIR must be set before the manager starts, since its socket folder is
    // derived from it, and the application object must hang on the symbol zov before
    // node_process_manager_initclass runs.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        connection_classes_init();
        tmp_ = new temp_folder();
        setenv("TMPDIR", tmp_->path().c_str(), 1);
        app_ = nodescript_test::make_test_app();
        gensym("zov")->s_thing = app_;
        node_process_manager_initclass();
    }
    static void TearDownTestSuite()
    {
        node_process_manager_release();
        // Checked after the manager is released and while the folder name is still known. Children
        // are recognised by that folder, so one that outlives its manager fails the suite here.
        EXPECT_TRUE(nodescript_test::script_children_ended(node_manager_socket_folder(tmp_->path().c_str())));
        // Cleared before the object is freed, so the symbol never points at freed memory.
        gensym("zov")->s_thing = nullptr;
        object_free(app_);
        delete tmp_;
    }
    void SetUp() override
    {
        // A test before this one may have killed the manager, so its relaunch can still be under
        // way when this test begins.
        ASSERT_TRUE(wait_until([] { return node_process_manager_isrunning(node_process_manager_singleton()); }));
        const std::string script = std::string(ZOV_NODESCRIPT_FIXTURES) + "/echo.js";
        x_ = node_child_process_interface_new(nullptr, gensym(script.c_str()), owner_log::on_state,
                                              owner_log::on_data, owner_log::on_output, owner_log::on_error, &log_);
        ASSERT_TRUE(wait_until([&] { return log_.has("state connected"); }));
    }
    // The interface holds a pointer to log_, so it is freed here, before the fixture and its log
    // are destroyed.
    void TearDown() override { node_child_process_interface_free(x_); }
    // Returns once the child counts as running, not merely once the request was sent. A restart of
    // 1 asks for a child that is brought back after it quits; 0 is used where no such return is
    // wanted.
    void start(long restart)
    {
        ASSERT_EQ(node_child_process_interface_start(x_, restart, 0, nullptr, nullptr, 0, nullptr, 0, nullptr), 0);
        ASSERT_TRUE(wait_until([&] {
            nodescript_test::serve_main_queues();
            return node_child_process_interface_is_process_running(x_);
        }));
    }
    // Waits for one exact row and serves the main queues on each look, so rows that depend on
    // posted work can arrive as well.
    bool eventually(const std::string &row)
    {
        return wait_until([&] {
            nodescript_test::serve_main_queues();
            return log_.has(row);
        });
    }

    static temp_folder *tmp_;
    static t_object *app_;
    // GoogleTest builds a new fixture object for each test, so the log starts empty and rows from
    // an earlier test cannot satisfy a wait.
    owner_log log_;
    node_child_process_interface *x_ = nullptr;
};

temp_folder *ChildInterfaceTest::tmp_ = nullptr;
t_object *ChildInterfaceTest::app_ = nullptr;

TEST_F(ChildInterfaceTest, runs_the_script_and_carries_inlet_outlet_post_and_standard_output)
{
    start(1);
    // The child can be ready before the start answer reaches the owner: the
    // connection is made first, then the answer is passed on.
    EXPECT_TRUE(wait_until([&] { return log_.has_prefix("data start 74 "); }));
    EXPECT_TRUE(eventually("stdout ready"));
    t_atom list[] = {sym("abc"), num(1), num(2)};
    EXPECT_EQ(node_child_process_interface_inlet(x_, 3, list), 0);
    EXPECT_TRUE(eventually("data outlet 0 { \"value\" : [ \"abc\", 1, 2 ] }"));
    // A single atom comes back as a bare value, not as an array of one: 7 gives "value" : 7, where
    // the three atoms above gave a bracketed list.
    t_atom one[] = {num(7)};
    EXPECT_EQ(node_child_process_interface_inlet(x_, 1, one), 0);
    EXPECT_TRUE(eventually("data outlet 0 { \"value\" : 7 }"));
    // The script reads the word post as a command: the second atom becomes the level and the third
    // the value, and the answer has type post instead of outlet.
    t_atom post[] = {sym("post"), sym("warn"), sym("careful")};
    node_child_process_interface_inlet(x_, 3, post);
    EXPECT_TRUE(eventually("data post 0 { \"value\" : \"careful\", \"level\" : \"warn\" }"));
}

TEST_F(ChildInterfaceTest, answers_getdict_with_a_copy_or_the_failure_text)
{
    start(0);
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("k"), 5);
    t_symbol *name = gensym("n4z_test_dict");
    dictobj_register(d, &name);
    t_atom known[] = {sym("dict"), sym("n4z_test_dict")};
    node_child_process_interface_inlet(x_, 2, known);
    // Rows are compared as whole strings, so the two spaces between the closing braces are part of
    // the expected text.
    EXPECT_TRUE(eventually("data outlet 0 { \"value\" : { \"k\" : 5 }  }")) << ::testing::PrintToString(log_.rows);
    t_atom unknown[] = {sym("dict"), sym("n4z_nothing")};
    node_child_process_interface_inlet(x_, 2, unknown);
    EXPECT_TRUE(
        eventually("data post 0 { \"value\" : \"getDict: no such dictionary n4z_nothing\", \"level\" : \"error\" }"));
    // The name has to stay registered until the script's lookup has been answered, so the
    // dictionary is let go only at the end.
    dictobj_release(d);
}

TEST_F(ChildInterfaceTest, a_restarted_child_is_kept_and_reconnected)
{
    start(1);
    // Capturing begins after the start, so that the texts come from the exit that follows.
    console_capture console;
    t_atom quit[] = {sym("exit"), num(3)};
    node_child_process_interface_inlet(x_, 2, quit);
    ASSERT_TRUE(wait_until([&] { return log_.has_prefix("data terminated 0 "); }));
    ASSERT_TRUE(wait_until([&] { return log_.has_prefix("data restarted 0 "); }));
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Node child process quit, will restart"), texts.end());
    // Input sent before the new child is ready would be refused, so the test waits for the running
    // state again before it uses the inlet.
    ASSERT_TRUE(wait_until([&] {
        nodescript_test::serve_main_queues();
        return node_child_process_interface_is_process_running(x_);
    }));
    t_atom one[] = {num(9)};
    node_child_process_interface_inlet(x_, 1, one);
    EXPECT_TRUE(eventually("data outlet 0 { \"value\" : 9 }"));
}

TEST_F(ChildInterfaceTest, input_without_a_child_is_warned_and_dropped)
{
    // SetUp only connects and this test never calls start, so there is a connection but no child
    // to take the input.
    console_capture console;
    t_atom a[] = {sym("hello"), num(2)};
    EXPECT_EQ(node_child_process_interface_inlet(x_, 2, a), -1);
    // The warning repeats the dropped message with its atoms joined by spaces: hello and 2 give
    // "hello 2".
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Node script not ready can't handle message hello 2"});
    console.clear();
    EXPECT_EQ(node_child_process_interface_stop(x_), -1);
    EXPECT_EQ(node_child_process_interface_process_status(x_), -1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Node script not running, can't handle 'script stop'",
                                                         "process status: no ready process"}));
}

TEST_F(ChildInterfaceTest, a_lost_manager_is_reported_before_the_disconnection_and_a_reconnect_recovers)
{
    start(0);
    console_capture console;
    t_object *m = node_process_manager_singleton();
    sysprocess_kill(static_cast<int32_t>(node_process_manager_pid(m)));
    ASSERT_TRUE(wait_until([&] { return log_.has("state disconnected"); }));
    // The copy is taken as soon as the disconnection is seen, so the error row must already be in
    // it if the error was reported first.
    const auto rows = log_.all();
    const auto error = std::find(rows.begin(), rows.end(),
                                 "error manager { \"code\" : 3, \"message\" : \"Process Manager disconnected. Please "
                                 "restart any running node scripts\" }");
    ASSERT_NE(error, rows.end()) << ::testing::PrintToString(rows);
    // Compares positions in the log: a smaller index means the row was added earlier.
    EXPECT_LT(error - rows.begin(), std::find(rows.begin(), rows.end(), "state disconnected") - rows.begin());
    EXPECT_FALSE(node_child_process_interface_is_process_running(x_));

    // The manager's own relaunch comes through the main thread.
    ASSERT_TRUE(wait_until([&] {
        nodescript_test::serve_main_queues();
        return node_process_manager_isrunning(m) != 0;
    }));
    // The manager coming back is not taken as enough: the interface is told to reconnect, and a
    // fresh child is then started to show that it works again.
    node_child_process_interface_reconnect(x_);
    ASSERT_TRUE(wait_until([&] { return node_child_process_interface_is_connected(x_); }));
    start(0);
}

TEST_F(ChildInterfaceTest, a_child_ends_when_its_manager_is_killed)
{
    start(0);
    const auto rows = log_.all();
    const auto reply = std::find_if(rows.begin(), rows.end(), [](const std::string &r) {
        return r.rfind("data start 74 ", 0) == 0;
    });
    ASSERT_NE(reply, rows.end());
    // The searched text is 8 characters long, counting both quotes, the colon and two spaces, so
    // at + 8 is the first digit of the pid. atoi stops at the first character that is not a digit.
    const size_t at = reply->find("\"pid\" : ");
    ASSERT_NE(at, std::string::npos) << *reply;
    const int child = std::atoi(reply->c_str() + at + 8);
    ASSERT_GT(child, 0) << *reply;
    // Shows that the pid names a live process before the kill; without this, a wrong pid would
    // look like a child that had ended.
    ASSERT_FALSE(nodescript_test::process_ended(child));

    console_capture console; // the manager's quit is posted
    t_object *m = node_process_manager_singleton();
    const long manager = node_process_manager_pid(m);
    sysprocess_kill(static_cast<int32_t>(manager));
    EXPECT_TRUE(wait_until([&] { return nodescript_test::process_ended(child); }));
    ASSERT_TRUE(wait_until([&] {
        nodescript_test::serve_main_queues();
        // The pid has to differ as well, since the old manager may still be reported as running
        // just after the kill. Waiting here also leaves a working manager behind.
        return node_process_manager_pid(m) != manager && node_process_manager_isrunning(m) != 0;
    }));
}

} // namespace
