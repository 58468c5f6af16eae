/*
 * Drives a Unix-socket line server from the client side and checks what reaches its callbacks. The
 * fixture opens a connection object listening in a temporary folder, and the tests connect plain
 * sockets to it, write a greeting and some lines, and poll until the lines turn up in a shared,
 * locked list. Callbacks come in on another thread than the test's, so checks wait for a state
 * before they compare it. The last test stands apart from the fixture, because it needs a status
 * callback and frees the connection in the middle of a report.
 */
#include "protocol/zovnode_stdio_connection.h"

#include "node_fixture.h"
#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/wait_until.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

using namespace nodescript_test;
using zov_test::temp_folder;
using zov_test::wait_until;

// Collects received lines. The callback appends while the test thread polls, so both go through
// the lock.
struct lines {
    std::mutex lock;
    std::vector<std::string> got;
    static void on_line(zovnode_stdio_connection *, const char *text, long length, void *data)
    {
        auto *l = static_cast<lines *>(data);
        std::lock_guard<std::mutex> hold(l->lock);
        // Built from pointer and length, so the stored line does not depend on a terminating zero.
        l->got.emplace_back(text, static_cast<size_t>(length));
    }
    // Returns a copy taken under the lock; a reference would let the test read the vector while a
    // new line is being appended.
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return got;
    }
};

class StdioConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        connection_classes_init();
    }
    void SetUp() override
    {
        // The connection keeps a pointer to lines_, so it has to be freed before the fixture's
        // members are destroyed. TearDown sees to that.
        x_ = zovnode_stdio_connection_new(nullptr, lines::on_line, &lines_);
        ASSERT_NE(x_, nullptr);
        ASSERT_EQ(zovnode_stdio_connection_listen(x_, gensym(path().c_str())), 0);
    }
    void TearDown() override
    {
        // Freed before the client ends are closed, so those hang-ups no longer reach a live
        // connection.
        zovnode_stdio_connection_free(x_);
        for (int fd : fds_)
            close(fd);
    }
    std::string path() const { return dir_ / "u1_stdio"; }
    // The descriptor is recorded even when connecting failed; closing -1 later merely returns an
    // error.
    int client()
    {
        int fd = connect_to(path());
        fds_.push_back(fd);
        return fd;
    }

    temp_folder dir_;
    lines lines_;
    zovnode_stdio_connection *x_ = nullptr;
    std::vector<int> fds_;
};

TEST_F(StdioConnectionTest, drops_the_first_line_and_passes_the_rest_without_carriage_returns)
{
    int fd = client();
    ASSERT_GE(fd, 0);
    // Three lines go in and two come out: "greeting" is dropped, and "line one\r\n" arrives as
    // "line one".
    write_all(fd, "greeting\nline one\r\nline two\n");
    ASSERT_TRUE(wait_until([&] { return lines_.all().size() == 2; }));
    EXPECT_EQ(lines_.all(), (std::vector<std::string>{"line one", "line two"}));
    EXPECT_EQ(zovnode_stdio_connection_url_get(x_), gensym(path().c_str()));
}

TEST_F(StdioConnectionTest, a_silent_held_client_is_replaced_by_the_next)
{
    int silent = client(); // stands for a probe whose close is not seen yet
    ASSERT_GE(silent, 0);
    // The silent client must be held before the second one connects, or nothing would be replaced.
    ASSERT_TRUE(wait_until([&] { return zovnode_stdio_connection_isconnected(x_); }));
    int child = client();
    write_all(child, "greeting\nfrom the child\n");
    ASSERT_TRUE(wait_until([&] { return lines_.all().size() == 1; }));
    EXPECT_EQ(lines_.all()[0], "from the child");
    EXPECT_EQ(zovnode_stdio_send_data(x_, "typed\n", 6), 6);
    char buf[6];
    // MSG_WAITALL blocks until all six bytes are there, so a split delivery does not fail the
    // check.
    ASSERT_EQ(recv(child, buf, 6, MSG_WAITALL), 6);
    EXPECT_EQ(std::string(buf, 6), "typed\n");
}

TEST_F(StdioConnectionTest, a_client_that_has_spoken_keeps_its_place)
{
    int first = client();
    write_all(first, "greeting\n");
    ASSERT_TRUE(wait_until([&] { return zovnode_stdio_connection_isconnected(x_); }));
    // Being connected does not prove that the greeting was read, since a silent client counts as
    // connected too. The pause gives the reader time to take it before the rival arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int second = client();
    write_all(second, "greeting\nintruder\n");
    write_all(first, "kept\n");
    ASSERT_TRUE(wait_until([&] { return !lines_.all().empty(); }));
    // Gives "intruder" time to show up if it was let in; comparing at once could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(lines_.all(), std::vector<std::string>{"kept"});
}

TEST_F(StdioConnectionTest, refuses_a_second_listen_and_writes_nothing_without_a_client)
{
    zov_test::console_capture console;
    EXPECT_EQ(zovnode_stdio_connection_listen(x_, gensym(path().c_str())), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Node for Zov stdio connection: already listening"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Listening makes a probe connection of its own, which may still be held as a client. After
    // the pause any such client is dropped, so the send below has nobody to write to and returns
    // 0.
    zovnode_stdio_connection_disconnect(x_);
    EXPECT_EQ(zovnode_stdio_send_data(x_, "x\n", 2), 0);
    EXPECT_FALSE(zovnode_stdio_connection_isconnected(x_));
}

// A client that hangs up is reported from its reading thread; freeing the
// connection meanwhile waits for that report instead of leaving the thread
// to read a freed connection.
TEST(StdioConnectionFree, waits_for_the_report_of_a_client_that_hung_up)
{
    zov_test::kernel_init();
    connection_classes_init();
    struct report {
        std::atomic<int> connected{0};
        std::atomic<bool> armed{false}, started{false}, done{false};
        static void on_status(zovnode_stdio_connection *, t_symbol *state, void *data)
        {
            auto *r = static_cast<report *>(data);
            if (state == gensym("connected"))
                ++r->connected;
            // Disconnects before the test arms the report pass straight through, so started can
            // only mean a hang-up that came after arming.
            if (state != gensym("disconnected") || !r->armed)
                return;
            r->started = true;
            // Keeps the callback running long enough for the test thread to enter the free call;
            // done is set only after that.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            r->done = true;
        }
    } r;
    temp_folder dir;
    const std::string path = dir / "u1_stdio";
    zovnode_stdio_connection *x = zovnode_stdio_connection_new(report::on_status, nullptr, &r);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(zovnode_stdio_connection_listen(x, gensym(path.c_str())), 0);
    int fd = connect_to(path);
    ASSERT_GE(fd, 0);
    write_all(fd, "greeting\n");
    // Ours is reported after the listen probe, whose report comes first.
    ASSERT_TRUE(wait_until([&] { return r.connected == 2 && zovnode_stdio_connection_isconnected(x); }));
    r.armed = true;
    close(fd);
    // Without this wait the free could run before the hang-up was noticed, and the overlap would
    // go untested.
    ASSERT_TRUE(wait_until([&] { return r.started.load(); }));
    zovnode_stdio_connection_free(x);
    // True only if the free outlasted the callback's 100 ms sleep.
    EXPECT_TRUE(r.done);
}

} // namespace
