/*
 * Exercises stream_socket over local paths and one TCP listener: which folders a checked socket
 * accepts, whose connections it keeps, and how time-outs and close end a blocked call. The last
 * argument of listen_local and connect_local turns the checks on, so some tests run one path both
 * ways to show that the check alone makes the difference. The fixture gives each test a fresh
 * folder. Where an accept or read has to block, it runs on a helper thread while the test thread
 * connects or closes.
 */
#include "objects/network/stream_socket.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A socket folder of the test's own, removed at the end.
class StreamSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so the template must be a writable
        // array. The folder is made with mode 0700, which is why the checked calls accept it
        // untouched.
        char tmpl[] = "/tmp/sockfolder_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        path_ = folder_ + "/s";
    }
    void TearDown() override
    {
        // rmdir removes only an empty folder, so the socket file goes first. The link lies beside
        // the folder, not in it. Tests that made neither just get ignored errors here.
        unlink(path_.c_str());
        unlink((folder_ + "_link").c_str());
        rmdir(folder_.c_str());
    }

    std::string folder_;
    std::string path_;
};

TEST_F(StreamSocketTest, a_private_folder_is_accepted)
{
    EXPECT_TRUE(socket_folder_is_private(folder_));
    EXPECT_EQ(socket_folder_refusal(folder_), "");
    // Nothing is bound to path_ yet, so the lookup itself fails and the reason carries the
    // system's text. This has to come before listen_local creates the file.
    EXPECT_EQ(socket_folder_refusal(path_), "it cannot be read (No such file or directory)");
    EXPECT_EQ(socket_folder_refusal("/dev/null"), "it is not a folder");
    stream_socket listener;
    ASSERT_TRUE(listener.listen_local(path_.c_str(), true));
    stream_socket client;
    EXPECT_TRUE(client.connect_local(path_.c_str(), 1000, true));
}

TEST_F(StreamSocketTest, a_folder_others_could_change_is_refused)
{
    // Each row spoils the folder in one way. The name to test comes from used, because in the link
    // row the folder stays good and only the second name is refused.
    struct row {
        const char *name;
        void (*spoil)(const std::string &folder);
        std::string (*used)(const std::string &folder);
        const char *why;
    };
    // The owner row gives the folder away with chown, which takes root's rights. Its mode stays
    // 0700, so ownership is the one reason left to report.
    const row rows[] = {
        {"writable by others", [](const std::string &f) { chmod(f.c_str(), 0777); },
         [](const std::string &f) { return f; }, "others can write to it"},
        {"writable by the group", [](const std::string &f) { chmod(f.c_str(), 0775); },
         [](const std::string &f) { return f; }, "others can write to it"},
        {"owned by another user", [](const std::string &f) { ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0); },
         [](const std::string &f) { return f; }, "it belongs to user 65534"},
        {"a link to a folder", [](const std::string &f) { ASSERT_EQ(symlink(f.c_str(), (f + "_link").c_str()), 0); },
         [](const std::string &f) { return f + "_link"; }, "it is a symbolic link"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // Undoes the previous row. Without it the folder left to user 65534 would fail the link
        // row's first listen before the link was even made.
        chmod(folder_.c_str(), 0700);
        ASSERT_EQ(chown(folder_.c_str(), geteuid(), getegid()), 0);
        unlink((folder_ + "_link").c_str());
        // The same folder passes before it is spoiled.
        stream_socket ok;
        ASSERT_TRUE(ok.listen_local(path_.c_str(), true));
        ok.close();

        r.spoil(folder_);
        const std::string folder = r.used(folder_);
        const std::string path = folder + "/s";
        EXPECT_FALSE(socket_folder_is_private(folder));
        EXPECT_EQ(socket_folder_refusal(folder), r.why);
        stream_socket listener;
        // A refused listen or connect leaves the object usable: listener and client are both used
        // again below with the check off.
        EXPECT_FALSE(listener.listen_local(path.c_str(), true));
        // Unchecked, the same path serves; checked, nobody connects to it.
        ASSERT_TRUE(listener.listen_local(path.c_str(), false));
        stream_socket client;
        EXPECT_FALSE(client.connect_local(path.c_str(), 1000, true));
        EXPECT_TRUE(client.connect_local(path.c_str(), 1000, false));
    }
}

TEST_F(StreamSocketTest, a_checked_listener_closes_peers_of_another_user)
{
    // Only root can switch to another user with setuid.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to act as another user";
    // Mode 0711 lets others pass through the folder but not write to it, so it still counts as
    // private while the child can reach the socket.
    chmod(folder_.c_str(), 0711);
    stream_socket listener;
    ASSERT_TRUE(listener.listen_local(path_.c_str(), true));
    chmod(path_.c_str(), 0777); // let the other user reach the socket itself

    std::unique_ptr<stream_socket> accepted;
    // Exactly two accepts, in a fixed order. The thread alone writes accepted, and the test reads
    // it only after the join, so it needs no lock.
    std::thread acceptor([&] {
        // The other user's connection is refused; ours comes next.
        EXPECT_EQ(listener.accept(), nullptr);
        accepted.reset(listener.accept());
    });
    // The child leaves through _exit so that it runs none of the test program's own clean-up. Its
    // exit code names the step that failed: 2 for changing user, 3 for connecting, 4 for a read
    // that did not return -1.
    pid_t child = fork();
    if (child == 0) {
        // The group has to change first; once the user is no longer root, setgid would be refused.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        stream_socket s;
        // Unchecked, because the folder belongs to the user running the test and not to the
        // child's new user.
        if (!s.connect_local(path_.c_str(), 5000, false))
            _exit(3);
        char c;
        _exit(s.read(&c, 1) == -1 ? 0 : 4); // closed without a byte
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // The child ends after its connection was closed, so waiting here makes sure the test's own
    // connection is the second one accepted.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    stream_socket own;
    ASSERT_TRUE(own.connect_local(path_.c_str(), 5000, true));
    acceptor.join();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(own.write("x", 1), 1);
    char c = 0;
    EXPECT_EQ(accepted->read(&c, 1), 1);
    EXPECT_EQ(c, 'x');
}

TEST_F(StreamSocketTest, paths_need_a_parent_folder_inside_a_folder)
{
    stream_socket s;
    // No slash, a socket directly under the root, an empty path and a null one are all refused
    // even with the check off. The same object listens successfully afterwards.
    EXPECT_FALSE(s.listen_local("relative", false));
    EXPECT_FALSE(s.listen_local("/top", false));
    EXPECT_FALSE(s.listen_local("", false));
    EXPECT_FALSE(s.listen_local(nullptr, false));
    EXPECT_FALSE(s.connect_local(nullptr, 10, false));
    // A missing parent is made, with mode 0755.
    const std::string sub = folder_ + "/made";
    const std::string path = sub + "/s";
    ASSERT_TRUE(s.listen_local(path.c_str(), false));
    struct stat st{};
    ASSERT_EQ(stat(sub.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    s.close();
    rmdir(sub.c_str());
}

TEST_F(StreamSocketTest, a_connect_to_a_full_backlog_waits_for_room_until_its_time_out)
{
    stream_socket listener;
    ASSERT_TRUE(listener.listen_local(path_.c_str(), false));
    std::vector<std::unique_ptr<stream_socket>> waiting;
    bool refused = false;
    // Nobody accepts, so connections pile up until one waits its 10 ms in vain. The limit of 200
    // ends the loop if the backlog never fills.
    for (int i = 0; i < 200 && !refused; ++i) {
        auto c = std::make_unique<stream_socket>();
        refused = !c->connect_local(path_.c_str(), 10, false);
        waiting.push_back(std::move(c));
    }
    ASSERT_TRUE(refused); // the backlog filled, and the connect gave up
    std::thread acceptor([&] {
        // The pause gives the late connect time to meet the full backlog; the single accept then
        // makes room for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        delete listener.accept();
    });
    stream_socket late;
    EXPECT_TRUE(late.connect_local(path_.c_str(), 20000, false));
    acceptor.join();
}

TEST_F(StreamSocketTest, closing_wakes_a_blocked_accept_and_read)
{
    stream_socket listener;
    ASSERT_TRUE(listener.listen_local(path_.c_str(), false));
    std::thread waiter([&] { EXPECT_EQ(listener.accept(), nullptr); });
    // Gives the waiter time to block in accept before the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    listener.close();
    waiter.join();

    stream_socket tcp;
    // Port 0 lets the system pick a free port.
    ASSERT_TRUE(tcp.listen_tcp(0));
    std::thread tcp_waiter([&] { EXPECT_EQ(tcp.accept(), nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tcp.close();
    tcp_waiter.join();

    ASSERT_TRUE(listener.listen_local(path_.c_str(), false));
    stream_socket client;
    ASSERT_TRUE(client.connect_local(path_.c_str(), 1000, false));
    // The client is already waiting in the backlog, so this accept needs no second thread.
    std::unique_ptr<stream_socket> served(listener.accept());
    ASSERT_NE(served, nullptr);
    std::thread reader([&] {
        char c;
        // The client stays open and sends nothing, so only the close of served itself can end this
        // read.
        EXPECT_EQ(served->read(&c, 1), -1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    served->close();
    reader.join();
}

} // namespace
