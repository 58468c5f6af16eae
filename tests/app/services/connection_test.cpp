// Named connections: clients meet a server by name, hear of new and freed
// servers, receive its messages in chain order, leave the chain, and an
// object of another class bound to the name is never taken for one.
#include "zov/connection.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A client: its link to the next client is its own field.
struct client {
    // Must stay the first field: the casts between t_object and client pointers rely on both
    // having the same address.
    t_object ob;
    t_object *link;
    std::string *log;
    int id;
};

struct server_object {
    t_object ob;
};

// Everything the clients were told, in the order it arrived. It is shared by all clients, so one
// comparison checks both who heard a message and in which order. Tests clear it between steps to
// look at one step alone.
std::vector<std::string> g_heard;

// Gives the next client and also the address of the field that holds it. Through that address the
// connection can append or unlink a client without knowing the client's layout.
t_object *client_next(t_object *x, t_object ***link)
{
    auto *c = reinterpret_cast<client *>(x);
    *link = &c->link;
    return c->link;
}

// Writes "id message", followed by the argument as a number if it is not null: ping 7 to client 1
// gives "1 ping 7", a newserver without argument "1 newserver". A ping of 0 would look like one
// without argument.
void record(client *c, const char *what, t_object *, void *arg)
{
    g_heard.push_back(std::to_string(c->id) + " " + what +
                      (arg ? " " + std::to_string(reinterpret_cast<intptr_t>(arg)) : std::string()));
}

void on_newserver(client *c, t_object *s, void *a) { record(c, "newserver", s, a); }
void on_freeserver(client *c, t_object *s, void *a) { record(c, "freeserver", s, a); }
void on_ping(client *c, t_object *s, void *a) { record(c, "ping", s, a); }

// Only client classes get the three message methods, so a server that was sent one would leave no
// line in the log. There is no constructor; the fixture allocates the objects and fills their
// fields itself.
t_class *make_class(const char *name, size_t size, bool is_client)
{
    t_class *k = class_new(name, nullptr, nullptr, static_cast<long>(size), nullptr, 0);
    if (is_client) {
        class_addmethod(k, fn_cast<method>(on_newserver), "newserver", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(on_freeserver), "freeserver", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(on_ping), "ping", ATOM_PRIVATE, 0);
    }
    class_register(_sym_nobox, k);
    return k;
}

class connection_test : public ::testing::Test {
protected:
    // The classes are registered once for the whole suite and shared by its tests; objects are
    // made anew in each test.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        client_class = make_class("h61client", sizeof(client), true);
        server_class = make_class("h61server", sizeof(server_object), false);
        other_class = make_class("h61other", sizeof(server_object), false);
    }
    void SetUp() override { g_heard.clear(); }
    // The objects go first, then whatever connection is still bound to the name. All but one of
    // the tests use the name "h61", so a binding left behind would give the next test a server or
    // clients it never made. The list needs no clearing, since each test gets a fixture of its
    // own.
    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
        if (auto *c = reinterpret_cast<t_object *>(gensym("h61.connect")->s_thing))
            object_free(c);
    }
    t_object *new_client(int id)
    {
        auto *c = static_cast<client *>(object_alloc(client_class));
        // Null marks the end of the chain, which a client not yet joined has to start with.
        c->link = nullptr;
        c->id = id;
        made.push_back(&c->ob);
        return &c->ob;
    }
    t_object *new_of(t_class *k)
    {
        auto *o = static_cast<t_object *>(object_alloc(k));
        made.push_back(o);
        return o;
    }
    // Joins under the shared name and asks for a server of class h61server. The answer is null
    // while there is no server, the server itself if its class fits, and -1 if it is of another
    // class.
    t_object *join(t_object *c)
    {
        return connection_client(c, name, gensym("h61server"), fn_cast<method>(client_next));
    }
    // The number travels as a pointer value and is never followed; record turns it back into a
    // number.
    void ping(t_object *server, intptr_t n)
    {
        connection_send(server, name, gensym("ping"), reinterpret_cast<void *>(n));
    }

    static inline t_class *client_class = nullptr, *server_class = nullptr, *other_class = nullptr;
    t_symbol *name = gensym("h61");
    std::vector<t_object *> made;
};

TEST_F(connection_test, clients_before_the_server_hear_of_it_and_get_its_messages_in_order)
{
    t_object *a = new_client(1), *b = new_client(2);
    // Null is not a refusal: the client is in the chain and waits, as the newserver messages below
    // show.
    EXPECT_EQ(join(a), nullptr);
    EXPECT_EQ(join(b), nullptr);
    t_object *server = new_of(server_class);
    connection_server(server, name);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"1 newserver", "2 newserver"}));
    // A client that comes after the server learns of it from the return value.
    EXPECT_EQ(join(new_client(3)), server);
    g_heard.clear();
    ping(server, 7);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"1 ping 7", "2 ping 7", "3 ping 7"}));
    // Only the server sends.
    g_heard.clear();
    ping(a, 8);
    EXPECT_EQ(g_heard, std::vector<std::string>{});
}

TEST_F(connection_test, a_server_of_another_class_turns_the_client_away)
{
    t_object *other = new_of(other_class);
    connection_server(other, name);
    t_object *a = new_client(1);
    // This value is a mark, not an object, so a caller has to compare it before using the result
    // as a pointer.
    EXPECT_EQ(join(a), reinterpret_cast<t_object *>(-1));
    // The other object is a server in its own right and may send. The empty log shows that the
    // client turned away was not linked either.
    ping(other, 1);
    EXPECT_EQ(g_heard, std::vector<std::string>{});
}

TEST_F(connection_test, a_client_joining_twice_is_linked_once)
{
    t_object *server = new_of(server_class);
    connection_server(server, name);
    t_object *a = new_client(1), *b = new_client(2);
    join(a);
    join(b);
    // The second joins take the tail of the chain first, then its head. Linking either again could
    // double a message, change the order or close the chain into a ring.
    join(b);
    join(a);
    ping(server, 1);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"1 ping 1", "2 ping 1"}));
}

TEST_F(connection_test, clients_leave_the_chain_and_a_lone_server_frees_the_name)
{
    t_object *server = new_of(server_class);
    connection_server(server, name);
    t_object *a = new_client(1), *b = new_client(2), *c = new_client(3);
    for (t_object *x : {a, b, c})
        join(x);
    // A client in the middle leaves first, so 1 has to be linked on to 3; then the head leaves and
    // 3 becomes the first.
    connection_delete(b, name);
    ping(server, 1);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"1 ping 1", "3 ping 1"}));
    connection_delete(a, name);
    g_heard.clear();
    ping(server, 2);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"3 ping 2"}));
    // With clients left, the server only goes.
    g_heard.clear();
    connection_delete(server, name);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"3 freeserver"}));
    // Client 3 still needs the connection to hear of a later server, so the name stays bound. Only
    // when a server leaves with no clients around, as below, does the binding go.
    EXPECT_NE(gensym("h61.connect")->s_thing, nullptr);
    connection_delete(c, name);
    t_object *again = new_of(server_class);
    connection_server(again, name);
    connection_delete(again, name);
    EXPECT_EQ(gensym("h61.connect")->s_thing, nullptr);
}

TEST_F(connection_test, another_object_bound_to_the_name_is_not_a_connection)
{
    t_object *stranger = new_of(other_class);
    // Binds a foreign object by hand under the very key that connections use. Sending and deleting
    // must look at its class first, or they would read its memory as a connection.
    gensym("h61.connect")->s_thing = stranger;
    ping(stranger, 1);
    connection_delete(stranger, name);
    EXPECT_EQ(gensym("h61.connect")->s_thing, stranger);
    // A server replaces it.
    t_object *server = new_of(server_class);
    connection_server(server, name);
    auto *bound = reinterpret_cast<t_object *>(gensym("h61.connect")->s_thing);
    // The stranger loses the name but not its life: it is still in the list of made objects, and
    // TearDown frees it.
    ASSERT_NE(bound, stranger);
    EXPECT_EQ(object_classname(bound), gensym("connection"));
}

TEST_F(connection_test, long_names_are_cut_before_the_suffix)
{
    const std::string long_name(300, 'n');
    t_object *server = new_of(server_class);
    connection_server(server, gensym(long_name.c_str()));
    // Of the 300 characters 246 are kept, and the 8 of ".connect" make a key of 254. Long names
    // that differ only after character 246 thus share one connection.
    t_symbol *key = gensym((std::string(246, 'n') + ".connect").c_str());
    ASSERT_NE(key->s_thing, nullptr);
    connection_delete(server, gensym(long_name.c_str()));
    EXPECT_EQ(key->s_thing, nullptr);
}

}
