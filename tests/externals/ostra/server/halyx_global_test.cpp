/*
 * Exercises the server object by itself, with no device connected. Each test creates it, and the
 * fixture frees it afterwards, because the server is a single object for the whole process and
 * would otherwise carry over into the next test. Client data is set straight in the server's
 * tables, and a listener object attached to the server records the notifications that result.
 */
#include "halyx_global.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "halyx_patchers.h"
#include "zov/class.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_heard;

// Listens to the server the way frames do.
void heard(t_object *, t_symbol *, t_symbol *msg, void *, void *data)
{
    std::string line = msg->s_name;
    if (msg == gensym("halyx_client_data_added") || msg == gensym("halyx_client_data_changed")) {
        auto *av = static_cast<t_atom *>(data);
        // The uid is kept along with the name, so a line reads "halyx_client_data_added 4 pad".
        line += " " + std::to_string(atom_getlong(av)) + " " + atom_getsym(av + 1)->s_name;
    }
    s_heard.push_back(line);
}

t_object *new_listener()
{
    // Registered on the first call only; later listeners share the class.
    static t_class *c = [] {
        t_class *k = class_new("halyx_global_listener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(heard)), "notify", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

class HalyxGlobalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        zov_test::kernel_init();
    }
    void TearDown() override { halyx_global_free(); }
};

TEST_F(HalyxGlobalTest, one_server_registered_and_listening)
{
    t_halyx_global *x = halyx_global_create(gensym("1.2.0"), "");
    ASSERT_NE(x, nullptr);
    // Creating it again hands back the existing server.
    EXPECT_EQ(halyx_global_create(gensym("1.2.0"), ""), x);
    EXPECT_EQ(halyx_get_global_singleton(), x);
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("halyx_global")), x);
    EXPECT_EQ(gensym("halyx_global")->s_thing, x);

    t_atom port;
    // Starts at 0 so that a message nobody answers fails the check below.
    atom_setlong(&port, 0);
    object_method(x, gensym("halyx_get_server_port"), &port);
    EXPECT_GE(atom_getlong(&port), 2337);

    halyx_tables *t = halyx_tables_get();
    ASSERT_NE(t, nullptr);
    // The number of classes supported from the start, before a device asks for more; it has to
    // follow any change to that list.
    EXPECT_EQ(t->supported.size(), 29u);
    EXPECT_TRUE(t->supported.count(gensym("dova.grid")));
    HLXStateNode *root = HLXState_GetNodeForUID(t->state, 0);
    // The meta parameters are already in place when creation returns, with version first and
    // adname last.
    ASSERT_EQ(root->childCount, 11u);
    EXPECT_STREQ(root->children[0]->id, "version");
    EXPECT_STREQ(root->children[10]->id, "adname");
}

TEST_F(HalyxGlobalTest, a_clients_name_is_added_once_then_changed)
{
    t_halyx_global *x = halyx_global_create(gensym("1.2.0"), "");
    ASSERT_NE(x, nullptr);
    t_object *listener = new_listener();
    ASSERT_EQ(object_attach_byptr(listener, x), ERR_NONE);
    // Emptied after attaching, so only what the calls below cause is compared.
    s_heard.clear();
    halyx_tables *t = halyx_tables_get();
    halyx_set_client_param(t, 4, 4, gensym("name"), gensym("pad"));
    halyx_set_client_param(t, 4, 4, gensym("name"), gensym("pad"));
    // The key uid is stored without telling listeners, which is why two lines are expected from
    // three calls.
    halyx_set_client_param(t, 4, 4, gensym("uid"), gensym("u"));
    EXPECT_EQ(s_heard, (std::vector<std::string>{"halyx_client_data_added 4 pad", "halyx_client_data_changed 4 pad"}));
    // Detached before it is freed, so the server keeps no pointer to a dead listener when the
    // fixture frees it.
    object_detach_byptr(listener, x);
    object_free(listener);
}

TEST_F(HalyxGlobalTest, freed_server_clears_its_name)
{
    ASSERT_NE(halyx_global_create(gensym("1.2.0"), ""), nullptr);
    halyx_global_free();
    EXPECT_EQ(halyx_get_global_singleton(), nullptr);
    // The symbol's pointer must be cleared too, as code that finds the server through it would
    // otherwise reach freed memory.
    EXPECT_EQ(gensym("halyx_global")->s_thing, nullptr);
    EXPECT_EQ(halyx_tables_get(), nullptr);
    ASSERT_NE(halyx_global_create(gensym("1.2.0"), ""), nullptr); // made again
}

} // namespace
