// Announcing, browsing, resolving and connecting through a real DNS-SD
// daemon. The test runs in network and mount namespaces of its own: a veth
// pair and loopback, a system bus and an avahi daemon of its own under a
// private /run, and a private /etc/hosts naming the daemon's host, so it
// never touches the machine's interfaces or daemons. Without the rights or
// the daemons it skips.
#include "hlx_client.h"
#include "hlx_discovery.h"
#include "hlx_endpoint_fixture.h"
#include "hlx_server.h"
#include "support/dnssd_namespace.h"

#include <sched.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace {

using namespace hlx_test;

using Namespace = zov_test::DnssdNamespace;

// Registers the private network with googletest before main, which then owns the object and sets
// it up ahead of the first test. Each test here runs both sides in one process: SetUp builds a
// server endpoint and a locator, but announcing and browsing begin only when the test asks. The
// locator's callback files event and name pairs under a lock, and the tests poll them with
// wait_for. Endpoint work meant for the main thread runs only when a test pumps the matching
// Owner.
const auto *environment = testing::AddGlobalTestEnvironment(new Namespace);

struct hlx_discovery_daemon : testing::Test {
    Owner serverOwner;
    HLXEndpoint *server = nullptr;
    HLXServerLocator *locator = nullptr;
    std::mutex lock;
    std::vector<std::pair<int, std::string>> events;

    void SetUp() override
    {
        // A skip here leaves server null and the library not started. googletest still calls
        // TearDown after a skip, so TearDown tests server before it frees or stops anything.
        if (!Namespace::why_not.empty())
            GTEST_SKIP() << Namespace::why_not;
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        start_library();
        server = HLXEndpoint_CreateServer("Daemon Test", "_mobilezov", Owner::callback, &serverOwner);
        // Set before the server starts, so no pings of its own mix with the traffic of a test.
        server->sendpings = 0;
        HLXEndpoint_StartServer(server);
        locator = HLXServerLocator_CreateBonjour(
            [](HLXServerLocator *, HLXServerLocation *location, int event, void *data) {
                auto *self = static_cast<hlx_discovery_daemon *>(data);
                std::lock_guard<std::mutex> hold(self->lock);
                // Keeps a copy of the name, not the location pointer, so seen() can still match a
                // location after it was removed. An event without a location is stored with an
                // empty name.
                self->events.emplace_back(event, location ? location->name : "");
            },
            "_mobilezov", this);
    }
    void TearDown() override
    {
        if (!server)
            return;
        // The locator holds this fixture as its callback data, so it must be gone before the
        // fixture's members are.
        HLXServerLocator_Free(locator);
        server->rude = 1;
        // Connections are removed while the endpoint processes on this thread, so the condition
        // itself has to pump. The result is not checked: after about three seconds the teardown
        // goes on either way.
        wait_for([&] {
            serverOwner.pump(server);
            return server->connections->count == 0;
        });
        HLXEndpoint_FreeServer(server);
        stop_library();
    }
    // Counts exact matches of event and name, so comparing with 1 shows both that the event came
    // and that it did not come twice.
    int seen(int event, const std::string &name)
    {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (const auto &e : events)
            n += e.first == event && e.second == name;
        return n;
    }
    // Looks in the locator's current list, not in the recorded events. The pointer belongs to the
    // locator; a test that needs the location for longer takes a copy.
    HLXServerLocation *find(const std::string &name)
    {
        for (size_t i = 0; i < HLXServerLocator_LocationCount(locator); ++i)
            if (HLXServerLocation *l = HLXServerLocator_LocationAtIndex(locator, i); name == l->name)
                return l;
        return nullptr;
    }
};

TEST_F(hlx_discovery_daemon, an_announced_server_is_found_on_every_interface_and_lost_when_it_stops)
{
    ASSERT_EQ(HLXServer_AdvertiseBonjour(server), 0);
    ASSERT_EQ(HLXServerLocator_Start(locator), 0);
    ASSERT_TRUE(wait_for([&] { return seen(HLX_LOCATION_ADDED, "Daemon Test") == 1; }, 10000));
    // Loopback and both ends of the pair report it: still one location.
    ASSERT_TRUE(wait_for([&] {
        HLXServerLocation *l = find("Daemon Test");
        return l && l->service->interfaceCount >= 3;
    }, 10000));
    // Asked again now that three interfaces are in: the later ones must have joined the first
    // location without a second event.
    EXPECT_EQ(seen(HLX_LOCATION_ADDED, "Daemon Test"), 1);
    // The reply naming the registration is read by the ping hook.
    ASSERT_TRUE(wait_for([&] {
        HLXServer_PingHook(server);
        return std::string(HLXEndpoint_GetServer(server)->registeredName) == "Daemon Test";
    }, 5000));

    HLXServer_StopBonjour(server);
    EXPECT_TRUE(wait_for([&] { return seen(HLX_LOCATION_REMOVED, "Daemon Test") == 1; }, 10000));
    EXPECT_EQ(find("Daemon Test"), nullptr);
}

TEST_F(hlx_discovery_daemon, a_client_resolves_the_server_and_mirrors_its_state)
{
    int64_t obj = -1;
    // Created before the server is announced, so the object is already part of the state when the
    // client connects. Its uid is kept to look it up on the client's side.
    HLXState_CreateObject(server->state, 0, "obj", "o", nullptr, &obj);
    ASSERT_EQ(HLXServer_AdvertiseBonjour(server), 0);
    ASSERT_EQ(HLXServerLocator_Start(locator), 0);
    ASSERT_TRUE(wait_for([&] { return find("Daemon Test") != nullptr; }, 10000));

    HLXServerLocation *location = HLXServerLocation_Copy(find("Daemon Test"));
    struct Resolved {
        std::atomic<int> calls{0};
        std::string host;
        uint16_t port = 0;
    } resolved;
    ASSERT_EQ(HLXBonjourService_Resolve(
                  location->service, 5,
                  [](HLXBonjourService *, const char *host, uint16_t port, void *data) {
                      auto *r = static_cast<Resolved *>(data);
                      r->host = host ? host : "";
                      r->port = port;
                      // Raised last: the test reads host and port once it sees calls at 1, so both
                      // must be written by then.
                      ++r->calls;
                  },
                  &resolved),
              0);
    ASSERT_TRUE(wait_for([&] { return resolved.calls == 1; }, 6000));
    // The resolved host is fully qualified and ends in a dot, unlike the name kept by the
    // namespace.
    EXPECT_EQ(resolved.host, Namespace::host + ".");
    EXPECT_EQ(resolved.port, HLXEndpoint_GetServerPort(server));
    HLXBonjourService_Reset(location->service);

    Owner clientOwner;
    HLXEndpoint *client = HLXEndpoint_CreateClient(
        location, [](HLXEndpoint *, HLXStateNode *, int64_t, int, const char *, const char *, void *,
                     HLXClientNodeSetup *) {},
        nullptr, Owner::callback, &clientOwner);
    // Freed between creating the client and connecting it: from creation on, the client must not
    // depend on the caller's location.
    HLXServerLocation_Free(location);
    client->sendpings = 0;
    ASSERT_EQ(HLXEndpoint_ConnectClient(client), 0);
    // Both ends live on this thread, so each round pumps the server as well as the client; pumping
    // one alone would leave the other's main-thread work undone.
    EXPECT_TRUE(wait_for([&] {
        serverOwner.pump(server);
        clientOwner.pump(client);
        return clientOwner.events[HLX_EVENT_DUMP_APPLIED] > 0;
    }, 10000));
    EXPECT_NE(HLXState_GetNodeForUID(client->state, obj), nullptr);
    client->rude = 1;
    HLXEndpoint_DisconnectClient(client);
    HLXEndpoint_FreeClient(client);
}

} // namespace
