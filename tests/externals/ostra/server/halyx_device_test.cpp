// The server seen from a device: the protocol library's client role,
// connected over loopback, names itself, asks for classes and attributes,
// and goes; the server tells its listeners and keeps its tables in step.
#include "halyx_global.h"

#include "halyx_patchers.h"
#include "hlx_client.h"
#include "hlx_connection.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> s_heard;

void heard(t_object *, t_symbol *, t_symbol *msg, void *, void *data)
{
    std::string line = msg->s_name;
    if (msg == gensym("halyx_client_data_added") || msg == gensym("halyx_client_data_changed")) {
        auto *av = static_cast<t_atom *>(data);
        line += std::string(" ") + atom_getsym(av + 1)->s_name;
    }
    s_heard.push_back(line);
}

t_object *new_listener()
{
    static t_class *c = [] {
        t_class *k = class_new("halyx_device_listener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(heard)), "notify", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// The device's side: its endpoint's queued calls are served by the test.
struct device {
    std::atomic<int> wakes{0};
    std::atomic<int> dumps{0};
    static void event(HLXEndpoint *, int code, void *, void *owner)
    {
        auto *d = static_cast<device *>(owner);
        if (code == HLX_EVENT_PROCESS)
            ++d->wakes;
        if (code == HLX_EVENT_DUMP_APPLIED)
            ++d->dumps;
    }
    static void added(HLXEndpoint *, HLXStateNode *, int64_t, int, const char *, const char *, void *,
                      HLXClientNodeSetup *)
    {
    }
    static void removed(HLXEndpoint *, HLXStateNode *, void *, void *, int) {}
};

class HalyxDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        zov_test::kernel_init();
    }
    void SetUp() override
    {
        server = halyx_global_create(gensym("1.2.0"), "");
        ASSERT_NE(server, nullptr);
        server->endpoint->sendpings = 0;
        listener = new_listener();
        object_attach_byptr(listener, server);
        s_heard.clear();
        client = HLXEndpoint_CreateClientEndpoint(&device::added, &device::removed, &device::event, &dev);
        client->sendpings = 0;
        t_atom port;
        object_method(server, gensym("halyx_get_server_port"), &port);
        HLXConnection *c = HLXConnection_CreateAndConnect("127.0.0.1", (int)atom_getlong(&port), 1000000, nullptr);
        ASSERT_NE(c, nullptr);
        HLXClient_NewConnectionCallback(nullptr, c, client, APR_SUCCESS);
        ASSERT_TRUE(run_until([&] { return dev.dumps > 0 && heard_count("halyx_add_connection") == 1; }));
    }
    void TearDown() override
    {
        if (client)
            disconnect();
        object_detach_byptr(listener, server);
        object_free(listener);
        halyx_global_free();
    }
    void disconnect()
    {
        client->rude = 1;
        HLXEndpoint_DisconnectClient(client);
        HLXEndpoint_FreeClient(client);
        client = nullptr;
        run_until([&] { return heard_count("halyx_remove_connection") == 1; });
    }
    // Serves both sides' main threads until done, at most ten seconds.
    bool run_until(const std::function<bool()> &done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            zov_test::pump_low_priority_queue();
            // Bounded: a call that answers "not yet" wakes the device again.
            for (int round = 0; client && round < 100 && dev.wakes > 0; ++round) {
                --dev.wakes;
                HLXEndpoint_Process(client, 10000);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    long heard_count(const std::string &line)
    {
        return std::count(s_heard.begin(), s_heard.end(), line);
    }
    void call(const char *name, std::vector<HLXAtom> args)
    {
        HLXConnection *c = HLXEndpoint_GetClient(client)->connection;
        ASSERT_EQ(HLXEndpoint_CallRemoteFunction(client, c, name, (int32_t)args.size(), args.data()), APR_SUCCESS);
    }
    static HLXAtom text(const char *s)
    {
        HLXAtom a;
        HLXAtom_SetString(&a, s);
        return a;
    }
    static HLXAtom number(int64_t i)
    {
        HLXAtom a;
        HLXAtom_SetInt(&a, i);
        return a;
    }
    std::vector<std::pair<long, std::string>> clients()
    {
        t_atom rv;
        atom_setlong(&rv, 0);
        object_method(server, gensym("getclients"), &rv);
        std::vector<std::pair<long, std::string>> out;
        auto *pairs = reinterpret_cast<t_atomarray *>(atom_getobj(&rv));
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(pairs, &ac, &av);
        for (long i = 0; i + 1 < ac; i += 2)
            out.emplace_back((long)atom_getlong(av + i), atom_getsym(av + i + 1)->s_name);
        object_free(pairs);
        return out;
    }

    t_halyx_global *server = nullptr;
    t_object *listener = nullptr;
    device dev;
    HLXEndpoint *client = nullptr;
};

TEST_F(HalyxDeviceTest, a_device_names_itself_and_loses_its_data_when_it_goes)
{
    int64_t uid = client->ownUid;
    ASSERT_GT(uid, 0);
    call("SetClientParam", {number(uid), text("name"), text("pad")});
    call("SetClientParam", {number(uid), text("name"), text("pad")});
    call("SetClientParam", {number(uid), text("halyx_orientation"), text("3")});
    ASSERT_TRUE(run_until([&] { return heard_count("halyx_orientation") == 1; }));
    EXPECT_EQ(heard_count("halyx_client_data_added pad"), 1);
    EXPECT_EQ(heard_count("halyx_client_data_changed pad"), 1);
    EXPECT_EQ(halyx_get_client_data(uid, gensym("halyx_orientation")), gensym("3"));
    EXPECT_EQ(clients(), (std::vector<std::pair<long, std::string>>{{(long)uid, "pad"}}));
    EXPECT_EQ(halyx_tables_get()->connections, std::vector<int64_t>{uid});

    disconnect();

    EXPECT_EQ(heard_count("halyx_client_data_removed"), 1);
    EXPECT_EQ(halyx_get_client_data(uid, gensym("name")), nullptr);
    EXPECT_TRUE(clients().empty());
    EXPECT_TRUE(halyx_tables_get()->connections.empty());
}

TEST_F(HalyxDeviceTest, malformed_client_calls_change_nothing)
{
    int64_t uid = client->ownUid;
    call("SetClientParam", {number(uid), text("name")});
    call("SetClientParam", {text("x"), text("name"), text("pad")});
    call("SetSupportedObjects", {text("{ not json")});
    call("SetSupportedObjects", {text("{\"halyx_device_class\": 5}")});
    call("SetClientParam", {number(uid), text("uid"), text("done")});
    ASSERT_TRUE(run_until([&] { return halyx_get_client_data(uid, gensym("uid")) != nullptr; }));
    EXPECT_EQ(halyx_get_client_data(uid, gensym("name")), nullptr);
    EXPECT_EQ(heard_count("halyx_client_data_added pad"), 0);
    EXPECT_FALSE(halyx_tables_get()->supported.count(gensym("halyx_device_class")));
}

TEST_F(HalyxDeviceTest, a_device_asks_for_a_class_and_its_attributes)
{
    call("SetSupportedObjects", {text(R"({"halyx_device_class": ["value", "size", 3], "slider": ["distance"]})")});
    halyx_tables *t = halyx_tables_get();
    ASSERT_TRUE(run_until([&] { return t->supported.count(gensym("halyx_device_class")) > 0; }));
    EXPECT_EQ(t->watched[gensym("halyx_device_class")], (std::vector<t_symbol *>{gensym("value"), gensym("size")}));
    EXPECT_EQ(t->watched[gensym("slider")], std::vector<t_symbol *>{gensym("distance")});
}

} // namespace
