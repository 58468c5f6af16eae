// Discovery against a real announcing peer: an avahi daemon in namespaces
// of the test's own publishes fake devices, and our own multicast DNS
// client finds them. Without the rights or the programs it skips.
#include "lookup.h"
#include "mdns.h"
#include "support/dnssd_namespace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using zov_test::DnssdNamespace;

const auto *environment = testing::AddGlobalTestEnvironment(new DnssdNamespace);

// Query cycles of one second until `name` has an address, at most `cycles`.
bool discover(const std::string &name, int cycles)
{
    for (int i = 0; i < cycles; ++i) {
        lookup::cycle_begin();
        int result = mdns_query("_oscjson._tcp.local", 1, lookup::mdns_cb, nullptr);
        lookup::cycle_end();
        EXPECT_EQ(result, 0);
        if (lookup::get_addr(name))
            return true;
    }
    return false;
}

// First, before any thread of the discovery runs: the child is forked.
TEST(DiscoveryDaemon, a_query_without_a_usable_interface_fails)
{
    if (!DnssdNamespace::why_not.empty())
        GTEST_SKIP() << DnssdNamespace::why_not;
    // A namespace of loopback alone: no socket opens.
    pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNET) != 0)
            _exit(2);
        _exit(mdns_query("_oscjson._tcp.local", 1, lookup::mdns_cb, nullptr) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DiscoveryDaemon, an_announced_device_is_listed_by_its_description_name)
{
    if (!DnssdNamespace::why_not.empty())
        GTEST_SKIP() << DnssdNamespace::why_not;
    if (access("/usr/bin/avahi-publish", X_OK) != 0)
        GTEST_SKIP() << "avahi-publish is not installed";
    pid_t studio = zov_test::spawn_quiet(
        {"avahi-publish", "-s", "studio", "_oscjson._tcp", "5678", "Description=pexo:studio"});
    pid_t other = zov_test::spawn_quiet(
        {"avahi-publish", "-s", "other", "_oscjson._tcp", "5679", "Description=elsewhere"});
    pid_t ported = zov_test::spawn_quiet(
        {"avahi-publish", "-s", "booth", "_oscjson._tcp", "7000", "Description=pexo:booth", "LocalPort=7000"});
    bool found = discover("studio", 10) && discover("booth", 10);
    zov_test::stop_process(studio);
    zov_test::stop_process(other);
    zov_test::stop_process(ported);
    ASSERT_TRUE(found);

    auto names = lookup::hosts();
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::set<std::string>{"booth", "studio"}));
    auto address = lookup::get_addr("studio");
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->first == "10.77.0.1" || address->first == "10.77.0.2") << address->first;
    EXPECT_EQ(address->second, 5678);
    EXPECT_EQ(lookup::get_addr("booth")->second, 7000);
}

// Last: the thread it starts runs until the program ends.
TEST(DiscoveryDaemon, the_discovery_thread_keeps_the_names_of_the_last_cycle)
{
    if (!DnssdNamespace::why_not.empty())
        GTEST_SKIP() << DnssdNamespace::why_not;
    if (access("/usr/bin/avahi-publish", X_OK) != 0)
        GTEST_SKIP() << "avahi-publish is not installed";
    pid_t studio = zov_test::spawn_quiet(
        {"avahi-publish", "-s", "studio", "_oscjson._tcp", "5678", "Description=pexo:studio"});
    lookup::init();
    lookup::init(); // one thread per process all the same
    // Cycles take over 3 s: first one runs (no answer), then its names are
    // given, not what an earlier test left in the tables.
    auto wait = [](auto done) {
        for (int i = 0; i < 400; ++i) {
            if (done(lookup::hosts()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    };
    bool busy = wait([](const auto &names) { return !names; });
    bool listed = busy && wait([](const auto &names) { return names && names->count("studio"); });
    zov_test::stop_process(studio);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(listed);
}

} // namespace
