// The OSCQuery preferences: the switch starts and stops the server, the port
// is clipped, a new port restarts a running server, and a port in use is
// reported once while the switch stays on.
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/prefs/preferences_oscquery.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A TCP port held open by the test.
struct held_port {
    // The zeroed address leaves sin_port at 0, so the kernel picks an unused port, and getsockname
    // reads back which one it chose.
    held_port()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t n = sizeof a;
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        // On Linux a listening socket keeps others from binding the same port, even those that set
        // SO_REUSEADDR.
        listen(fd, 1);
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~held_port() { release(); }
    // Setting fd to -1 lets the destructor run after an explicit call without closing the
    // descriptor twice.
    void release()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    int fd = -1;
    long port = 0;
};

// A port free a moment ago.
long free_port()
{
    // The number is copied out before p is destroyed, so the port is closed again by the time the
    // caller gets it.
    held_port p;
    return p.port;
}

class preferences_oscquery_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
        preferences_defaults();
    }
    // The application object is shared by the tests, so a server left running would break the next
    // one that expects none. The temporary home is a member and is destroyed after this call, so
    // it still exists while the server stops.
    void TearDown() override { object_attr_setlong(app(), gensym("oscqueryenable"), 0); }

    t_object *app() const { return zov_instance(); }
    // The server is found through the symbol it is bound to; a null s_thing means that none is
    // running, and served_port then answers 0.
    t_object *server() const { return static_cast<t_object *>(gensym("###OSCQuery_httpserver###")->s_thing); }
    long served_port() const { return server() ? static_cast<long>(object_attr_getlong(server(), gensym("port"))) : 0; }

    zov_test::temp_home home;
};

TEST_F(preferences_oscquery_test, the_switch_starts_and_stops_the_server)
{
    EXPECT_EQ(object_attr_getlong(app(), gensym("oscqueryport")), 30339);
    const long port = free_port();
    object_attr_setlong(app(), gensym("oscqueryport"), port);
    // Setting a port with the switch off must start nothing.
    EXPECT_EQ(server(), nullptr);
    object_attr_setlong(app(), gensym("oscqueryenable"), 1);
    ASSERT_NE(server(), nullptr);
    EXPECT_EQ(served_port(), port);
    EXPECT_NE(gensym("###OSCQuery_sources###")->s_thing, nullptr);
    EXPECT_EQ(object_attr_getdisabled(app(), gensym("oscqueryport")), 0);

    // A new port moves the running server.
    const long next = free_port();
    // The running server still held the old port when this one was picked, so the two differ and
    // the next check cannot pass without a move.
    object_attr_setlong(app(), gensym("oscqueryport"), next);
    EXPECT_EQ(served_port(), next);

    object_attr_setlong(app(), gensym("oscqueryenable"), 0);
    EXPECT_EQ(server(), nullptr);
    EXPECT_EQ(object_attr_getdisabled(app(), gensym("oscqueryport")), 1);
}

TEST_F(preferences_oscquery_test, the_port_is_clipped)
{
    struct row {
        long given;
        long stored;
    };
    for (const row &r : {row{70000, 65535}, row{-5, 0}, row{30339, 30339}}) {
        object_attr_setlong(app(), gensym("oscqueryport"), r.given);
        EXPECT_EQ(object_attr_getlong(app(), gensym("oscqueryport")), r.stored) << r.given;
    }
}

TEST_F(preferences_oscquery_test, a_port_in_use_is_reported_and_tried_again_on_the_next_port)
{
    held_port taken;
    object_attr_setlong(app(), gensym("oscqueryport"), taken.port);
    // The capture starts after the port is set, so it holds just what turning the switch on
    // prints.
    zov_test::console_capture console;
    object_attr_setlong(app(), gensym("oscqueryenable"), 1);
    EXPECT_EQ(server(), nullptr);
    EXPECT_EQ(object_attr_getlong(app(), gensym("oscqueryenable")), 1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Couldn't enable OSCQuery: port " + std::to_string(taken.port) +
                                                        " in use"});
    const long port = free_port();
    // The switch was left on by the failed start, so a usable port alone has to bring the server
    // up.
    object_attr_setlong(app(), gensym("oscqueryport"), port);
    EXPECT_EQ(served_port(), port);
}

}
