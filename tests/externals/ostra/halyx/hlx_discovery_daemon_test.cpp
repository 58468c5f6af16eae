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

// A daemon in the foreground, quiet, and ended with the test even when the
// test dies.
pid_t spawn(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open(getenv("HLX_DAEMON_LOG") ? getenv("HLX_DAEMON_LOG") : "/dev/null", O_RDWR | O_CREAT | O_APPEND, 0644);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

bool exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

// Set up once, before any thread exists (namespaces are per thread).
class Namespace : public testing::Environment {
public:
    static inline std::string why_not;
    static inline std::string host; // the daemon's host name, "x.local"

    void SetUp() override
    {
        why_not = enter();
    }
    void TearDown() override
    {
        stop(avahi);
        stop(bus);
    }

private:
    pid_t bus = -1, avahi = -1;

    std::string enter()
    {
        if (geteuid() != 0)
            return "needs root for its own namespaces";
        if (!exists("/usr/sbin/avahi-daemon") || !exists("/usr/bin/dbus-daemon"))
            return "avahi-daemon or dbus-daemon is not installed";
        if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
            return "no namespaces here";
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "the mounts cannot be made private";
        for (const char *dir : {"/run/dbus", "/run/avahi-daemon"}) {
            mkdir(dir, 0755);
            if (mount("tmpfs", dir, "tmpfs", 0, "mode=0755") != 0)
                return std::string("cannot mount a private ") + dir;
        }
        if (std::system("ip link set lo up && ip link add hlx0 type veth peer name hlx1 && "
                        "ip addr add 10.77.0.1/24 dev hlx0 && ip addr add 10.77.0.2/24 dev hlx1 && "
                        "ip link set hlx0 up && ip link set hlx1 up") != 0)
            return "the veth pair cannot be made";
        char name[256] = {};
        gethostname(name, sizeof name - 1);
        host = std::string(name) + ".local";
        const std::string hosts = "/tmp/hlx-discovery-hosts-" + std::to_string(getpid());
        // The plain name for the server's self-test, the ".local" one for the
        // host a resolution names.
        std::ofstream(hosts) << "127.0.0.1 localhost " << name << " " << host << " " << host << ".\n";
        const bool hosts_mounted = mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
        unlink(hosts.c_str());
        if (!hosts_mounted)
            return "cannot name the host";
        bus = spawn({"dbus-daemon", "--system", "--nofork", "--nopidfile"});
        if (!wait_for([] { return exists("/run/dbus/system_bus_socket"); }, 5000))
            return "the system bus did not start";
        avahi = spawn({"avahi-daemon", "--no-chroot", "--no-rlimits", "--no-drop-root", "--no-proc-title"});
        if (!wait_for([] { return exists("/run/avahi-daemon/socket"); }, 5000))
            return "the avahi daemon did not start";
        return {};
    }
};

const auto *environment = testing::AddGlobalTestEnvironment(new Namespace);

struct hlx_discovery_daemon : testing::Test {
    Owner serverOwner;
    HLXEndpoint *server = nullptr;
    HLXServerLocator *locator = nullptr;
    std::mutex lock;
    std::vector<std::pair<int, std::string>> events;

    void SetUp() override
    {
        if (!Namespace::why_not.empty())
            GTEST_SKIP() << Namespace::why_not;
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        start_library();
        server = HLXEndpoint_CreateServer("Daemon Test", "_mobilezov", Owner::callback, &serverOwner);
        server->sendpings = 0;
        HLXEndpoint_StartServer(server);
        locator = HLXServerLocator_CreateBonjour(
            [](HLXServerLocator *, HLXServerLocation *location, int event, void *data) {
                auto *self = static_cast<hlx_discovery_daemon *>(data);
                std::lock_guard<std::mutex> hold(self->lock);
                self->events.emplace_back(event, location ? location->name : "");
            },
            "_mobilezov", this);
    }
    void TearDown() override
    {
        if (!server)
            return;
        HLXServerLocator_Free(locator);
        server->rude = 1;
        wait_for([&] {
            serverOwner.pump(server);
            return server->connections->count == 0;
        });
        HLXEndpoint_FreeServer(server);
        stop_library();
    }
    int seen(int event, const std::string &name)
    {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (const auto &e : events)
            n += e.first == event && e.second == name;
        return n;
    }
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
                      ++r->calls;
                  },
                  &resolved),
              0);
    ASSERT_TRUE(wait_for([&] { return resolved.calls == 1; }, 6000));
    EXPECT_EQ(resolved.host, Namespace::host + ".");
    EXPECT_EQ(resolved.port, HLXEndpoint_GetServerPort(server));
    HLXBonjourService_Reset(location->service);

    Owner clientOwner;
    HLXEndpoint *client = HLXEndpoint_CreateClient(
        location, [](HLXEndpoint *, HLXStateNode *, int64_t, int, const char *, const char *, void *,
                     HLXClientNodeSetup *) {},
        nullptr, Owner::callback, &clientOwner);
    HLXServerLocation_Free(location);
    client->sendpings = 0;
    ASSERT_EQ(HLXEndpoint_ConnectClient(client), 0);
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
