/*
 * Runs named pipe objects against each other inside one process, over real FIFOs under /tmp. The
 * wrapper tests drive the ends by hand with createnewpipe and openexisting, while the connection
 * tests start a listener that passes each accepted client to a connection_handler. Names come from
 * pipe_name, which also records them for removal after the test. What the listener does is awaited
 * with wait_until before it is checked.
 */
#include "objects/network/connection_classes.h"

#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

constexpr long k_wait50 = 50;

long listen(void *listener, const std::string &name, connection_handler &handler)
{
    t_atom a;
    atom_setsym(&a, gensym(name.c_str()));
    return start_listening(listener, a, handler);
}

class NamedPipeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        connection_classes_init();
    }
    void TearDown() override
    {
        // The test body has returned but objects_ is still alive here, so a pipe may be open;
        // unlinking takes only its name away. Names that were never created just make unlink fail,
        // which is ignored.
        for (const auto &n : names_) {
            unlink(("/tmp/" + n + "_in").c_str());
            unlink(("/tmp/" + n + "_out").c_str());
        }
    }

    void *make(const char *cls) { return objects_.make(cls); }

    std::string pipe_name(const char *what)
    {
        // The process id keeps test programs running side by side off each other's files.
        names_.push_back(std::string("pipetest_") + std::to_string(getpid()) + "_" + what);
        return names_.back();
    }

    connection_objects objects_;
    std::vector<std::string> names_;
};

TEST_F(NamedPipeTest, wrapper_pipes_are_two_private_fifos)
{
    const std::string name = pipe_name("wrap");
    void *server = make("namedpipewrapper");
    void *client = make("namedpipewrapper");
    EXPECT_EQ(call_long(client, "openexisting", gensym(name.c_str())), -1);
    EXPECT_EQ(call_long(server, "isopen"), 0);
    ASSERT_EQ(call_long(server, "createnewpipe", gensym(name.c_str())), 0);
    EXPECT_EQ(call_long(server, "isopen"), 1);
    for (const char *end : {"_in", "_out"}) {
        struct stat st{};
        // lstat does not follow links, so a symbolic link to a FIFO would fail the check below.
        ASSERT_EQ(lstat(("/tmp/" + name + end).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    ASSERT_EQ(call_long(client, "openexisting", gensym(name.c_str())), 0);

    // The explicit 12 counts the zero byte in the middle, at which a plain literal would be cut.
    const std::string msg = std::string("he\rllo\0next\n", 12);
    EXPECT_EQ(call_long(client, "write", msg.data(), (void *)msg.size(), (void *)1000), 12);
    long r = -1;
    EXPECT_EQ(read_line_of(server, &r, &k_wait50), "hello"); // a zero byte ends the line here
    EXPECT_EQ(r, 0);
    EXPECT_EQ(read_line_of(server, nullptr, &k_wait50), "next");
    char buf[4];
    EXPECT_EQ(call_long(server, "read", buf, (void *)4, (void *)10), 0); // nothing within the time
    EXPECT_EQ(call_long(server, "write", "back", (void *)4, (void *)1000), 4);
    EXPECT_EQ(call_long(client, "read", buf, (void *)4, (void *)1000), 4);
    EXPECT_EQ(std::string(buf, 4), "back");
    EXPECT_EQ(call_long(server, "read", nullptr, (void *)4, (void *)10), -1);
    EXPECT_EQ(call_long(client, "close"), 0);
    EXPECT_EQ(call_long(client, "isopen"), 0);
}

TEST_F(NamedPipeTest, fifos_that_are_not_the_users_own_are_not_reused)
{
    void *pipe = make("namedpipewrapper");
    const std::string plain = pipe_name("plainfile");
    // An ordinary file already holds the name that one of the two FIFOs needs.
    close(open(("/tmp/" + plain + "_in").c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_EQ(call_long(pipe, "createnewpipe", gensym(plain.c_str())), -1);

    const std::string foreign = pipe_name("foreign");
    ASSERT_EQ(call_long(pipe, "createnewpipe", gensym(foreign.c_str())), 0);
    call_long(pipe, "close");
    // Giving a file to another user takes root, so other users skip this part. Only _out changes
    // hands; _in still belongs to the user, and both calls must refuse all the same.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(("/tmp/" + foreign + "_out").c_str(), 65534, 65534), 0);
        EXPECT_EQ(call_long(pipe, "createnewpipe", gensym(foreign.c_str())), -1);
        EXPECT_EQ(call_long(pipe, "openexisting", gensym(foreign.c_str())), -1);
    }
    for (const char *bad : {"", "a/b", "..", "."})
        EXPECT_EQ(call_long(pipe, "createnewpipe", gensym(bad)), -1) << bad;
}

TEST_F(NamedPipeTest, a_listener_hands_each_client_over_with_its_first_byte)
{
    const std::string name = pipe_name("listen");
    connection_handler handler;
    handler.reply_with("pong\n");
    void *listener = make("namedpipeconnection");
    object_attr_setlong(listener, gensym("handleimmediate"), 1);
    ASSERT_EQ(listen(listener, name, handler), 0);
    void *client = make("namedpipeconnection");
    ASSERT_TRUE(wait_until([&] { return call_long(client, "connect", gensym(name.c_str())) == 0; }));
    EXPECT_EQ(call_long(client, "isconnected"), 1);
    EXPECT_EQ(call_long(client, "write", "xping\r\n", (void *)7), 7);
    EXPECT_EQ(read_line_of(client), "pong");
    // The client having its reply does not show that the handler has finished counting, so the
    // count is awaited before the lines are compared.
    ASSERT_TRUE(wait_until([&] { return handler.count() == 1; }));
    EXPECT_EQ(handler.lines(), std::vector<std::string>{"xping"});
    EXPECT_EQ(call_long(listener, "stoplistening"), 0);
    EXPECT_EQ(call_long(listener, "stoplistening"), 0);
}

TEST_F(NamedPipeTest, the_first_read_gives_the_held_back_byte_first)
{
    const std::string name = pipe_name("held");
    connection_handler handler;
    void *listener = make("namedpipeconnection");
    object_attr_setlong(listener, gensym("handleimmediate"), 1);
    ASSERT_EQ(listen(listener, name, handler), 0);
    for (long first : {1L, 3L}) {
        SCOPED_TRACE(first);
        void *client = make("namedpipeconnection");
        ASSERT_TRUE(wait_until([&] { return call_long(client, "connect", gensym(name.c_str())) == 0; }));
        // Connections add up over the rounds, so the old count is also the index of the new one.
        const size_t before = handler.count();
        ASSERT_EQ(call_long(client, "write", "abc", (void *)3), 3);
        ASSERT_TRUE(wait_until([&] { return handler.count() == before + 1; }));
        void *served = handler.connection(before);
        char buf[4] = {};
        ASSERT_EQ(call_long(served, "read", buf, (void *)first), first);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(first)), std::string("abc").substr(0, static_cast<size_t>(first)));
        // With first 1 the read gives a alone and bc must follow; with 3 one read joins the held
        // back byte to the rest.
        if (first == 1) {
            EXPECT_EQ(call_long(served, "read", buf, (void *)2), 2);
            EXPECT_EQ(std::string(buf, 2), "bc");
        }
        // The order matters for the next round: the client leaves, the served side sees it go, and
        // only its own disconnect frees the pipe for another connect.
        call_long(client, "disconnect");
        EXPECT_EQ(call_long(served, "waitforclientdisconnect"), 0);
        call_long(served, "disconnect"); // the listener offers the pipe again
    }
    call_long(listener, "stoplistening");
}

} // namespace
